#pragma once

#include "fleet/TextFieldController.h"

#include <QList>
#include <QString>
#include <QWidget>

class PcSettingController;
class QComboBox;
class QLabel;
class QPushButton;
class SettingTextField;

// The form of the new-schedule sheet: the farm line, the action, the seven weekday chips,
// the time with its picker, the machine count with the thread delay, and Save. Its state
// lives as long as the sheet: every opening starts at 00:00, sleep, all days, no count.
class ScheduleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ScheduleWidget(PcSettingController *controller, QWidget *parent = nullptr);

    const QString &selectedTime() const { return m_selectedTime; }
    // Sets the chosen time, as the picker's confirmation does.
    void setTime(int hour, int minute);

private:
    void retranslate();
    void save();

    PcSettingController *m_controller;
    QString m_selectedTime = QStringLiteral("00:00");
    int m_selectedHour = 0;
    int m_selectedMinute = 0;
    QString m_selectedAction = QStringLiteral("1");
    TextFieldController m_countController;

    QLabel *m_farm;
    QComboBox *m_action;
    QList<QPushButton *> m_weekChips;
    QPushButton *m_pickTime;
    QLabel *m_time;
    SettingTextField *m_count;
    QLabel *m_delayLabel;
    QComboBox *m_delay;
    QPushButton *m_save;
};
