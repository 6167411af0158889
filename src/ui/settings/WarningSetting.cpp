#include "WarningSetting.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constant/HiConstant.h"
#include "settings/PcSettingController.h"
#include "ui/settings/SettingSwitch.h"
#include "ui/settings/SettingTable.h"
#include "ui/settings/TriggerSheetPage.h"

WarningSetting::WarningSetting(PcSettingController *controller, QWidget *parent)
    : SettingPanel(controller, QStringLiteral("warning_setting"), parent)
{
    rebuild();
}

void WarningSetting::build(QVBoxLayout *content)
{
    addDescription(content, QStringLiteral(u"创建预警描述"));

    auto *header = new QHBoxLayout;
    auto *add = addButton(QStringLiteral("addTrigger"));
    add->setFixedHeight(30);
    connect(add, &QPushButton::clicked, this, [this] { TriggerSheetPage::open(this, controller()); });
    header->addWidget(add);
    header->addStretch();

    header->addWidget(farmDropdown());
    content->addLayout(header);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    content->addWidget(divider);

    const QList<TriggerModel> triggers = controller()->shownTriggerList();
    QTableWidget *table = SettingTable::make(
        {QStringLiteral(u"属性"), QStringLiteral(u"触发器"), QStringLiteral(u"操作")}, int(triggers.size()), this);
    table->setObjectName(QStringLiteral("triggerTable"));
    for (int row = 0; row < triggers.size(); ++row) {
        const TriggerModel &trigger = triggers.at(row);
        QString attribute;
        for (const HiConstant::Option &option : HiConstant::triggerAttributeListTxt()) {
            if (attribute.isEmpty() && option.key == trigger.attribute.value_or(QString()))
                attribute = translated(option.value);
        }
        SettingTable::setText(table, row, 0, attribute);
        SettingTable::setText(table, row, 1, PcSettingController::triggerDesc(trigger));

        auto *actions = new QWidget(table);
        auto *actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(4, 0, 4, 0);
        auto *enabled = new SettingSwitch(actions);
        enabled->setObjectName(QStringLiteral("enableTrigger"));
        enabled->setChecked(trigger.enable.value_or(false));
        connect(enabled, &SettingSwitch::toggled, this,
                [this, trigger](bool value) { controller()->doEnableTrigger(trigger, value); });
        QToolButton *remove = SettingTable::deleteButton(QStringLiteral("deleteTrigger"), actions);
        remove->setFixedSize(25, 25);
        connect(remove, &QToolButton::clicked, this, [this, trigger] { controller()->doDelTrigger(trigger); });
        actionRow->addWidget(enabled);
        actionRow->addWidget(remove);
        actionRow->addStretch();
        table->setCellWidget(row, 2, actions);
    }
    content->addWidget(table, 1);
}
