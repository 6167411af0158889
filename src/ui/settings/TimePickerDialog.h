#pragma once

#include <QDialog>
#include <QTime>

#include <functional>
#include <optional>

class ClockDial;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The schedule editor's time picker, in 24-hour form: a dial (hours, then minutes) or text
// entry, switched by the button at its lower left. It starts at 00:00 at every opening.
class TimePickerDialog : public QDialog
{
    Q_OBJECT

public:
    // Opens a picker over `parent`'s window without blocking; `confirmed` gets the chosen
    // time after "确定". Cancelling calls nothing.
    static TimePickerDialog *pick(QWidget *parent, std::function<void(QTime)> confirmed);

    explicit TimePickerDialog(QWidget *parent = nullptr);

    QTime time() const { return QTime(m_hour, m_minute); }
    bool isInputMode() const;
    void setInputMode(bool input);

private:
    void retranslate();
    void showUnit(bool hour);
    void showTime();
    void onDialPicked(int value, bool released);
    void confirm();
    // The typed time, or none when the entry is no valid time (the message then shows).
    std::optional<QTime> typedTime();

    int m_hour = 0;
    int m_minute = 0;
    bool m_choosingHour = true;
    QLabel *m_help;
    QPushButton *m_hourButton;
    QPushButton *m_minuteButton;
    QStackedWidget *m_modes;
    ClockDial *m_dial;
    QLineEdit *m_hourInput;
    QLineEdit *m_minuteInput;
    QLabel *m_hourLabel;
    QLabel *m_minuteLabel;
    QLabel *m_error;
    QToolButton *m_modeToggle;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};
