#pragma once

#include <QWidget>

// A row of a compact list that reacts to a tap anywhere on it.
class TapRow : public QWidget
{
    Q_OBJECT

public:
    explicit TapRow(QWidget *parent = nullptr);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
