#include "ScheduleSetting.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/constant/HiConstant.h"
#include "settings/PcSettingController.h"
#include "ui/settings/ScheduleSheetPage.h"
#include "ui/settings/SettingTable.h"

ScheduleSetting::ScheduleSetting(PcSettingController *controller, QWidget *parent)
    : SettingPanel(controller, QStringLiteral("schedule_setting"), parent)
{
    rebuild();
}

void ScheduleSetting::build(QVBoxLayout *content)
{
    addDescription(content, QStringLiteral(u"创建调度描述"));

    auto *header = new QHBoxLayout;
    auto *add = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), translated(QStringLiteral(u"新增")));
    add->setObjectName(QStringLiteral("addSchedule"));
    add->setFixedHeight(30);
    connect(add, &QPushButton::clicked, this, [this] {
        if (controller()->scheduleAddGuard())
            ScheduleSheetPage::open(this, controller());
    });
    header->addWidget(add);
    header->addStretch();
    header->addWidget(farmDropdown());
    content->addLayout(header);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    content->addWidget(divider);

    const QList<ScheduleModel> schedules = controller()->shownScheduleList();
    QTableWidget *table = SettingTable::make({QStringLiteral(u"动作"), QStringLiteral(u"时间"), QStringLiteral(u"数量"),
                                              QStringLiteral(u"重复"), QStringLiteral(u"操作")},
                                             int(schedules.size()), this, {1, 1, 1, 2, 1});
    table->setObjectName(QStringLiteral("scheduleTable"));
    for (int row = 0; row < schedules.size(); ++row) {
        const ScheduleModel &schedule = schedules.at(row);
        QString action;
        for (const HiConstant::Option &option : HiConstant::scheduleActionListTxt()) {
            if (option.key == schedule.action.value_or(QString()))
                action = translated(option.value);
        }
        SettingTable::setText(table, row, 0, action);
        SettingTable::setText(table, row, 1, schedule.time.value_or(QString()));
        SettingTable::setText(table, row, 2, schedule.count ? QString::number(*schedule.count) : QString());
        SettingTable::setText(table, row, 3,
                              PcSettingController::showRepeatValue(schedule.repeat.value_or(QStringList())));

        SettingTable::setSwitchAndDelete(
            table, row, 4, QStringLiteral("Schedule"), schedule.enable.value_or(false),
            [this, schedule](bool value) { controller()->doEnableSchedule(schedule, value); },
            [this, schedule] { controller()->doDelSchedule(schedule); });
    }
    content->addWidget(table, 1);
}
