/*
 * Shows the farms as a table whose last column holds a current mark and a delete button. The list
 * and the current farm's id are read from the controller at each build, and the click handlers
 * keep copies of what they need. A farm becomes current by a press on its mark or on one of its
 * text cells; both go to changeCurrentPlace().
 */
#include "PlaceSetting.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/PcSettingController.h"
#include "settings/SettingListModel.h"
#include "settings/SettingUpdateIds.h"
#include "ui/settings/PlaceSettingsSheetPage.h"
#include "ui/settings/SettingTable.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"

PlaceSetting::PlaceSetting(PcSettingController *controller, QWidget *parent)
    : SettingPanel(controller, SettingUpdateIds::placeSetting, parent)
{
    rebuild();
}

void PlaceSetting::build(QVBoxLayout *content)
{
    addDescription(content, QStringLiteral(u"创建矿场描述"));

    auto *add = addButton(QStringLiteral("addPlace"));
    connect(add, &QPushButton::clicked, this, [this] { PlaceSettingsSheetPage::open(this, controller()); });
    content->addWidget(add, 0, Qt::AlignLeft);

    const QList<Place> places = controller()->placeList();
    const QString currentId = controller()->currentPlaceId();
    SettingListModel rows({{QStringLiteral(u"名称")}, {QStringLiteral(u"描述")}, {QStringLiteral(u"操作")}});
    // Two texts for three columns; the action widget fills the third.
    rows.setRows(places, [](const Place &place) {
        return QStringList{place.placeName.value_or(QString()), place.placeDesc.value_or(QString())};
    });
    QTableWidget *table = SettingTable::make(rows, this);
    table->setObjectName(QStringLiteral("placeTable"));
    for (int row = 0; row < places.size(); ++row) {
        const Place &place = places.at(row);
        const QString id = place.id.value_or(QString());

        auto *actions = new QWidget(table);
        auto *actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(4, 0, 4, 0);
        // Without the empty check, a farm that has no id would count as current whenever no
        // current farm is set, since both strings would be empty.
        const bool current = !currentId.isEmpty() && id == currentId;
        auto *mark = new QToolButton(actions);
        mark->setObjectName(QStringLiteral("currentMark"));
        // The button is not checkable, so the state is kept as a property that can be read from
        // outside.
        mark->setProperty("current", current);
        const ColorScheme &scheme = AppTheme::currentScheme();
        // A dark scheme fills the mark with primary, a light one with tertiary; the tick takes the
        // matching "on" colour to stand out against it.
        const QColor markFill = scheme.dark ? scheme.primary : scheme.tertiary;
        const QColor tick = scheme.dark ? scheme.onPrimary : scheme.onTertiary;
        if (current)
            mark->setIcon(AppIcons::icon(QStringLiteral("check"), tick, 16));
        mark->setAccessibleName(translated(QStringLiteral(u"当前场地")));
        mark->setFixedSize(22, 22);
        // A radius of 11 on a 22 pixel square makes a circle: filled for the current farm, an
        // outline for the others.
        mark->setStyleSheet(current ? QStringLiteral("QToolButton { border-radius: 11px; background: %1; border: none; }")
                                          .arg(markFill.name())
                                    : QStringLiteral("QToolButton { border-radius: 11px; border: 2px solid %1; }")
                                          .arg(scheme.outline.name()));
        connect(mark, &QToolButton::clicked, this, [this, id] { controller()->changeCurrentPlace(id); });
        QToolButton *remove = SettingTable::deleteButton(QStringLiteral("deletePlace"), actions);
        connect(remove, &QToolButton::clicked, this, [this, place] { controller()->delPlace(place); });
        actionRow->addWidget(mark);
        actionRow->addWidget(remove);
        actionRow->addStretch();
        table->setCellWidget(row, 2, actions);
    }
    // Covers the name and description cells, while the action cell's buttons handle their own
    // clicks. The captured list is the one the rows came from, so a row number picks the right
    // farm as long as the table keeps that order.
    connect(table, &QTableWidget::cellClicked, this, [this, places](int row, int) {
        if (row >= 0 && row < places.size())
            controller()->changeCurrentPlace(places.at(row).id.value_or(QString()));
    });
    content->addWidget(table, 1);
}
