/*
 * Shows one table as two views side by side, a frozen one for the first columns and a scrolling
 * one for the rest, over one data source and one selection model. Rows arrive in pages: reaching
 * the bottom, or having room left below the rows, starts a load, and each reset or insertion sizes
 * the columns, restores the ticks and checks for room again. In multiple choice, selection changes
 * go out as checkChanged; otherwise a tap goes out as recordTapped. The ticks themselves are kept
 * by HomeViewModel, and the selection only mirrors them.
 */
#include "TableListWidget.h"

#include "compact/CompactColumns.h"
#include "compact/HomeViewModel.h"
#include "compact/MachineLogDataSource.h"
#include "core/log/Logger.h"
#include "core/service/ServiceRegistry.h"
#include "ui/compact/LoadMoreBar.h"
#include "ui/grid/FrozenColumns.h"
#include "ui/grid/SelectionRows.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace {

GridView *makeView(QWidget *parent, const QString &name)
{
    auto *view = new GridView(parent);
    view->setObjectName(name);
    // Assistive technology presses a cell as a tap does.
    view->setPressesCells(true);
    view->setShowGrid(false);
    // With sorting off, a click on a header does not reorder the rows, which keep the order of the
    // data source.
    view->setSortingEnabled(false);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->setFrameShape(QFrame::NoFrame);
    view->horizontalHeader()->setSectionsMovable(false);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Lines between the rows and under the header only: drawn by the application's style
    // sheet, which follows the theme.
    return view;
}

} // namespace

