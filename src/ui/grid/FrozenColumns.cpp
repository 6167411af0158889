/*
 * Couples two table views so that they scroll vertically as one, and stacks the frozen one over a
 * spacer footer. The constructor makes the connections and sets a first footer height. After that,
 * events of the main view's horizontal bar, seen through the event filter, drive updateFooter().
 */
#include "FrozenColumns.h"

#include <QEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

FrozenColumns::FrozenColumns(QTableView *frozen, QTableView *main, QWidget *grid)
    : QObject(grid)
    , m_main(main)
    , m_bar(main->horizontalScrollBar())
    , m_column(new QVBoxLayout)
    , m_footer(new QWidget(grid))
{
    frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The two connections do not chase each other: setValue() emits nothing when the value is
    // unchanged, so the echo ends there.
    connect(frozen->verticalScrollBar(), &QScrollBar::valueChanged, main->verticalScrollBar(), &QScrollBar::setValue);
    connect(main->verticalScrollBar(), &QScrollBar::valueChanged, frozen->verticalScrollBar(), &QScrollBar::setValue);

    m_footer->setObjectName(QStringLiteral("frozenFooter"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(frozen, 1);
    m_column->addWidget(m_footer);
    m_bar->installEventFilter(this);
    updateFooter();
}

bool FrozenColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateFooter();
    return QObject::eventFilter(watched, event);
}

// isVisibleTo() asks whether the bar would show if the main view did, so the answer holds before
// the window is shown. A hidden bar gives a footer of 0.
void FrozenColumns::updateFooter()
{
    // Before the first layout the bar has no height of its own yet.
    const int height = m_bar->isVisibleTo(m_main) ? (m_bar->height() > 1 ? m_bar->height() : m_bar->sizeHint().height()) : 0;
    m_footer->setFixedHeight(height);
}
