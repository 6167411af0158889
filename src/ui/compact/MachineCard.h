#pragma once

#include "core/model/MachineLogModel.h"

#include <QWidget>

class QCheckBox;
class TapRow;
class TranslateAnimationWidget;

// One record of the compact home list: its address, hash rate, temperature and fan speed,
// with a checkbox in front in multi-select mode. A tap opens the record; the context menu
// lists the fleet actions.
class MachineCard : public QWidget
{
    Q_OBJECT

public:
    explicit MachineCard(MachineLogModel record, QWidget *parent = nullptr);

    const MachineLogModel &record() const { return m_record; }
    QCheckBox *checkBox() const { return m_check; }
    void setMultipleChoice(bool on, bool animate = true);
    void setTicked(bool ticked);

    // "0" for a value the record lacks.
    static QString valueOrZero(const std::optional<QString> &value);

signals:
    void tapped(const MachineLogModel &record);
    void tickChanged(qint64 id, bool ticked);
    void menuChosen(const QString &key, const MachineLogModel &record);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openMenu(const QPoint &globalPosition);

    MachineLogModel m_record;
    QCheckBox *m_check;
    TranslateAnimationWidget *m_checkSlot;
    TapRow *m_card;
};
