#include "SettingTable.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>

#include "ui/i18n/TranslationBinding.h"
#include "ui/settings/ColumnRatio.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"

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

QToolButton *SettingTable::deleteButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(QStringLiteral("close"), AppTheme::currentScheme().error, 18));
    button->setAccessibleName(QStringLiteral("Delete"));
    button->setToolTip(button->accessibleName());
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
