/*
 * Builds the monitor-log sheet from plain widgets and lambdas, with no object of its own to hold
 * state. A single refresh lambda copies the action's selected cycle and frequency error into the
 * widgets, at build time, through the translation binding and on the controller's announcement.
 * User input goes the other way, straight to the action, which the lambdas hold weakly. The
 * connections use the body as their context, so they end with it.
 */
#include "MonitorLogSheetPage.h"

#include "core/constant/HiConstant.h"
#include "fleet/MonitorLogAction.h"
#include "fleet/PcHomeController.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/pc_home/FleetSheet.h"
#include "ui/settings/SettingTextField.h"
#include "ui/sheet/ComboChoice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kFieldWidth = 350;

QLabel *plainLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QWidget *MonitorLogSheetPage::build(PcHomeController *controller)
{
    // Both the controller and its action are used at once below, so neither may be null when the
    // sheet is built.
    MonitorLogAction *action = controller->monitorLogAction();
    const QPointer<MonitorLogAction> guard(action);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("monitor_log_sheet_page"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(8);

    QLabel *cycleLabel = plainLabel(body, QStringLiteral("monitorCycleLabel"));
    layout->addWidget(cycleLabel);
    auto *cycles = new QComboBox(body);
    ComboChoice::follow(cycles);
    cycles->setObjectName(QStringLiteral("monitorCycle"));
    cycles->setFixedWidth(kFieldWidth);
    layout->addWidget(cycles);

    QLabel *frequencyLabel = plainLabel(body, QStringLiteral("frequencyLabel"));
    layout->addWidget(frequencyLabel);
    auto *frequency = new SettingTextField(action->frequencyController(), QString(), 1,
                                           &MonitorLogAction::validateFrequency, body);
    frequency->setObjectName(QStringLiteral("frequency"));
    frequency->setFixedWidth(kFieldWidth);
    layout->addWidget(frequency);
    layout->addStretch(1);

    auto *actions = new QWidget;
    // The Save button stands in the middle of the bar.
    actions->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(16, 0, 16, 16);
    // Equal stretches on both sides of the button centre it.
    row->addStretch(1);
    auto *save = new QPushButton(actions);
    save->setObjectName(QStringLiteral("monitorLogSave"));
    row->addWidget(save);
    row->addStretch(1);

    const QPointer<SettingTextField> field(frequency);
    const auto refresh = [guard, cycles, field] {
        if (!guard)
            return;
        {
            // Clearing and refilling moves the current index several times; listeners must not
            // take that for a choice. The block ends with this scope, before the field is
            // validated.
            const QSignalBlocker blocker(cycles);
            cycles->clear();
            // The counts have no translation entry and show as they are.
            for (const auto &entry : HiConstant::monitoringCycleListTxt())
                cycles->addItem(TranslationBinding::tr(entry.value), entry.key);
            // A stored cycle that is not in the list gives -1, which leaves the box with nothing
            // selected.
            cycles->setCurrentIndex(cycles->findData(guard->selectedCycle()));
        }
        // A Save with an invalid interval shows the field's message.
        if (field && !guard->frequencyError().isEmpty())
            field->validate();
    };
    refresh();
    TranslationBinding::bind(body, [refresh, cycleLabel, frequencyLabel, save] {
        cycleLabel->setText(TranslationBinding::tr(QStringLiteral(u"监控周期")));
        frequencyLabel->setText(TranslationBinding::tr(QStringLiteral(u"执行频率")) + QStringLiteral(" (")
                                + TranslationBinding::tr(QStringLiteral(u"秒单位")) + QLatin1Char(')'));
        save->setText(TranslationBinding::tr(QStringLiteral(u"保存")));
        refresh();
    });
    QObject::connect(controller, &PcHomeController::updated, body, [refresh](const QStringList &ids) {
        if (ids.contains(MonitorLogAction::updateId))
            refresh();
    });
    // activated fires for a choice by the user, not for setCurrentIndex(), so a refresh does not
    // write back to the action. The item's data carries the key, since its text is translated.
    QObject::connect(cycles, &QComboBox::activated, body, [guard, cycles](int index) {
        if (guard)
            guard->changeMonitoringCycle(cycles->itemData(index).toString());
    });
    // Nothing is passed along: the cycle was handed over when it was chosen, and the field was
    // built on the action's own frequencyController().
    QObject::connect(save, &QPushButton::clicked, body, [guard] {
        if (guard)
            guard->triggerMonitorLog();
    });

    return FleetSheet::page(controller, QStringLiteral(u"日志监控"), body, actions);
}
