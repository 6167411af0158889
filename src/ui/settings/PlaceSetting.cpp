#include "PlaceSetting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/PcSettingController.h"
#include "ui/settings/PlaceSettingsSheetPage.h"
#include "ui/settings/SettingTable.h"

PlaceSetting::PlaceSetting(PcSettingController *controller, QWidget *parent)
    : SettingPanel(controller, QStringLiteral("place_setting"), parent)
{
    rebuild();
}

void PlaceSetting::build(QVBoxLayout *content)
{
    addDescription(content, QStringLiteral(u"创建矿场描述"));

    auto *add = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), translated(QStringLiteral(u"新增")));
    add->setObjectName(QStringLiteral("addPlace"));
    connect(add, &QPushButton::clicked, this, [this] { PlaceSettingsSheetPage::open(this, controller()); });
    content->addWidget(add, 0, Qt::AlignLeft);

    const QList<Place> places = controller()->placeList();
    const QString currentId = controller()->currentPlaceId();
    QTableWidget *table = SettingTable::make(
        {QStringLiteral(u"名称"), QStringLiteral(u"描述"), QStringLiteral(u"操作")}, int(places.size()), this);
    table->setObjectName(QStringLiteral("placeTable"));
    for (int row = 0; row < places.size(); ++row) {
        const Place &place = places.at(row);
        const QString id = place.id.value_or(QString());
        SettingTable::setText(table, row, 0, place.placeName.value_or(QString()));
        SettingTable::setText(table, row, 1, place.placeDesc.value_or(QString()));

        auto *actions = new QWidget(table);
        auto *actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(4, 0, 4, 0);
        const bool current = !currentId.isEmpty() && id == currentId;
        auto *mark = new QToolButton(actions);
        mark->setObjectName(QStringLiteral("currentMark"));
        mark->setProperty("current", current);
        mark->setText(current ? QStringLiteral(u"✔") : QString());
        mark->setFixedSize(22, 22);
        mark->setStyleSheet(current ? QStringLiteral("QToolButton { border-radius: 11px; color: white; "
                                                     "background: palette(highlight); border: none; }")
                                    : QStringLiteral("QToolButton { border-radius: 11px; border: 2px solid grey; }"));
        connect(mark, &QToolButton::clicked, this, [this, id] { controller()->changeCurrentPlace(id); });
        auto *remove = new QToolButton(actions);
        remove->setObjectName(QStringLiteral("deletePlace"));
        remove->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
        remove->setText(QStringLiteral(u"✕"));
        remove->setStyleSheet(QStringLiteral("QToolButton { color: red; border: none; }"));
        connect(remove, &QToolButton::clicked, this, [this, place] { controller()->delPlace(place); });
        actionRow->addWidget(mark);
        actionRow->addWidget(remove);
        actionRow->addStretch();
        table->setCellWidget(row, 2, actions);
    }
    connect(table, &QTableWidget::cellClicked, this, [this, places](int row, int) {
        if (row >= 0 && row < places.size())
            controller()->changeCurrentPlace(places.at(row).id.value_or(QString()));
    });
    content->addWidget(table, 1);
}
