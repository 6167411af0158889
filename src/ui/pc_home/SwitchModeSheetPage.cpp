/*
 * Builds a sheet body whose widgets are a view over the controller's ModeSwitchAction: the
 * operator's choices go into the action and the widgets are set again from it. In build, one
 * refresh closure fills the mode box and adds or deletes the power-level field. It runs once
 * during building, again from the translation binding, and on every updated signal that carries
 * the action's updateId. The restart row has its own signal and takes no part in refresh. The
 * closures hold the action through a QPointer, so they do nothing once it is gone.
 */
#include "SwitchModeSheetPage.h"

#include "fleet/ModeSwitchAction.h"
#include "fleet/PcHomeController.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/pc_home/FleetSheet.h"
#include "ui/settings/SettingTextField.h"
#include "ui/sheet/ComboChoice.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kFieldWidth = 300;

QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QWidget *SwitchModeSheetPage::buildRestartType(PcHomeController *controller)
{
    ModeSwitchAction *action = controller->modeSwitchAction();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("restartType"));
    row->setFixedWidth(kFieldWidth);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel *label = plainLabel(row);
    layout->addWidget(label);
    // The group makes the two buttons exclusive. Its ids are the very values handed to
    // setRestartType, so they must stay in step with the 1 and 2 tested in show.
    auto *group = new QButtonGroup(row);
    auto *yes = new QRadioButton(row);
    yes->setObjectName(QStringLiteral("restartYes"));
    auto *no = new QRadioButton(row);
    no->setObjectName(QStringLiteral("restartNo"));
    group->addButton(yes, 1);
    group->addButton(no, 2);
    layout->addWidget(yes);
    layout->addWidget(no);
    layout->addStretch(1);
    // Going from 1 to 2, the exclusive group ignores the unchecking of yes, and checking no then
    // clears it.
    const auto show = [yes, no](int type) {
        yes->setChecked(type == 1);
        no->setChecked(type == 2);
    };
    // Shown before the toggle signal is connected, so the first display does not write back into
    // the action.
    show(action->restartType());
    const QPointer<ModeSwitchAction> guard(action);
    // Toggled, not clicked: assistive technology checks a radio button without a click.
    QObject::connect(group, &QButtonGroup::idToggled, row, [guard](int id, bool checked) {
        // A change from yes to no toggles twice, id 1 off and id 2 on; only the one that became
        // checked is passed on.
        if (guard && checked)
            guard->setRestartType(id);
    });
    QObject::connect(action, &ModeSwitchAction::restartTypeChanged, row, show);
    TranslationBinding::bind(row, [label, yes, no] {
        label->setText(TranslationBinding::tr(QStringLiteral(u"是否重启")));
        yes->setText(TranslationBinding::tr(QStringLiteral(u"是")));
        no->setText(TranslationBinding::tr(QStringLiteral(u"否")));
    });
    return row;
}

QWidget *SwitchModeSheetPage::build(PcHomeController *controller)
{
    ModeSwitchAction *action = controller->modeSwitchAction();
    const QPointer<ModeSwitchAction> guard(action);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("switch_mode_sheet_page"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(8);

    QLabel *modeLabel = plainLabel(body);
    layout->addWidget(modeLabel);
    auto *modes = new QComboBox(body);
    ComboChoice::follow(modes);
    modes->setObjectName(QStringLiteral("workMode"));
    modes->setFixedWidth(kFieldWidth);
    layout->addWidget(modes);

    QLabel *levelLabel = plainLabel(body);
    levelLabel->setObjectName(QStringLiteral("powerLevelLabel"));
    layout->addWidget(levelLabel);
    // An empty layout that keeps the field's place between its label and the restart row while the
    // field comes and goes.
    auto *levelBox = new QVBoxLayout;
    levelBox->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(levelBox);

    layout->addWidget(buildRestartType(controller));
    auto *save = new QPushButton(body);
    save->setObjectName(QStringLiteral("switchModeSave"));
    layout->addWidget(save, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // The power-level field is made anew for each visit to the power mode, so it starts
    // empty and without a message.
    auto field = std::make_shared<QPointer<SettingTextField>>();
    // Field and last mode are shared pointers because refresh is copied into several connections
    // and all the copies must see the same two values.
    auto shownMode = std::make_shared<QString>();
    const auto refresh = [guard, body, modes, levelLabel, levelBox, field, shownMode] {
        if (!guard)
            return;
        {
            // Clearing and refilling moves the current index; the blocker hides these passing
            // states from the box's listeners.
            const QSignalBlocker blocker(modes);
            modes->clear();
            for (const auto &mode : guard->workModes())
                modes->addItem(TranslationBinding::tr(mode.value), mode.key);
            // A mode that is not in the list gives -1, which leaves the box without a choice.
            modes->setCurrentIndex(modes->findData(guard->selectMode()));
        }
        const bool power = guard->selectMode() == ModeSwitchAction::powerMode;
        // Only a change of mode touches the field. A refresh within the same mode, such as one for
        // a new language, keeps the field and what was typed in it.
        if (*shownMode != guard->selectMode()) {
            *shownMode = guard->selectMode();
            // Deleting the widget clears the QPointer, and deleting null does nothing. After
            // leaving the power mode the pointer is therefore null and the validation below is
            // skipped.
            delete field->data();
            if (power) {
                auto *made = new SettingTextField(guard->powerLevelController(), QString(), 1,
                                                  &ModeSwitchAction::validatePowerLevel, body);
                made->setObjectName(QStringLiteral("powerLevel"));
                made->setFixedWidth(kFieldWidth);
                levelBox->addWidget(made);
                *field = made;
            }
        }
        levelLabel->setText(TranslationBinding::tr(QStringLiteral(u"功率等级")));
        levelLabel->setVisible(power);
        // A Save with an invalid level shows the field's message.
        if (*field && !guard->powerLevelError().isEmpty())
            (*field)->validate();
        body->updateGeometry();
    };
    refresh();
    TranslationBinding::bind(body, [refresh, modeLabel, save] {
        modeLabel->setText(TranslationBinding::tr(QStringLiteral(u"模式")));
        save->setText(TranslationBinding::tr(QStringLiteral(u"保存")));
        refresh();
    });
    QObject::connect(controller, &PcHomeController::updated, body, [refresh](const QStringList &ids) {
        if (ids.contains(ModeSwitchAction::updateId))
            refresh();
    });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so refresh
    // cannot call back into the action through it.
    QObject::connect(modes, &QComboBox::activated, body, [guard, modes](int index) {
        if (guard)
            guard->changeSwitchMode(modes->itemData(index).toString());
    });
    QObject::connect(save, &QPushButton::clicked, body, [guard] {
        if (guard)
            guard->saveSwitchMode();
    });

    return FleetSheet::page(controller, QStringLiteral(u"切换模式"), body);
}
