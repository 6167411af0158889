/*
 * Builds the tables of the settings panels from a list model and supplies the widgets for their
 * action cells. make() copies the model's titles and texts into items once and keeps no link to
 * the model, so later model changes need a new table. Cells without text stay free, and a caller
 * then fills them through setSwitchAndDelete(), which uses deleteButton() for its second widget.
 */
#include "SettingTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>
#include <QToolButton>

#include "core/i18n/Translator.h"
#include "settings/SettingListModel.h"
#include "ui/grid/CellWidgetTable.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/settings/ColumnRatio.h"
#include "ui/settings/SettingSwitch.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"

QTableWidget *SettingTable::make(const SettingListModel &model, QWidget *parent, const QList<int> &ratios)
{
    auto *table = new CellWidgetTable(model.rowCount(), model.columnCount(), parent);
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles.append(model.headerData(column, Qt::Horizontal).toString());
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
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            // An invalid display value means the cell has no text at all: it gets no item and
            // stays open for a cell widget. An empty but valid text still gets an item.
            const QVariant text = index.data(Qt::DisplayRole);
            if (!text.isValid())
                continue;
            auto *item = new QTableWidgetItem(text.toString());
            // Operator texts are escaped inside explicit rich text, so markup in them shows as typed.
            const QVariant tip = index.data(Qt::ToolTipRole);
            if (tip.isValid())
                item->setToolTip(QStringLiteral("<span>%1</span>").arg(tip.toString().toHtmlEscaped()));
            table->setItem(row, column, item);
        }
    }
    ColumnRatio::apply(table, ratios);
    return table;
}

QToolButton *SettingTable::deleteButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(QStringLiteral("close"), AppTheme::currentScheme().error, 18));
    button->setAccessibleName(Translator::instance().inLanguage(QStringLiteral(u"删除"), QStringLiteral("Delete")));
    // The button shows just an icon, so the tooltip gives sighted users the same name.
    button->setToolTip(button->accessibleName());
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void SettingTable::setSwitchAndDelete(QTableWidget *table, int row, int column, const QString &kind, bool enabled,
                                      const std::function<void(bool)> &onSwitch, const std::function<void()> &onDelete)
{
    auto *actions = new QWidget(table);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(4, 0, 4, 0);
    auto *toggle = new SettingSwitch(actions);
    toggle->setObjectName(QStringLiteral("enable") + kind);
    // The state is set before toggled is connected; the other way round, building a row that is
    // switched on would call onSwitch as if the operator had done it.
    toggle->setChecked(enabled);
    toggle->setAccessibleName(TranslationBinding::tr(QStringLiteral(u"启用")));
    // With the cell's widget as context, the connection ends when that widget is destroyed. The
    // callback is passed on unchecked, so it must not be empty; the same holds for onDelete.
    QObject::connect(toggle, &SettingSwitch::toggled, actions, onSwitch);
    QToolButton *remove = deleteButton(QStringLiteral("delete") + kind, actions);
    remove->setFixedSize(25, 25);
    QObject::connect(remove, &QToolButton::clicked, actions, onDelete);
    actionRow->addWidget(toggle);
    actionRow->addWidget(remove);
    actionRow->addStretch();
    // The table takes ownership of the widget and deletes one set earlier in the same cell.
    table->setCellWidget(row, column, actions);
}
