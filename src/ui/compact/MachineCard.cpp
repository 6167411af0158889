/*
 * Shows one machine record as a tappable card with a tick box that slides in for multi-select. The
 * card keeps its own copy of the record and changes nothing itself: taps, ticks and menu choices
 * leave as signals, the first and last carrying that record. The texts are set inside translation
 * and theme bindings, so that they and the arrow icon can be renewed without rebuilding the card.
 */
#include "MachineCard.h"

#include "core/constant/HiConstant.h"
#include "ui/compact/CompactText.h"
#include "ui/compact/MenuItemAccessible.h"
#include "ui/compact/TapRow.h"
#include "ui/compact/TranslateAnimationWidget.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeBinding.h"

#include <QAccessible>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

MachineCard::MachineCard(MachineLogModel record, QWidget *parent)
    : QWidget(parent)
    , m_record(std::move(record))
    , m_check(new QCheckBox)
    , m_card(new TapRow(this))
{
    setObjectName(QStringLiteral("machineCard"));
    m_check->setObjectName(QStringLiteral("cardCheckBox"));
    // The tick stands for the machine at this address.
    m_check->setAccessibleName(m_record.ip.value_or(QString()));
    m_checkSlot = new TranslateAnimationWidget(m_check, Qt::Horizontal, this);
    // Starts hidden and without animation, so a new card does not play the slide;
    // setMultipleChoice() brings the box in later.
    m_checkSlot->setShown(false, false);
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        // A record without an id cannot be named to the receiver, so its tick changes only the box
        // and no signal goes out.
        if (m_record.id)
            emit tickChanged(*m_record.id, on);
    });

    // Drawn by the application's style sheet, which follows the theme.
    m_card->setObjectName(QStringLiteral("cardSurface"));
    // A plain QWidget subclass paints a style sheet background only with this attribute.
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->installEventFilter(this);
    connect(m_card, &TapRow::tapped, this, [this] { emit tapped(m_record); });

    auto *address = CompactText::plain(14, m_card);
    address->setObjectName(QStringLiteral("cardAddress"));
    address->setText(m_record.ip.value_or(QString()));
    auto *chevron = new QLabel(m_card);
    ThemeBinding::bind(chevron, [chevron] {
        chevron->setPixmap(AppIcons::icon(QStringLiteral("chevron-right"), AppTheme::currentScheme().onSurfaceVariant, 20)
                               .pixmap(20, 20));
    });
    auto *top = new QHBoxLayout;
    top->addWidget(address, 1);
    top->addWidget(chevron);

    auto *divider = new QFrame(m_card);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setObjectName(QStringLiteral("cardDivider"));

    auto *hashrate = CompactText::plain(14, m_card);
    hashrate->setObjectName(QStringLiteral("cardHashrate"));
    auto *temperature = CompactText::plain(14, m_card);
    temperature->setObjectName(QStringLiteral("cardTemperature"));
    auto *fan = CompactText::plain(14, m_card);
    fan->setObjectName(QStringLiteral("cardFan"));
    TranslationBinding::bind(this, [this, hashrate, temperature, fan] {
        // Captured labels are refilled from m_record on each run. A record with no hash rate reads
        // as 0 followed by (T).
        hashrate->setText(TranslationBinding::tr(QStringLiteral(u"当前算力")) + u':' + valueOrZero(m_record.ghsspd)
                          + QStringLiteral("(T)"));
        temperature->setText(TranslationBinding::tr(QStringLiteral(u"当前温度")) + u':' + valueOrZero(m_record.temp)
                             + QStringLiteral(u" ℃"));
        fan->setText(TranslationBinding::tr(QStringLiteral(u"当前转速")) + u':' + valueOrZero(m_record.fanr));
    });

    auto *lines = new QVBoxLayout(m_card);
    lines->setContentsMargins(16, 10, 12, 12);
    lines->addLayout(top);
    lines->addWidget(divider);
    lines->addWidget(hashrate);
    lines->addWidget(temperature);
    lines->addWidget(fan);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(m_checkSlot);
    row->addWidget(m_card, 1);
}

QString MachineCard::valueOrZero(const std::optional<QString> &value)
{
    // Only a missing value becomes "0"; a value that is present but empty stays empty.
    return value ? *value : QStringLiteral("0");
}

void MachineCard::setMultipleChoice(bool on, bool animate)
{
    m_checkSlot->setShown(on, animate);
}

void MachineCard::setTicked(bool ticked)
{
    // Blocked so that a tick set from code does not come back as tickChanged, as if the user had
    // made it.
    const QSignalBlocker blocker(m_check);
    m_check->setChecked(ticked);
}

bool MachineCard::eventFilter(QObject *watched, QEvent *event)
{
    // The context menu event goes to the inner surface, so it is caught here by the filter set in
    // the constructor. Returning true ends its handling; other events pass on untouched.
    if (watched == m_card && event->type() == QEvent::ContextMenu) {
        openMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MachineCard::openMenu(const QPoint &globalPosition)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("cardMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The static's initializer runs once in the process, so opening further menus does not install
    // the factory again. It stands before the items are made, so that it is in place when their
    // interfaces are first asked for.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&MenuItemAccessible::factory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // The Chinese texts as written: this menu is not translated. Assistive technology reads
    // the items in the interface language.
    for (const HiConstant::Option &action : HiConstant::buttonListTxt()) {
        QAction *item = menu->addAction(action.value);
        item->setObjectName(QStringLiteral("cardMenu_") + action.key);
        // This property is also the factory's test: a QAction without it gets no
        // MenuItemAccessible.
        item->setProperty(MenuItemAccessible::accessibleNameProperty, TranslationBinding::tr(action.value));
        const QString key = action.key;
        connect(item, &QAction::triggered, this, [this, key] { emit menuChosen(key, m_record); });
    }
    // popup() returns at once, so the menu lives on the heap and deletes itself on closing; the
    // choice arrives later through triggered.
    menu->popup(globalPosition);
}
