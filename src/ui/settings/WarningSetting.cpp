/*
 * Fills the panel from the controller's list of shown triggers, laying out the description, the
 * farm header with the add button, and a table. The text cells come from a row model; the switch
 * and delete go into the third column afterwards. Each of these controls hands its own trigger
 * back to the controller.
 */
#include "WarningSetting.h"

#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/constant/HiConstant.h"
#include "settings/PcSettingController.h"
#include "settings/SettingListModel.h"
#include "settings/SettingUpdateIds.h"
#include "ui/settings/SettingSwitch.h"
#include "ui/settings/SettingTable.h"
#include "ui/settings/TriggerSheetPage.h"

WarningSetting::WarningSetting(PcSettingController *controller, QWidget *parent)
    : SettingPanel(controller, SettingUpdateIds::warningSetting, parent)
{
    // During the base constructor a virtual call could not reach this class's build(), so the
    // first fill is started here.
    rebuild();
}

void WarningSetting::build(QVBoxLayout *content)
{
    addDescription(content, QStringLiteral(u"创建预警描述"));

    auto *add = addButton(QStringLiteral("addTrigger"));
    add->setFixedHeight(30);
    connect(add, &QPushButton::clicked, this, [this] { TriggerSheetPage::open(this, controller()); });
    addFarmHeader(content, add);
    addDivider(content);

    const QList<TriggerModel> triggers = controller()->shownTriggerList();
    SettingListModel rows({{QStringLiteral(u"属性")}, {QStringLiteral(u"触发器")}, {QStringLiteral(u"操作")}});
    rows.setRows(triggers, [](const TriggerModel &trigger) {
        QString attribute;
        for (const HiConstant::Option &option : HiConstant::triggerAttributeListTxt()) {
            // The isEmpty() test keeps the first match. A trigger without an attribute is looked
            // up as an empty key, and one that matches no option leaves the cell empty.
            if (attribute.isEmpty() && option.key == trigger.attribute.value_or(QString()))
                attribute = translated(option.value);
        }
        // Two texts for three columns: the last cell is left to the controls set below.
        return QStringList{attribute, PcSettingController::triggerDesc(trigger)};
    });
    QTableWidget *table = SettingTable::make(rows, this);
    table->setObjectName(QStringLiteral("triggerTable"));
    // The table rows were made from this same list in the same order, so a row number also finds
    // its trigger.
    for (int row = 0; row < triggers.size(); ++row) {
        const TriggerModel &trigger = triggers.at(row);
        // Both callbacks hold a copy of the trigger, because the local list is gone by the time
        // one of them runs.
        SettingTable::setSwitchAndDelete(
            table, row, 2, QStringLiteral("Trigger"), trigger.enable.value_or(false),
            [this, trigger](bool value) { controller()->doEnableTrigger(trigger, value); },
            [this, trigger] { controller()->doDelTrigger(trigger); });
    }
    content->addWidget(table, 1);
}
