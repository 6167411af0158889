/*
 * Paints a checkable button as a track with a handle. The checked state, which QAbstractButton
 * keeps, picks the colours and the handle's size and side; the disabled and focused states add
 * fading and an outline.
 */
#include "SettingSwitch.h"

#include "ui/theme/AppTheme.h"

#include <QPainter>

SettingSwitch::SettingSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // A click gives no focus, so clicking does not bring up the dotted outline.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingSwitch::sizeHint() const
{
    // Two spare pixels on each side leave room for the focus outline: 48 x 28 around the 44 x 24
    // track.
    return {trackWidth + 4, trackHeight + 4};
}

void SettingSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = AppTheme::currentScheme();
    // The light primary is too pale to mark "on"; its tertiary is the strong colour there.
    const QColor onTrack = scheme.dark ? scheme.primary : scheme.tertiary;
    const QColor onHandle = scheme.dark ? scheme.onPrimary : scheme.onTertiary;
    const QRectF track((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    const double radius = trackHeight / 2.0;
    QColor trackFill = isChecked() ? onTrack : scheme.surfaceVariant;
    QColor handle = isChecked() ? onHandle : scheme.outline;
    if (!isEnabled()) {
        trackFill.setAlphaF(0.38);
        handle.setAlphaF(0.38);
    }
    p.setPen(isChecked() ? Qt::NoPen : QPen(scheme.outline, 2));
    p.setBrush(trackFill);
    // The 2 px pen is centred on its path, so the 1 px inset keeps the border inside the track.
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    // On gives a 16 px handle, off a 12 px one.
    const double handleSize = isChecked() ? trackHeight - 8 : trackHeight - 12;
    const double centreX = isChecked() ? track.right() - radius : track.left() + radius;
    p.setPen(Qt::NoPen);
    p.setBrush(handle);
    p.drawEllipse(QPointF(centreX, track.center().y()), handleSize / 2.0, handleSize / 2.0);
    if (hasFocus()) {
        p.setPen(QPen(scheme.onSurface, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 2, radius + 2);
    }
}
