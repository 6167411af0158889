/*
 * Lists the shown farm's IP segments in a table with a switch and a delete button per row. The
 * table is made from scratch on each rebuild(), from the list the controller returns at that
 * moment. Switch and delete identify a segment by its text, which they pass back to the
 * controller.
 */
#include "ScanIPSetting.h"

#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/log/Logger.h"
#include "settings/PcSettingController.h"
#include "settings/SettingListModel.h"
#include "settings/SettingUpdateIds.h"
#include "ui/settings/ScanIpSettingsSheetPage.h"
#include "ui/settings/SettingTable.h"

ScanIPSetting::ScanIPSetting(PcSettingController *controller, QWidget *parent)
    : SettingPanel(controller, SettingUpdateIds::scanIpSetting, parent)
{
    rebuild();
}

void ScanIPSetting::build(QVBoxLayout *content)
{
    addDescription(content, QStringLiteral(u"创建网段描述"));

    auto *add = addButton(QStringLiteral("addSegment"));
    connect(add, &QPushButton::clicked, this, [this] { ScanIpSettingsSheetPage::open(this, controller()); });
    addFarmHeader(content, add);

    const QList<Segment> segments = controller()->shownSegmentList();
    // There are three headings but only two texts per row, because the last column is filled with
    // widgets further down.
    SettingListModel rows({{QStringLiteral(u"网段")}, {QStringLiteral(u"描述")}, {QStringLiteral(u"操作")}});
    rows.setRows(segments, [](const Segment &entry) {
        return QStringList{entry.segment.value_or(QString()), entry.desc.value_or(QString())};
    });
    QTableWidget *table = SettingTable::make(rows, this);
    table->setObjectName(QStringLiteral("segmentTable"));
    // Rows were added in list order, so the same index serves the table and the segment list.
    for (int row = 0; row < segments.size(); ++row) {
        const Segment &entry = segments.at(row);
        const QString text = entry.segment.value_or(QString());
        // The flags leave out Qt::ItemIsEditable, so the segment text can be selected but not
        // typed over.
        table->item(row, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);

        // The lambdas hold a copy of the text, as the list goes away when build() returns. A
        // segment without an enable value is shown as switched off.
        SettingTable::setSwitchAndDelete(
            table, row, 2, QStringLiteral("Segment"), entry.enable.value_or(false),
            [this, text](bool value) {
                logger.i(QStringLiteral(u"点击了IP是否启用的开关: ") + text + QStringLiteral(" value : [")
                         + (value ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(']'));
                controller()->enableSegment(text, value);
            },
            [this, text] { controller()->doDelSegment(text); });
    }
    content->addWidget(table, 1);
}
