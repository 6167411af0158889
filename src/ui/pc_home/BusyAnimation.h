#pragma once

#include <QWidget>

class QTimer;

// The moving picture of the busy sheet: a ring of dots whose highlight runs round while the
// widget is shown, drawn in the palette's highlight colour at whatever size it is given.
class BusyAnimation : public QWidget
{
    Q_OBJECT

public:
    static constexpr int side = 240;
    static constexpr int dots = 12;

    explicit BusyAnimation(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {side, side}; }
    int step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer;
    int m_step = 0;
};
