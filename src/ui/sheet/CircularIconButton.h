#pragma once

#include <QAbstractButton>

// A round 40 × 40 button with a light grey fill and a black close glyph.
class CircularIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int diameter = 40;
    static constexpr int iconSize = 24;

    explicit CircularIconButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
