#pragma once

#include <QAbstractButton>
#include <QString>

class QPropertyAnimation;

// A toggle button with two icons: the active one while on, the inactive one while off. It
// starts off and turns half a turn on each press (back to 0 from half a turn). Its on state
// is the checked state, so a click and the toggle of assistive technology act alike.
class IconButtonWidget : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(double turns READ turns WRITE setTurns)

public:
    static constexpr int iconSize = 25;
    static constexpr int rotationMs = 300;

    IconButtonWidget(QString activeIcon, QString inactiveIcon, QWidget *parent = nullptr);

    bool isActive() const { return isChecked(); }
    double turns() const { return m_turns; }
    void setTurns(double turns);
    // The rotation's end: 0.5 after an odd number of presses, else 0.
    double targetTurns() const;
    QString shownIcon() const { return isActive() ? m_activeIcon : m_inactiveIcon; }

    QSize sizeHint() const override;

signals:
    void changed(bool active);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _onChanged(bool active);

    QString m_activeIcon;
    QString m_inactiveIcon;
    double m_turns = 0;
    QPropertyAnimation *m_manualAnimation;
};
