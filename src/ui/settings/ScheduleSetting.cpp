/*
 * Lists the shown farm's schedules in a table and offers a switch and a delete button for each.
 * build() turns the stored models into display text: action keys become translated names and
 * repeat days go through showRepeatValue(). Switch and delete pass the whole schedule back to the
 * controller, not a key.
 */
#include "ScheduleSetting.h"

#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/constant/HiConstant.h"
#include "settings/PcSettingController.h"
#include "settings/SettingListModel.h"
#include "settings/SettingUpdateIds.h"
#include "ui/settings/ScheduleSheetPage.h"
#include "ui/settings/SettingTable.h"

ScheduleSetting::ScheduleSetting(PcSettingController *controller, QWidget *parent)
    : SettingPanel(controller, SettingUpdateIds::scheduleSetting, parent)
{
    rebuild();
}

void ScheduleSetting::build(QVBoxLayout *content)
{
    addDescription(content, QStringLiteral(u"创建调度描述"));

    QPushButton *add = addButton(QStringLiteral("addSchedule"), QStringLiteral("add-circle-outline"));
    add->setFixedHeight(30);
    // The guard is asked at every click, not when the panel is built, and the sheet stays closed
    // if it returns false.
    connect(add, &QPushButton::clicked, this, [this] {
        if (controller()->scheduleAddGuard())
            ScheduleSheetPage::open(this, controller());
    });
    addFarmHeader(content, add);
    addDivider(content);

    const QList<ScheduleModel> schedules = controller()->shownScheduleList();
    // The fifth heading has no text in the rows, because its cells hold the switch and the delete
    // button.
    SettingListModel rows({{QStringLiteral(u"动作")},
                           {QStringLiteral(u"时间")},
                           {QStringLiteral(u"数量")},
                           {QStringLiteral(u"重复")},
                           {QStringLiteral(u"操作")}});
    rows.setRows(schedules, [](const ScheduleModel &schedule) {
        QString action;
        // Finds the display name for the stored action key. A key that matches no option leaves
        // the cell empty.
        for (const HiConstant::Option &option : HiConstant::scheduleActionListTxt()) {
            if (option.key == schedule.action.value_or(QString()))
                action = translated(option.value);
        }
        // A missing count gives an empty cell, which keeps it apart from a stored 0, shown as "0".
        return QStringList{action, schedule.time.value_or(QString()),
                           schedule.count ? QString::number(*schedule.count) : QString(),
                           PcSettingController::showRepeatValue(schedule.repeat.value_or(QStringList()))};
    });
    QTableWidget *table = SettingTable::make(rows, this, {1, 1, 1, 2, 1});
    table->setObjectName(QStringLiteral("scheduleTable"));
    for (int row = 0; row < schedules.size(); ++row) {
        const ScheduleModel &schedule = schedules.at(row);
        // Column 4 is the fifth column, counted from zero. Each lambda owns a copy of the
        // schedule, because the local list ends with build().
        SettingTable::setSwitchAndDelete(
            table, row, 4, QStringLiteral("Schedule"), schedule.enable.value_or(false),
            [this, schedule](bool value) { controller()->doEnableSchedule(schedule, value); },
            [this, schedule] { controller()->doDelSchedule(schedule); });
    }
    content->addWidget(table, 1);
}
