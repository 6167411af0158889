/*
 * Accepts a drag whose first URL is a local file and, on a drop, hands its path and name to the
 * owner's callback. Enter, leave and drop all go through setDragging, whose flag decides how
 * strongly paintEvent draws the border.
 */
#include "UpgradeDropZone.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace {

constexpr qreal kLineWidth = 2;
constexpr qreal kDash = 8;
constexpr qreal kGap = 4;
constexpr qreal kRadius = 12;
constexpr qreal kDraggingOpacity = 0.3;

// The first local file among the dragged ones, or an empty text.
QString firstLocalFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    // Only the first URL is looked at: a web link followed by a local file gives an empty text.
    return urls.isEmpty() || !urls.first().isLocalFile() ? QString() : urls.first().toLocalFile();
}

} // namespace

UpgradeDropZone::UpgradeDropZone(Dropped dropped, QWidget *parent)
    : QWidget(parent)
    , m_dropped(std::move(dropped))
{
    setAcceptDrops(true);
}

void UpgradeDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    if (firstLocalFile(event->mimeData()).isEmpty())
        return;
    event->acceptProposedAction();
    setDragging(true);
}

void UpgradeDropZone::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    setDragging(false);
}

void UpgradeDropZone::dropEvent(QDropEvent *event)
{
    // No leave event follows a drop, so the flag is cleared here, before the path is checked;
    // otherwise the border would stay faded.
    setDragging(false);
    const QString path = firstLocalFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    if (m_dropped)
        m_dropped(path, QFileInfo(path).fileName());
}

void UpgradeDropZone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The theme's primary as its palette gives it for marks: the light theme's own is too pale.
    QColor colour = palette().color(QPalette::Link);
    if (m_isDragging)
        colour.setAlphaF(kDraggingOpacity);
    // At a pen width of 2, dashes of 8 and gaps of 4 become 4 and 2.
    QPen pen(colour, kLineWidth);
    // Qt measures dashes in line widths.
    pen.setDashPattern({kDash / kLineWidth, kGap / kLineWidth});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Half of the pen lies outside its path, so an inset of 1 keeps the border within the widget.
    const qreal inset = kLineWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
}

void UpgradeDropZone::setDragging(bool dragging)
{
    // Repaints only when the state really changes.
    if (m_isDragging == dragging)
        return;
    m_isDragging = dragging;
    update();
}
