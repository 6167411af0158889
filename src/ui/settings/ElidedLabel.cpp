/*
 * Cuts the text to the current width at each repaint, so a resize needs no stored short form.
 */
#include "ElidedLabel.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(false);
    setMinimumWidth(0);
    // Ignored lets a layout make the label narrower than its text, which is when the ellipsis
    // appears.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect box = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
    style()->drawItemText(&painter, box, static_cast<int>(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
