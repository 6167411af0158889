/*
 * Slides a child in or out by animating this widget's maximum height or width between 0 and the
 * extent the child asks for. setShown() starts from the present extent, and the finished handler
 * then hides the widget or lifts the limit.
 */
#include "TranslateAnimationWidget.h"

#include <QBoxLayout>
#include <QPropertyAnimation>

TranslateAnimationWidget::TranslateAnimationWidget(QWidget *child, Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_orientation(orientation)
    , m_animation(new QPropertyAnimation(this, orientation == Qt::Vertical ? "maximumHeight" : "maximumWidth", this))
{
    auto *layout = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child, 0, orientation == Qt::Vertical ? Qt::AlignTop : Qt::AlignLeft);
    m_animation->setDuration(durationMs);
    // stop() before the end does not emit finished, so a reversed animation cannot run this early.
    // Lifting the limit after growing lets the child become larger later.
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        if (!m_shown)
            hide();
        else
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    });
}

int TranslateAnimationWidget::fullExtent() const
{
    const QSize hint = m_child->sizeHint();
    if (m_orientation == Qt::Horizontal)
        return hint.width();
    // A wrapping child's height depends on the width, which may still be 0 before the first
    // layout; then the size hint has to do.
    return m_child->hasHeightForWidth() && width() > 0 ? m_child->heightForWidth(width()) : hint.height();
}

void TranslateAnimationWidget::setShown(bool shown, bool animate)
{
    const bool visibleNow = !isHidden();
    // A call that repeats the present state is dropped, but not while an animation runs or when
    // someone else has shown or hidden the widget.
    if (shown == m_shown && m_animation->state() != QAbstractAnimation::Running && visibleNow == shown)
        return;
    m_shown = shown;
    m_animation->stop();
    const bool vertical = m_orientation == Qt::Vertical;
    // A reversal continues from where the widget stands: shown again at 30 of 80 pixels, it grows
    // from 30 to 80 instead of jumping to 0 first.
    const int current = !visibleNow ? 0 : (vertical ? height() : width());
    if (!animate) {
        setVisible(shown);
        // A stopped animation may have left a partial limit, which would keep the widget cut
        // short.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    // The limit is set before show(), so the widget does not flash up at full size.
    if (shown) {
        if (vertical)
            setMaximumHeight(current);
        else
            setMaximumWidth(current);
        show();
    }
    m_animation->setStartValue(current);
    m_animation->setEndValue(shown ? fullExtent() : 0);
    m_animation->start();
}
