/*
 * Lets the operator choose a time on a dial or by typing, and hands it to a callback on
 * acceptance. m_hour and m_minute hold the chosen time: the dial writes them at each pick, while
 * typed text reaches them when the mode changes back or the dialog is confirmed. typedTime() is
 * the common check for both of those paths and shows or hides the error message. The two modes are
 * pages of one stack, and the page on show is the mode, with no separate flag.
 */
#include "TimePickerDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/dialog/DialogBarrier.h"
#include "ui/i18n/CustomMaterialLocalizations.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/settings/ClockDial.h"
#include "ui/sheet/ChoiceToggle.h"
#include "ui/sheet/CurrentPageOnly.h"

namespace {

// Pads with a zero to two digits: 7 becomes "07", 0 becomes "00".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QPushButton *timeButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCheckable(true);
    QFont large = button->font();
    large.setPointSize(large.pointSize() * 3);
    button->setFont(large);
    return button;
}

QLineEdit *timeInput(const QString &name, int top, QWidget *parent)
{
    auto *input = new QLineEdit(parent);
    input->setObjectName(name);
    // The validator refuses numbers above top while typing, but an empty field can still occur, so
    // typedTime() checks again.
    input->setValidator(new QIntValidator(0, top, input));
    input->setMaxLength(2);
    input->setAlignment(Qt::AlignCenter);
    QFont large = input->font();
    large.setPointSize(large.pointSize() * 3);
    input->setFont(large);
    input->setFixedWidth(96);
    return input;
}

} // namespace

TimePickerDialog *TimePickerDialog::pick(QWidget *parent, std::function<void(QTime)> confirmed)
{
    auto *dialog = new TimePickerDialog(parent ? parent->window() : nullptr);
    // The dialog deletes itself after closing, so a caller must not use the pointer pick() returns
    // beyond that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Modal over the schedule's sheet: what lies beneath takes no input until it closes.
    DialogBarrier::cover(dialog);
    // The time is read at acceptance, when confirm() has already stored a typed entry in the
    // members.
    connect(dialog, &QDialog::accepted, dialog, [dialog, confirmed = std::move(confirmed)] {
        if (confirmed)
            confirmed(dialog->time());
    });
    dialog->open();
    return dialog;
}

