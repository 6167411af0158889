/*
 * Shows a column of category buttons beside an empty panel area and marks one of them as selected.
 * The position in categoryNames() is the category's index throughout: in the object names, in the
 * click handlers and in m_selected. select() is the one place that colours the entries, called at
 * construction, on a click and after a palette change.
 */
#include "PcSettingPage.h"

#include "ui/i18n/TranslationBinding.h"
#include "ui/theme/AppTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The category names, in category order (translation keys).
const QStringList &categoryNames()
{
    // Built on the first call and then shared. The order is significant, since moving a name
    // changes the index that select() receives for it.
    static const QStringList names{
        QStringLiteral(u"基础设置"), QStringLiteral(u"场地设置"), QStringLiteral(u"扫描IP设置"),
        QStringLiteral(u"矿池设置"), QStringLiteral(u"预警设置"), QStringLiteral(u"调度设置"),
        QStringLiteral(u"登陆设置"),
    };
    return names;
}

constexpr int panelGap = 8;

} // namespace

PcSettingPage::PcSettingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsPage"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(panelGap);

    auto *list = new QWidget(this);
    list->setObjectName(QStringLiteral("settingsCategoryList"));
    list->setFixedWidth(listWidth);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < categoryNames().size(); ++i) {
        auto *entry = new QPushButton(list);
        entry->setObjectName(QStringLiteral("settingsCategory%1").arg(i));
        entry->setFlat(true);
        entry->setFixedHeight(entryHeight);
        entry->setCursor(Qt::PointingHandCursor);
        const QString key = categoryNames()[i];
        // The callback may run again long after the loop has ended, so it holds its own copies of
        // the button pointer and the key.
        TranslationBinding::bind(entry, [entry, key]() { entry->setText(TranslationBinding::tr(key)); });
        connect(entry, &QPushButton::clicked, this, [this, i]() { select(i); });
        column->addWidget(entry);
        m_entries.append(entry);
    }
    column->addStretch(1);
    row->addWidget(list);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("settingsPanelArea"));
    row->addWidget(panel, 1);
    // Runs last because it styles what is in m_entries; any earlier, entries would be left without
    // a style.
    select(0);
}

void PcSettingPage::select(int index)
{
    m_selected = index;
    const ColorScheme &scheme = AppTheme::currentScheme();
    // Every entry is restyled, which also clears the mark of the one selected before. The selected
    // one gets the primary colour with its matching text colour, the others a transparent
    // background.
    for (int i = 0; i < m_entries.size(); ++i) {
        const bool selected = i == index;
        m_entries[i]->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding-left: 12px; border: none; border-radius: 0;"
                           " background: %1; color: %2; }")
                .arg(selected ? scheme.primary.name() : QStringLiteral("transparent"),
                     (selected ? scheme.onPrimary : scheme.onSurface).name()));
    }
}

void PcSettingPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The colours are written into the style sheets as fixed names, so they don't follow a new
    // palette by themselves. Selecting the same index again reads the current scheme.
    if (event->type() == QEvent::PaletteChange)
        select(m_selected);
}
