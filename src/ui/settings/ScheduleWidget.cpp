/*
 * Shows the form for a new schedule and keeps most of its choices in the widget itself until Save.
 * The pickers write to the members, while retranslate() fills in all captions and restores the
 * chosen action from its key. save() checks the count, collects the checked days and asks the
 * controller to build a schedule, which is stored only if one comes back. The thread delay is the
 * exception: it goes to the controller as soon as it is picked.
 */
#include "ScheduleWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/constant/HiConstant.h"
#include "core/log/Logger.h"
#include "core/service/PlaceService.h"
#include "core/util/DecimalText.h"
#include "settings/PcSettingController.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/settings/SettingTextField.h"
#include "ui/settings/TimePickerDialog.h"
#include "ui/sheet/ComboChoice.h"

namespace {

// Works on a copy, so the caller sets the result back on its label. A 10 pt font comes back as 14
// pt.
QFont largeMedium(QFont font)
{
    font.setPointSize(font.pointSize() + 4);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

// The initialisers rely on the declaration order in the class: m_time reads m_selectedTime and
// m_count uses m_countController, so both must stay declared above the widgets.
ScheduleWidget::ScheduleWidget(PcSettingController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_farm(new QLabel(this))
    , m_action(new QComboBox(this))
    , m_pickTime(new QPushButton(this))
    , m_time(new QLabel(m_selectedTime, this))
    , m_count(new SettingTextField(&m_countController, QStringLiteral(u"操作机器数量"), 1,
                                   &PcSettingController::validateScheduleCount, this))
    , m_delayLabel(new QLabel(this))
    , m_delay(new QComboBox(this))
    , m_save(new QPushButton(this))
{
    setObjectName(QStringLiteral("schedule_sheet_page"));
    auto *outer = new QHBoxLayout(this);
    auto *form = new QWidget(this);
    // The form keeps this width and the stretches on either side centre it in the sheet.
    form->setFixedWidth(370);
    outer->addStretch();
    outer->addWidget(form);
    outer->addStretch();
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 8, 0, 16);
    layout->setSpacing(12);

    m_farm->setObjectName(QStringLiteral("farmLine"));
    m_farm->setTextFormat(Qt::PlainText);
    m_farm->setFont(largeMedium(m_farm->font()));
    layout->addWidget(m_farm);

    m_action->setObjectName(QStringLiteral("action"));
    ComboChoice::follow(m_action);
    // activated fires only for a choice made by the user. Refilling the box in retranslate()
    // therefore does not overwrite m_selectedAction.
    connect(m_action, &QComboBox::activated, this, [this](int index) {
        const QString key = m_action->itemData(index).toString();
        // An item without a key leaves the earlier choice in place.
        if (key.isEmpty())
            return;
        m_selectedAction = key;
        logger.i(QStringLiteral("切换Action = ") + key);
    });
    layout->addWidget(m_action);

    auto *week = new QHBoxLayout;
    week->setSpacing(4);
    // The chips are kept in the order of this list, so save() also collects the days in that
    // order.
    for (const HiConstant::Option &day : HiConstant::SCHEDULE_WEEK_LIST()) {
        auto *chip = new QPushButton(form);
        chip->setObjectName(QStringLiteral("weekChip") + day.key);
        chip->setCheckable(true);
        chip->setChecked(true);
        // The chip carries its own data: save() reads the day key, and retranslate() reads the
        // untranslated label to make the caption.
        chip->setProperty("dayKey", day.key);
        chip->setProperty("dayLabel", day.value);
        // A 40 px box. Seven chips share the form's width: the buttons' usual side padding
        // would leave no room for a day's label.
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 8px; padding: 0 2px;"
                                           " min-width: 38px; min-height: 38px; }"
                                           "QPushButton:checked { background: palette(highlight);"
                                           " color: palette(highlighted-text); }"));
        week->addWidget(chip);
        m_weekChips.append(chip);
    }
    layout->addLayout(week);

