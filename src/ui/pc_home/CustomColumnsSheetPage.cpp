/*
 * Builds a sheet of toggle chips from one table that ties a label to a bool member of
 * CustomColumnsModel. A toggle copies the controller's model, changes that member and hands the
 * copy back; the controller's update announcement then sets the chips again from its stored model.
 * Chips and table entries are matched by position, so both must keep the same order.
 */
#include "CustomColumnsSheetPage.h"

#include <QList>
#include <QPointer>
#include <QPushButton>

#include "fleet/FleetUpdateIds.h"
#include "core/model/CustomColumnsModel.h"
#include "fleet/PcHomeController.h"
#include "ui/pc_home/ChipFlowLayout.h"
#include "ui/pc_home/FilterChip.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/sheet/SheetPage.h"

namespace {

// Holds a pointer to member, so one toggle handler and one refresh loop serve the whole table; a
// new column needs an entry here and no further code.
struct Chip
{
    const char16_t *label;
    bool translated;
    bool CustomColumnsModel::*member;
    const char *objectName; // the switch's name
};

// In display order; columnStatus has no chip (the status column is always shown).
const QList<Chip> &chips()
{
    // Built once and kept for the program's life; showSwitches() indexes into this same list.
    static const QList<Chip> table{
        {u"一小时平均算力", true, &CustomColumnsModel::columnTHSav, "columnTHSav"},
        {u"温度", true, &CustomColumnsModel::columnTemp, "columnTemp"},
        {u"算力板最高温度", true, &CustomColumnsModel::columnTMax, "columnTMax"},
        {u"算力板平均温度", true, &CustomColumnsModel::columnTAvg, "columnTAvg"},
        {u"矿池", true, &CustomColumnsModel::columnPool, "columnPool"},
        {u"协议", true, &CustomColumnsModel::columnProtocol, "columnProtocol"},
        {u"工作模式", true, &CustomColumnsModel::columnWorkMode, "columnWorkMode"},
        {u"DNA", false, &CustomColumnsModel::columnDna, "columnDna"},
        {u"类型", true, &CustomColumnsModel::columnType, "columnType"},
        {u"运行时长", true, &CustomColumnsModel::columnElapsed, "columnElapsed"},
        {u"扫描时间", true, &CustomColumnsModel::columnScanTime, "columnScanTime"},
        {u"风扇转速", true, &CustomColumnsModel::columnFanR, "columnFanR"},
        {u"风扇状态", true, &CustomColumnsModel::columnFanStatus, "columnFanStatus"},
        {u"电源状态", true, &CustomColumnsModel::columnPS, "columnPS"},
        {u"固件版本", true, &CustomColumnsModel::columnVer, "columnVer"},
        {u"最大芯片温度", true, &CustomColumnsModel::columnMaxChipT, "columnMaxChipT"},
        {u"重启原因", true, &CustomColumnsModel::columnBootBy, "columnBootBy"},
        {u"掩码", true, &CustomColumnsModel::columnMask, "columnMask"},
        {u"网关", true, &CustomColumnsModel::columnGateway, "columnGateway"},
    };
    return table;
}

QPushButton *makeChip(const Chip &chip, QWidget *parent, const QPointer<PcHomeController> &controller)
{
    QPushButton *button = FilterChip::make(QString::fromUtf16(chip.label), chip.translated, parent);
    button->setObjectName(QLatin1String(chip.objectName));
    const auto member = chip.member;
    QObject::connect(button, &QPushButton::toggled, button, [controller, member](bool on) {
        // The controller is held weakly, so a toggle after its destruction does nothing.
        if (!controller)
            return;
        // Reads the current model at the moment of the toggle rather than one captured at build
        // time, so changing one switch doesn't overwrite the others with old values.
        CustomColumnsModel model = controller->customColumns();
        model.*member = on;
        controller->onChangeCustomColumns(model);
    });
    return button;
}

// The chips show the controller's switches, without reporting that back as a toggle.
void showSwitches(const QList<QPushButton *> &buttons, const CustomColumnsModel &model)
{
    for (int i = 0; i < buttons.size(); ++i) {
        // Without the blocker, setChecked() on a chip whose state differs would emit toggled and
        // send the model back to the controller in the middle of a refresh.
        const QSignalBlocker blocker(buttons.at(i));
        buttons.at(i)->setChecked(model.*chips().at(i).member);
    }
}

} // namespace

// With a null controller the chips are still made, but they stay off and their toggles have no
// effect.
QWidget *CustomColumnsSheetPage::build(PcHomeController *controller)
{
    const QPointer<PcHomeController> guard(controller);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("custom_columns_sheet_page"));
    auto *flow = new ChipFlowLayout(chipSpacing, body);
    flow->setContentsMargins(16, 8, 16, 16);

    QList<QPushButton *> buttons;
    for (const Chip &chip : chips()) {
        QPushButton *button = makeChip(chip, body, guard);
        flow->addWidget(button);
        buttons.append(button);
    }
    if (controller) {
        showSwitches(buttons, controller->customColumns());
        // The body is the connection's context and the buttons' parent, so the captured button
        // pointers aren't used after the body is gone. Updates with other ids are ignored.
        QObject::connect(controller, &PcHomeController::updated, body, [guard, buttons](const QStringList &ids) {
            if (guard && ids.contains(FleetUpdateIds::customColumnsDialog))
                showSwitches(buttons, guard->customColumns());
        });
    }

    SheetPage::Parts parts;
    parts.titleKey = QStringLiteral(u"自定义列");
    parts.body = body;
    return new SheetPage(parts);
}

void CustomColumnsSheetPage::open(QWidget *context, PcHomeController *controller)
{
    ModalSheet::Options options;
    options.bounds.minDialogWidth = 400;
    options.bounds.maxDialogWidth = 560;
    options.bounds.minHeightShare = 0;
    options.bounds.maxHeightShare = 0.9;
    // The chips show the controller's switches: the sheet goes with it.
    options.owner = controller;
    // The page is built through a callback using the raw controller pointer, which is why the
    // owner is set in the options first.
    ModalSheet::show(context, [controller] { return build(controller); }, options);
}
