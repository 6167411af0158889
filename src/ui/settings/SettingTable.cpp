#include "SettingTable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>

#include "ui/i18n/TranslationBinding.h"
#include "ui/settings/ColumnRatio.h"

QTableWidget *SettingTable::make(const QStringList &titleKeys, int rows, QWidget *parent, const QList<int> &ratios)
{
    auto *table = new QTableWidget(rows, int(titleKeys.size()), parent);
    QStringList titles;
    for (const QString &key : titleKeys)
        titles.append(TranslationBinding::tr(key));
    table->setHorizontalHeaderLabels(titles);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setShowGrid(false);
    table->setStyleSheet(QStringLiteral("QTableWidget { background: transparent; border: none; }"
                                        "QTableWidget::item { border-bottom: 1px solid palette(mid); }"));
    ColumnRatio::apply(table, ratios);
    return table;
}

void SettingTable::setText(QTableWidget *table, int row, int column, const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Operator texts are escaped inside explicit rich text, so markup in them shows as typed.
    if (!text.isEmpty())
        item->setToolTip(QStringLiteral("<span>%1</span>").arg(text.toHtmlEscaped()));
    table->setItem(row, column, item);
}

void SettingTable::setSwitchAndDelete(QTableWidget *table, int row, int column, const QString &kind, bool enabled,
                                      const std::function<void(bool)> &onSwitch, const std::function<void()> &onDelete)
{
    auto *actions = new QWidget(table);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(4, 0, 4, 0);
    auto *toggle = new QCheckBox(actions);
    toggle->setObjectName(QStringLiteral("enable") + kind);
    toggle->setChecked(enabled);
    QObject::connect(toggle, &QCheckBox::toggled, actions, onSwitch);
    auto *remove = new QToolButton(actions);
    remove->setObjectName(QStringLiteral("delete") + kind);
    remove->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
    remove->setText(QStringLiteral(u"✕"));
    remove->setFixedSize(25, 25);
    remove->setStyleSheet(QStringLiteral("QToolButton { color: red; border: none; }"));
    QObject::connect(remove, &QToolButton::clicked, actions, onDelete);
    actionRow->addWidget(toggle);
    actionRow->addWidget(remove);
    actionRow->addStretch();
    table->setCellWidget(row, column, actions);
}