TimePickerDialog::TimePickerDialog(QWidget *parent)
    : QDialog(parent)
    , m_help(new QLabel(this))
    , m_hourButton(timeButton(QStringLiteral("hourButton"), this))
    , m_minuteButton(timeButton(QStringLiteral("minuteButton"), this))
    , m_modes(new QStackedWidget(this))
    , m_dial(new ClockDial(this))
    , m_hourInput(timeInput(QStringLiteral("hourInput"), 23, this))
    , m_minuteInput(timeInput(QStringLiteral("minuteInput"), 59, this))
    , m_hourLabel(new QLabel(this))
    , m_minuteLabel(new QLabel(this))
    , m_error(new QLabel(this))
    , m_modeToggle(new QToolButton(this))
    , m_cancel(new QPushButton(this))
    , m_confirm(new QPushButton(this))
{
    setObjectName(QStringLiteral("timePicker"));
    setModal(true);
    m_help->setObjectName(QStringLiteral("helpText"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_help);

    auto *dialPage = new QWidget(m_modes);
    auto *dialLayout = new QVBoxLayout(dialPage);
    auto *header = new QHBoxLayout;
    header->addStretch();
    header->addWidget(m_hourButton);
    auto *colon = new QLabel(QStringLiteral(":"), dialPage);
    colon->setFont(m_hourButton->font());
    header->addWidget(colon);
    header->addWidget(m_minuteButton);
    header->addStretch();
    dialLayout->addLayout(header);
    dialLayout->addWidget(m_dial, 1);
    // The order of the pages matters: the dial must be added first and the entry form second, as
    // isInputMode() and setInputMode() use index 0 for the dial and 1 for the form.
    m_modes->addWidget(dialPage);

    auto *inputPage = new QWidget(m_modes);
    auto *grid = new QGridLayout(inputPage);
    grid->addWidget(m_hourInput, 0, 0);
    auto *inputColon = new QLabel(QStringLiteral(":"), inputPage);
    inputColon->setFont(m_hourInput->font());
    grid->addWidget(inputColon, 0, 1);
    grid->addWidget(m_minuteInput, 0, 2);
    m_hourLabel->setObjectName(QStringLiteral("hourLabel"));
    m_minuteLabel->setObjectName(QStringLiteral("minuteLabel"));
    grid->addWidget(m_hourLabel, 1, 0);
    grid->addWidget(m_minuteLabel, 1, 2);
    m_error->setObjectName(QStringLiteral("timeError"));
    m_error->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    m_error->hide();
    grid->addWidget(m_error, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    m_modes->addWidget(inputPage);
    CurrentPageOnly::follow(m_modes);
    layout->addWidget(m_modes, 1);

    auto *buttons = new QHBoxLayout;
    m_modeToggle->setObjectName(QStringLiteral("modeToggle"));
    m_modeToggle->setAutoRaise(true);
    buttons->addWidget(m_modeToggle);
    buttons->addStretch();
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_confirm->setObjectName(QStringLiteral("confirm"));
    // Enter in one of the time fields works as this button.
    m_confirm->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);

    // The first function tells whether the button's unit is the one being chosen, the second
    // chooses it. Both go through m_choosingHour, so exactly one of the two buttons counts as
    // chosen.
    ChoiceToggle::follow(m_hourButton, [this] { return m_choosingHour; }, [this] { showUnit(true); });
    ChoiceToggle::follow(m_minuteButton, [this] { return !m_choosingHour; }, [this] { showUnit(false); });
    connect(m_dial, &ClockDial::picked, this, &TimePickerDialog::onDialPicked);
    connect(m_modeToggle, &QToolButton::clicked, this, [this] { setInputMode(!isInputMode()); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &TimePickerDialog::confirm);

    showUnit(true);
    showTime();
    TranslationBinding::bind(this, [this] { retranslate(); });
}

bool TimePickerDialog::isInputMode() const
{
    return m_modes->currentIndex() == 1;
}

// Switching carries the time along. Going to the form writes the members into the fields, so 7:05
// appears as "07" and "05", and clears an old error; going back reads the fields into the members,
// provided they hold a valid time.
void TimePickerDialog::setInputMode(bool input)
{
    if (input == isInputMode())
        return;
    if (input) {
        m_hourInput->setText(twoDigits(m_hour));
        m_minuteInput->setText(twoDigits(m_minute));
        m_error->hide();
    } else if (const auto typed = typedTime()) {
        m_hour = typed->hour();
        m_minute = typed->minute();
        showTime();
    } else {
        // An invalid entry stays on the entry form with its message.
        return;
    }
    m_modes->setCurrentIndex(input ? 1 : 0);
    // The toggle's sign and name depend on the page on show, so this must follow the change of
    // index.
    retranslate();
}

// Runs for a change of language and also after each change of mode, because the toggle is named
// after the mode it leads to.
void TimePickerDialog::retranslate()
{
    setWindowTitle(TranslationBinding::tr(QStringLiteral(u"选择时间")));
    m_help->setText(TranslationBinding::tr(QStringLiteral(u"选择时间")));
    m_hourLabel->setText(TranslationBinding::tr(QStringLiteral(u"选择小时")));
    m_minuteLabel->setText(TranslationBinding::tr(QStringLiteral(u"选择分钟")));
    // The dial's two buttons show the time's digits: named by what they choose, not by them.
    m_hourButton->setToolTip(m_hourLabel->text());
    m_hourButton->setAccessibleName(m_hourLabel->text());
    m_hourInput->setAccessibleName(m_hourLabel->text());
    m_minuteInput->setAccessibleName(m_minuteLabel->text());
    m_minuteButton->setToolTip(m_minuteLabel->text());
    m_minuteButton->setAccessibleName(m_minuteLabel->text());
    m_error->setText(TranslationBinding::tr(QStringLiteral(u"时间无效")));
    m_cancel->setText(TranslationBinding::tr(QStringLiteral(u"取消")));
    m_confirm->setText(TranslationBinding::tr(QStringLiteral(u"确定")));
    const QString toggle = isInputMode() ? CustomMaterialLocalizations::dialModeButtonLabel()
                                         : CustomMaterialLocalizations::inputTimeModeButtonLabel();
    m_modeToggle->setText(isInputMode() ? QStringLiteral(u"◷") : QStringLiteral(u"⌨"));
    m_modeToggle->setToolTip(toggle);
    m_modeToggle->setAccessibleName(toggle);
}

// Makes the hour or the minute the unit being chosen. The flag, the two buttons and the dial
// change together here; setting one of them elsewhere would let onDialPicked() store a value in
// the wrong member.
void TimePickerDialog::showUnit(bool hour)
{
    m_choosingHour = hour;
    m_hourButton->setChecked(hour);
    m_minuteButton->setChecked(!hour);
    // The unit is set first, so that the value that follows is meant in that unit.
    m_dial->setUnit(hour ? ClockDial::Unit::Hour : ClockDial::Unit::Minute);
    m_dial->setValue(hour ? m_hour : m_minute);
}

void TimePickerDialog::showTime()
{
    m_hourButton->setText(twoDigits(m_hour));
    m_minuteButton->setText(twoDigits(m_minute));
}

// Stores each value the dial reports, so the digits follow a drag before it is released. With the
// hour being chosen, (14, false) and then (15, true) show 14, then 15, and then move on to the
// minutes. Releasing on a minute changes no unit, which leaves the operator free to correct it.
void TimePickerDialog::onDialPicked(int value, bool released)
{
    if (m_choosingHour)
        m_hour = value;
    else
        m_minute = value;
    showTime();
    // As on a watch: once the hour is set, the minutes come.
    if (released && m_choosingHour)
        showUnit(false);
}

std::optional<QTime> TimePickerDialog::typedTime()
{
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = m_hourInput->text().toInt(&hourOk);
    const int minute = m_minuteInput->text().toInt(&minuteOk);
    // A failed toInt() gives 0, which would pass as a valid hour or minute, so the two flags are
    // needed beside isValid(). "7" and "05" give 07:05; an empty minute field gives the error and
    // not 07:00.
    const QTime time(hour, minute);
    if (!hourOk || !minuteOk || !time.isValid()) {
        m_error->show();
        return std::nullopt;
    }
    m_error->hide();
    return time;
}

// In dial mode the members are already current, so the dialog is accepted at once. In entry mode
// an invalid time returns early, which keeps the dialog open with its message.
void TimePickerDialog::confirm()
{
    if (isInputMode()) {
        const auto typed = typedTime();
        if (!typed)
            return;
        m_hour = typed->hour();
        m_minute = typed->minute();
    }
    // Must come after the members are stored, because accept() sets off the handler in pick() that
    // reads time().
    accept();
}
