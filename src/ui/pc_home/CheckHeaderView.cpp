/*
 * Draws a tick box in each row's header section from the selection model and turns a left press on
 * a section into a toggle of that row. No ticked state is stored here: painting asks the selection
 * model, a press changes it, and its selectionChanged signal repaints the viewport, so ticks also
 * follow selections made elsewhere. An optional callback can refuse a press before the selection
 * is touched.
 */
#include "CheckHeaderView.h"

#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

CheckHeaderView::CheckHeaderView(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
    // The column is fixed at columnWidth both as the widget's width and in sizeHint(), so the two
    // must stay in step.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    setFixedWidth(columnWidth);
}

void CheckHeaderView::setSelectionModel(QItemSelectionModel *selectionModel)
{
    QHeaderView::setSelectionModel(selectionModel);
    if (selectionModel)
        connect(selectionModel, &QItemSelectionModel::selectionChanged, viewport(), qOverload<>(&QWidget::update));
}

QSize CheckHeaderView::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    hint.setWidth(columnWidth);
    return hint;
}

void CheckHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, palette().base());
    painter->setPen(palette().color(QPalette::Mid));
    // Just the bottom and right edges are drawn; the neighbouring section supplies the other
    // sides, so grid lines don't double.
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->restore();

    QStyleOptionButton option;
    option.initFrom(this);
    const QSize box(style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this),
                    style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this));
    // Centres the box in the section: at a width of 50 the centre is x = 24, so a box 16 wide
    // starts at 16.
    option.rect = QRect(rect.center() - QPoint(box.width() / 2, box.height() / 2), box);
    const bool checked = selectionModel() && selectionModel()->isRowSelected(logicalIndex, {});
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, this);
}

void CheckHeaderView::mousePressEvent(QMouseEvent *event)
{
    // logicalIndexAt() gives -1 below the last row, which the next check turns away.
    const int row = logicalIndexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || row < 0 || !selectionModel() || !model())
        return;
    if (m_selectionAllowed && !m_selectionAllowed())
        return;
    // The range runs from the first to the last column because isRowSelected() in paintSection()
    // ticks the box for a fully selected row, not for a single selected cell.
    const QItemSelection selection(model()->index(row, 0), model()->index(row, model()->columnCount() - 1));
    selectionModel()->select(selection, QItemSelectionModel::Toggle);
}

// The rows' own check boxes only: no section dragging or resizing here.
void CheckHeaderView::mouseReleaseEvent(QMouseEvent *) {}
void CheckHeaderView::mouseMoveEvent(QMouseEvent *) {}
void CheckHeaderView::mouseDoubleClickEvent(QMouseEvent *) {}
