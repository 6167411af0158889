/*
 * Draws one rail entry by hand: a pill with an icon centred in it and the label below. sizeHint()
 * and paintEvent() use the same constants, so the room asked for and the places drawn agree. The
 * checked state decides whether the pill is filled and picks the icon, its colour and the label's
 * weight.
 */
#include "RailDestinationButton.h"

#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"

#include <QPainter>

namespace {
constexpr int glyphSize = 24;
constexpr int pillWidth = 56;
constexpr int pillHeight = 32;
constexpr int labelGap = 4;
constexpr int bottomGap = 10; // under the label
constexpr int topGap = 4;
} // namespace

RailDestinationButton::RailDestinationButton(QString icon, QString selectedIcon, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(std::move(icon))
    , m_selectedIcon(std::move(selectedIcon))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, while a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

QSize RailDestinationButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The wider of pill and label, plus 8 pixels on each side: a 70-pixel label asks for 86, a
    // 20-pixel one for 72.
    const int width = std::max(pillWidth, metrics.horizontalAdvance(text())) + 16;
    return {width, topGap + pillHeight + labelGap + metrics.height() + bottomGap};
}

void RailDestinationButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = AppTheme::currentScheme();
    const QRectF pill((width() - pillWidth) / 2.0, topGap, pillWidth, pillHeight);
    if (isChecked()) {
        // The selection indicator, as Material's navigation rail draws it.
        p.setPen(Qt::NoPen);
        p.setBrush(scheme.secondaryContainer);
        p.drawRoundedRect(pill, pillHeight / 2.0, pillHeight / 2.0);
    }
    const QColor ink = isChecked() ? scheme.onSecondaryContainer : scheme.onSurfaceVariant;
    // At a width of 72 the pill starts at x = 8 with its centre at (36, 20), so the icon's corner
    // is (24, 8).
    const QRectF iconBox(pill.center().x() - glyphSize / 2.0, pill.center().y() - glyphSize / 2.0, glyphSize, glyphSize);
    AppIcons::paint(p, iconBox, isChecked() ? m_selectedIcon : m_icon, ink);

    QFont f = font();
    f.setWeight(isChecked() ? QFont::DemiBold : QFont::Medium);
    p.setFont(f);
    p.setPen(scheme.onSurface);
    const QFontMetrics metrics(f);
    p.drawText(QRectF(0, pill.bottom() + labelGap, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, text());
}
