#include "CircularIconButton.h"

#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"

#include <QPainter>

namespace {

constexpr double edgeWidth = 1.5;

} // namespace

CircularIconButton::CircularIconButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize CircularIconButton::sizeHint() const
{
    return {diameter, diameter};
}

void CircularIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A faint dark splash while pressed.
    p.setBrush(isDown() ? QColor(0xD0, 0xD0, 0xD0) : QColor(0xE0, 0xE0, 0xE0));
    p.drawEllipse(rect());
    // The light fill barely stands off a light sheet: an edge in the theme's secondary text
    // colour marks the button in either theme.
    p.setPen(QPen(AppTheme::currentScheme().onSurfaceVariant, edgeWidth));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(rect()).adjusted(edgeWidth / 2, edgeWidth / 2, -edgeWidth / 2, -edgeWidth / 2));
    if (hasFocus()) {
        p.setPen(QPen(QColor(0, 0, 0, 90), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    // The close icon, 24 pixels, in the middle.
    const double inset = (diameter - iconSize) / 2.0;
    AppIcons::paint(p, QRectF(inset, inset, iconSize, iconSize), QStringLiteral("close"), Qt::black);
}
