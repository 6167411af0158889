/*
 * Draws a toggle button whose icon swaps with the checked state and turns half a turn at each
 * change. A toggle reaches _onChanged(), which starts an animation on the turns property; each
 * step goes through setTurns(), which stores the angle and asks for a repaint.
 */
#include "IconButtonWidget.h"

#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"

#include <QPainter>
#include <QPropertyAnimation>

IconButtonWidget::IconButtonWidget(QString activeIcon, QString inactiveIcon, QWidget *parent)
    : QAbstractButton(parent)
    , m_activeIcon(std::move(activeIcon))
    , m_inactiveIcon(std::move(inactiveIcon))
    , m_manualAnimation(new QPropertyAnimation(this, "turns", this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setCheckable(true);
    m_manualAnimation->setDuration(rotationMs);
    connect(this, &QAbstractButton::toggled, this, &IconButtonWidget::_onChanged);
}

void IconButtonWidget::setTurns(double turns)
{
    m_turns = turns;
    update();
}

double IconButtonWidget::targetTurns() const
{
    return m_manualAnimation->state() == QAbstractAnimation::Running ? m_manualAnimation->endValue().toDouble()
                                                                      : m_turns;
}

void IconButtonWidget::_onChanged(bool active)
{
    // The end must be read before stop(), because targetTurns() trusts the end value only while
    // the animation runs. A second press at 0.2 on the way to 0.5 sees 0.5 and so heads back to 0,
    // starting from 0.2 without a jump.
    const double to = targetTurns() == 0.5 ? 0.0 : 0.5;
    m_manualAnimation->stop();
    m_manualAnimation->setStartValue(m_turns);
    m_manualAnimation->setEndValue(to);
    m_manualAnimation->start();
    update();
    emit changed(active);
}

QSize IconButtonWidget::sizeHint() const
{
    return {iconSize + 16, iconSize + 16};
}

void IconButtonWidget::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = AppTheme::currentScheme();
    const QColor colour = scheme.onSecondaryContainer.isValid() ? scheme.onSecondaryContainer : scheme.onSecondary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the centre makes the icon spin about its own middle; 0.25 turns is 90
    // degrees.
    painter.translate(rect().center());
    painter.rotate(m_turns * 360.0);
    const QRectF box(-iconSize / 2.0, -iconSize / 2.0, iconSize, iconSize);
    AppIcons::paint(painter, box, shownIcon(), colour);
}
