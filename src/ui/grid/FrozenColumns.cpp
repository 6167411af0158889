#include "FrozenColumns.h"

#include <QEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

FrozenColumns::FrozenColumns(QTableView *frozen, QTableView *main, QWidget *grid)
    : QObject(grid)
    , m_main(main)
    , m_column(new QVBoxLayout)
    , m_footer(new QWidget(grid))
{
    frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(frozen->verticalScrollBar(), &QScrollBar::valueChanged, main->verticalScrollBar(), &QScrollBar::setValue);
    connect(main->verticalScrollBar(), &QScrollBar::valueChanged, frozen->verticalScrollBar(), &QScrollBar::setValue);

    m_footer->setObjectName(QStringLiteral("frozenFooter"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(frozen, 1);
    m_column->addWidget(m_footer);
    main->horizontalScrollBar()->installEventFilter(this);
    updateFooter();
}

bool FrozenColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_main->horizontalScrollBar()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateFooter();
    return QObject::eventFilter(watched, event);
}

void FrozenColumns::updateFooter()
{
    const QScrollBar *bar = m_main->horizontalScrollBar();
    // Before the first layout the bar has no height of its own yet.
    const int height = bar->isVisibleTo(m_main) ? (bar->height() > 1 ? bar->height() : bar->sizeHint().height()) : 0;
    m_footer->setFixedHeight(height);
}
