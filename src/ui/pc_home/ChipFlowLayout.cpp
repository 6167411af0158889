/*
 * Computes a wrapping row layout whose height depends on its width. Measuring and placing share
 * arrange(): heightForWidth() runs it without touching the items, and setGeometry() runs it again
 * with the real rectangle and moves them. Because both take the same path, the height promised to
 * the parent matches the rows produced at that width.
 */
#include "ChipFlowLayout.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <algorithm>

ChipFlowLayout::ChipFlowLayout(int spacing, QWidget *parent)
    : ChipFlowLayout(spacing, spacing, parent)
{
}

ChipFlowLayout::ChipFlowLayout(int spacing, int rowSpacing, QWidget *parent)
    : QLayout(parent)
    , m_gap(spacing)
    , m_rowGap(rowSpacing)
{
}

// Deletes the layout items, not the widgets they wrap; those belong to their parent widget.
ChipFlowLayout::~ChipFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ChipFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int ChipFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *ChipFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *ChipFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations ChipFlowLayout::expandingDirections() const
{
    return {};
}

bool ChipFlowLayout::hasHeightForWidth() const
{
    return true;
}

int ChipFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void ChipFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize ChipFlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize ChipFlowLayout::minimumSize() const
{
    // The minimum is the largest single item plus margins, since at worst the items stand one to a
    // row. The height for several rows comes from heightForWidth().
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// Places the items row by row, each centred in its row's height (a chip of Latin text is
// lower than one of Chinese text); returns the height used.
int ChipFlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    // Items wait here with their top-left points until the row is complete, because centring needs
    // the final rowHeight. In a row 32 high, a chip 28 high moves down by 2.
    QList<QPair<QLayoutItem *, QPoint>> row;
    const auto placeRow = [&]() {
        if (apply) {
            for (const auto &[item, at] : std::as_const(row)) {
                const QSize hint = item->sizeHint();
                item->setGeometry(QRect(at + QPoint(0, (rowHeight - hint.height()) / 2), hint));
            }
        }
        row.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // QRect::right() is x + width - 1, hence the + 1, which lets an exact fit stay. With a
        // width of 200, a gap of 8 and chips 90 wide, the second ends at 188 and the third, at 196
        // + 90, wraps. The first test keeps an overwide item at the row's start instead of leaving
        // an empty row before it.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            // Must run before rowHeight is cleared, as placeRow() reads it by reference.
            placeRow();
            x = area.x();
            y += rowHeight + m_rowGap;
            rowHeight = 0;
        }
        row.append({item, QPoint(x, y)});
        x += hint.width() + m_gap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    placeRow();
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}
