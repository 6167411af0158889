#pragma once

#include <QWidget>

class FleetSelectionBar;

// The room the selection bar takes on the fleet page, kept at the bar's open height
// whether the bar is shown or not: the bar grows into it, so the first tick never moves
// the rows under the pointer.
class FleetSelectionSlot : public QWidget
{
    Q_OBJECT

public:
    explicit FleetSelectionSlot(FleetSelectionBar *bar, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void reserve();

    FleetSelectionBar *m_bar;
};
