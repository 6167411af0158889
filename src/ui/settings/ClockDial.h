#pragma once

#include <QWidget>

// The time picker's dial: the 24 hours on two rings (0 to 11 outside, 12 to 23 inside), or
// the minutes in fives around one ring. A press or drag picks the value under the pointer.
class ClockDial : public QWidget
{
    Q_OBJECT

public:
    enum class Unit
    {
        Hour,
        Minute,
    };

    explicit ClockDial(QWidget *parent = nullptr);

    void setUnit(Unit unit);
    Unit unit() const { return m_unit; }
    void setValue(int value);
    int value() const { return m_value; }

    QSize sizeHint() const override { return {260, 260}; }

signals:
    // The pointer chose `value`; `released` when the press has ended.
    void picked(int value, bool released);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int valueAt(const QPointF &point) const;
    QPointF positionOf(int value) const;
    double radius() const;

    Unit m_unit = Unit::Hour;
    int m_value = 0;
};