    auto *timeRow = new QHBoxLayout;
    m_pickTime->setObjectName(QStringLiteral("pickTime"));
    connect(m_pickTime, &QPushButton::clicked, this, [this] {
        // The sheet may be gone by the time the picker answers. The QPointer is then null and the
        // answer is dropped.
        TimePickerDialog::pick(this, [self = QPointer<ScheduleWidget>(this)](QTime time) {
            if (self)
                self->setTime(time.hour(), time.minute());
        });
    });
    timeRow->addWidget(m_pickTime);
    m_time->setObjectName(QStringLiteral("selectedTime"));
    m_time->setFont(largeMedium(m_time->font()));
    timeRow->addWidget(m_time);
    timeRow->addStretch();
    layout->addLayout(timeRow);

    auto *countRow = new QHBoxLayout;
    countRow->setSpacing(16);
    m_count->setObjectName(QStringLiteral("count"));
    countRow->addWidget(m_count, 2, Qt::AlignTop);
    auto *delayColumn = new QVBoxLayout;
    delayColumn->addWidget(m_delayLabel);
    m_delay->setObjectName(QStringLiteral("threadDelay"));
    ComboChoice::follow(m_delay);
    // The caption is only for display; the number itself is stored as item data, so nothing has to
    // be parsed back from the text.
    for (const double seconds : PlaceService::threadDelayList())
        m_delay->addItem(DecimalText::withFraction(seconds) + QLatin1Char('s'), seconds);
    // If the controller's delay is not in the list, findData() returns -1 and the box shows no
    // selection.
    m_delay->setCurrentIndex(m_delay->findData(controller->threadDelay()));
    // Takes effect at once and does not wait for Save, so leaving the sheet without saving does
    // not undo it here.
    connect(m_delay, &QComboBox::activated, this, [this](int index) {
        m_controller->changeThreadDelay(m_delay->itemData(index).toDouble());
    });
    delayColumn->addWidget(m_delay);
    delayColumn->addStretch();
    countRow->addLayout(delayColumn, 1);
    layout->addLayout(countRow);

    m_save->setObjectName(QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this, &ScheduleWidget::save);
    layout->addWidget(m_save, 0, Qt::AlignHCenter);

    // Bound last, because retranslate() loops over m_weekChips, and a chip added after its run
    // would have no caption.
    TranslationBinding::bind(this, [this] { retranslate(); });
}

// Keeps the numbers and the text in step: save() uses the hour and minute, while the label and
// selectedTime() use the text. The range is not checked here, so callers must pass a valid time.
void ScheduleWidget::setTime(int hour, int minute)
{
    m_selectedHour = hour;
    m_selectedMinute = minute;
    // Both parts are padded to two digits, so 7 and 5 give "07:05".
    m_selectedTime = QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    m_time->setText(m_selectedTime);
}

void ScheduleWidget::retranslate()
{
    // Without a shown farm the line ends after the colon.
    const auto place = m_controller->shownPlace();
    m_farm->setText(TranslationBinding::tr(QStringLiteral(u"场地")) + QStringLiteral(": ")
                    + (place ? place->placeName.value_or(QString()) : QString()));
    // Clearing also drops the selection. It is found again by key, since the captions change with
    // the language but the keys do not.
    m_action->clear();
    for (const HiConstant::Option &option : HiConstant::scheduleActionListTxt())
        m_action->addItem(TranslationBinding::tr(option.value), option.key);
    m_action->setCurrentIndex(m_action->findData(m_selectedAction));
    for (QPushButton *chip : std::as_const(m_weekChips))
        chip->setText(TranslationBinding::tr(chip->property("dayLabel").toString()));
    m_pickTime->setText(TranslationBinding::tr(QStringLiteral(u"选择时间")));
    m_delayLabel->setText(TranslationBinding::tr(QStringLiteral(u"执行间隔时间")));
    m_save->setText(TranslationBinding::tr(QStringLiteral(u"保存")));
}

void ScheduleWidget::save()
{
    // An invalid count ends the save before anything reaches the controller.
    if (!m_count->validate())
        return;
    // With no chip checked the list stays empty and is passed on as it is; this form does not
    // demand a day.
    QStringList days;
    for (const QPushButton *chip : std::as_const(m_weekChips)) {
        if (chip->isChecked())
            days.append(chip->property("dayKey").toString());
    }
    // The controller may return no schedule for these inputs, and then no save is requested.
    const std::optional<ScheduleModel> schedule = m_controller->buildSchedule(
        m_selectedAction, m_selectedHour, m_selectedMinute, days, m_countController.text());
    if (schedule)
        m_controller->scheduleCheckAndSave(*schedule);
}