TableListWidget::TableListWidget(bool isMultipleChoice, const QString &searchContent, QWidget *parent)
    : QWidget(parent)
    , m_home(ServiceRegistry::instance().find<HomeViewModel>())
    , m_dataSource(new MachineLogDataSource(this))
    , m_frozen(makeView(this, QStringLiteral("compactFrozenView")))
    , m_main(makeView(this, QStringLiteral("compactMainView")))
    , m_loadMoreBar(new LoadMoreBar(this))
    , _searchContent(searchContent)
{
    setObjectName(QStringLiteral("tableListWidget"));
    m_frozen->setModel(m_dataSource);
    m_main->setModel(m_dataSource);
    // Has to follow both setModel() calls, because setModel() gives a view a new selection model.
    // Sharing one makes a row selected in either view light up across both, and one connection
    // below is enough to hear of it.
    m_main->setSelectionModel(m_frozen->selectionModel());
    m_main->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout((new FrozenColumns(m_frozen, m_main, this))->frozenColumn());
    row->addWidget(m_main, 1);
    // The bar is in no layout: it lies over the bottom of the table and is placed by hand, so
    // showing it does not move the rows.
    m_loadMoreBar->hide();

    connect(m_main->verticalScrollBar(), &QScrollBar::valueChanged, this, &TableListWidget::onScrolled);
    connect(m_frozen->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TableListWidget::_handleTableListCheckBox);
    for (QTableView *view : {m_frozen, m_main}) {
        connect(view, &QTableView::clicked, this, &TableListWidget::onTapped);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The log counts rows from 1; below the last row rowAt() gives -1, which is logged as 0.
        connect(view, &QTableView::customContextMenuRequested, this, [view](const QPoint &position) {
            logger.i(QStringLiteral(u"表格 长按 索引 ") + QString::number(view->rowAt(position.y()) + 1));
        });
    }
    // A reload resets the rows and, with them, the grid's selection without a word: the
    // machines still ticked are selected again.
    const auto rowsChanged = [this] {
        autoSizeColumns();
        showTicks();
        // Deferred because the signal can come from inside loadMore(), while m_loadingMore is
        // still true and a direct call would be dropped. By the next turn the flag is cleared and
        // the new rows can be measured.
        QTimer::singleShot(0, this, &TableListWidget::loadMoreWhileShort);
    };
    connect(m_dataSource, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(m_dataSource, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(m_dataSource, &QAbstractItemModel::headerDataChanged, this, &TableListWidget::lineUpHeaders);

    // The mode comes before the ticks, since showTicks() reads m_isMultipleChoice and selects
    // nothing while it is false.
    applySelectionMode(isMultipleChoice);
    showTicks();
    applyColumns();
    logger.i(QStringLiteral(u"TableListWidget 初始化完成 数据量 ") + QString::number(m_dataSource->rowCount())
             + QStringLiteral(u" 当前 _searchContent = ") + _searchContent);
}

void TableListWidget::setMultipleChoice(bool on)
{
    if (on == m_isMultipleChoice)
        return;
    applySelectionMode(on);
    // Turning the mode off clears the highlight but leaves the ids in HomeViewModel, so those
    // still there are shown again when it is turned back on.
    showTicks();
}

// Both views need the mode, since either can change the shared selection. It is applied without
// comparing, so the constructor sets it even when it equals the member's initial value.
void TableListWidget::applySelectionMode(bool multipleChoice)
{
    m_isMultipleChoice = multipleChoice;
    const auto mode = multipleChoice ? QAbstractItemView::MultiSelection : QAbstractItemView::NoSelection;
    m_frozen->setSelectionMode(mode);
    m_main->setSelectionMode(mode);
}

// Makes the selection match the ticked ids among the loaded rows. Outside multiple choice, or
// without HomeViewModel, the selection is emptied.
void TableListWidget::showTicks()
{
    QItemSelection ticked;
    if (m_isMultipleChoice && m_home) {
        const QList<qint64> &ids = m_home->selectedIds();
        for (int row = 0; row < m_dataSource->rowCount(); ++row) {
            const std::optional<MachineLogModel> record = m_dataSource->record(row);
            // The range runs from the first column to the last, so the whole row is selected in
            // both views. Records without an id cannot be ticked.
            if (record && record->id && ids.contains(*record->id))
                ticked.select(m_dataSource->index(row, 0), m_dataSource->index(row, m_dataSource->columnCount() - 1));
        }
    }
    // select() emits selectionChanged before it returns. The flag makes the handler ignore it;
    // otherwise restoring ticks would go out as checkChanged, as if the user had tapped. The old
    // value comes back when the function ends.
    const QScopedValueRollback applying(m_showingTicks, true);
    m_frozen->selectionModel()->select(ticked, QItemSelectionModel::ClearAndSelect);
}

void TableListWidget::setSearchContent(const QString &searchContent)
{
    if (searchContent == _searchContent)
        return;
    m_dataSource->updateDataSource();
    _searchContent = searchContent;
}

// Each column is visible in at most one view. With a frozenCount of 2, columns 0 and 1 show in the
// frozen view whatever isColumnShown() says, and column 2 onwards in the main view if switched on.
// Positions in CompactColumns::all() have to match the model's columns.
void TableListWidget::applyColumns()
{
    const QList<CompactColumns::Column> &columns = CompactColumns::all();
    for (int column = 0; column < columns.size(); ++column) {
        const bool shown = !m_home || m_home->isColumnShown(columns.at(column).key);
        const bool frozen = column < CompactColumns::frozenCount;
        m_frozen->setColumnHidden(column, !frozen);
        m_main->setColumnHidden(column, frozen || !shown);
    }
    // Widths come after visibility, because a header gives a size hint of 0 for a hidden section.
    autoSizeColumns();
}

void TableListWidget::refresh()
{
    m_dataSource->handleRefresh();
}

void TableListWidget::autoSizeColumns()
{
    const QList<CompactColumns::Column> &columns = CompactColumns::all();
    for (int column = 0; column < columns.size(); ++column) {
        GridView *view = column < CompactColumns::frozenCount ? m_frozen : m_main;
        const int content = qMax(view->contentWidth(column), view->horizontalHeader()->sectionSizeHint(column));
        // The widest need wins: content of 64 under a header of 80 with a minimum of 72 gives 80.
        view->setColumnWidth(column, qMax(content, columns.at(column).minimumWidth));
    }
    updateFrozenWidth();
    lineUpHeaders();
}

void TableListWidget::lineUpHeaders()
{
    // Each header is as tall as its own titles need (Chinese glyphs need more than the frozen
    // "ID" and "IP"), which would set the frozen rows lower than the scrolled ones.
    QHeaderView *frozen = m_frozen->horizontalHeader();
    QHeaderView *main = m_main->horizontalHeader();
    // Hints of 24 and 30 make both headers at least 30 high. The hint comes from the sections and
    // not from this minimum, so repeated calls do not let the height grow.
    const int height = qMax(frozen->sizeHint().height(), main->sizeHint().height());
    frozen->setMinimumHeight(height);
    main->setMinimumHeight(height);
}

void TableListWidget::updateFrozenWidth()
{
    int width = 0;
    for (int column = 0; column < CompactColumns::frozenCount; ++column)
        width += m_frozen->columnWidth(column);
    // Widths of 60 and 130 with no frame give 190. The view is fixed to its columns, so it has to
    // be called again after each change of their widths.
    m_frozen->setFixedWidth(width + 2 * m_frozen->frameWidth());
}

void TableListWidget::_handleTableListCheckBox(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (m_showingTicks)
        return;
    // Every row of a change, in the table's order: selecting all at once ticks them all.
    const auto report = [this](const QItemSelection &selection, bool ticked) {
        // Rows newly selected are reported before those deselected, and a record without an id is
        // passed over.
        for (const int row : SelectionRows::of(selection)) {
            const std::optional<MachineLogModel> record = m_dataSource->record(row);
            if (record && record->id)
                emit checkChanged(*record->id, ticked);
        }
    };
    report(selected, true);
    report(deselected, false);
}

void TableListWidget::onTapped(const QModelIndex &index)
{
    // In multiple choice a tap only changes the selection, which is reported from there.
    if (m_isMultipleChoice || !index.isValid())
        return;
    if (const std::optional<MachineLogModel> record = m_dataSource->record(index.row()))
        emit recordTapped(*record);
}

void TableListWidget::onScrolled(int value)
{
    QScrollBar *bar = m_main->verticalScrollBar();
    // A maximum of 0 means that all rows fit, which loadMoreWhileShort() handles. With a maximum
    // of 40, a value of 39 does nothing and 40 starts a load.
    if (bar->maximum() == 0 || value != bar->maximum())
        return;
    startLoadingMore();
}

void TableListWidget::loadMoreWhileShort()
{
    // A table shorter than its view stands at its end, where no scroll can take it: it loads
    // on while its last page came full and the rows leave room below them.
    const int rows = m_dataSource->rowCount();
    // With a page size of 20, 40 rows may have more behind them, while 43 end in a partial page
    // and stop. Zero has its own test because it also divides evenly. Rows exactly as high as the
    // viewport still load, as there is nothing to scroll.
    if (rows == 0 || rows % HomeViewModel::pageSize != 0
        || m_main->verticalHeader()->length() > m_main->viewport()->height())
        return;
    startLoadingMore();
}

void TableListWidget::startLoadingMore()
{
    // Scrolling, resizing and new rows can all ask during one load; only the first request counts
    // until loadMore() clears the flag.
    if (m_loadingMore)
        return;
    m_loadingMore = true;
    // The page is read on this thread: the bar is drawn first and the load runs from the
    // event loop, so the bar stands for as long as the load runs.
    m_loadMoreBar->setGeometry(0, height() - LoadMoreBar::barHeight, width(), LoadMoreBar::barHeight);
    m_loadMoreBar->show();
    m_loadMoreBar->raise();
    // repaint() draws at once, whereas update() would wait for the event loop.
    m_loadMoreBar->repaint();
    QTimer::singleShot(0, this, &TableListWidget::loadMore);
}

void TableListWidget::loadMore()
{
    m_dataSource->handleLoadMoreRows();
    m_loadMoreBar->hide();
    m_loadingMore = false;
}

void TableListWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_loadMoreBar->setGeometry(0, height() - LoadMoreBar::barHeight, width(), LoadMoreBar::barHeight);
    // A taller table can leave room for more rows. The check waits a turn so that the views have
    // taken their new size.
    QTimer::singleShot(0, this, &TableListWidget::loadMoreWhileShort);
}
