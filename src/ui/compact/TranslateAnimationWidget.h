#pragma once

#include <QWidget>

class QPropertyAnimation;

// Holds one child and grows it in or shrinks it away along one direction over 200 ms.
class TranslateAnimationWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int durationMs = 200;

    TranslateAnimationWidget(QWidget *child, Qt::Orientation orientation, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool isShown() const { return m_shown; }
    // Animates towards shown or hidden; `animate` false jumps there.
    void setShown(bool shown, bool animate = true);

private:
    int fullExtent() const;

    QWidget *m_child;
    Qt::Orientation m_orientation;
    QPropertyAnimation *m_animation;
    bool m_shown = true;
};
