#pragma once

#include <QWidget>

#include <functional>

class CircularIconButton;

// The close button of a sheet's top bar: runs `onClosed`, or closes the sheet on top when
// there is none.
class SheetCloseButton : public QWidget
{
    Q_OBJECT

public:
    static constexpr int endSpace = 16;

    explicit SheetCloseButton(std::function<void()> onClosed = {}, QWidget *parent = nullptr);

    CircularIconButton *button() const { return m_button; }

private:
    CircularIconButton *m_button;
    std::function<void()> m_onClosed;
};
