#pragma once

#include <QWidget>

// A row of a compact list that reacts to a tap anywhere on it. Assistive technology sees
// a button named by the row's texts (or its accessible name) whose press is the tap.
class TapRow : public QWidget
{
    Q_OBJECT

public:
    explicit TapRow(QWidget *parent = nullptr);

    // What a tap does, for the press of assistive technology.
    void tap();

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
