#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a round handle, in the theme's colours. Checkable;
// `toggled` reports each change, by click, key or assistive technology.
class SettingSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int trackWidth = 44;
    static constexpr int trackHeight = 24;

    explicit SettingSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
