/*
 * Presents a page of fleet rows as one table made of two views side by side, both fed by one sort
 * model. A click in either view changes the shared selection, which goes to the controller as
 * added and removed rows; the controller's own selection comes back through
 * applyControllerSelection. Column order and visibility come from the controller through
 * applyColumns, while dragged widths and the sorted column are kept here by column name, so they
 * survive a reorder. View rows follow the sort and must be mapped to source rows before row data
 * is read. Guard flags and blocked signals keep changes made by code from being taken for the
 * operator's.
 */
#include "FleetGrid.h"

#include <algorithm>

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

#include "core/i18n/Translator.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "fleet/DataGridController.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "ui/grid/FrozenColumns.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/grid/SelectionRows.h"
#include "ui/pc_home/CheckHeaderView.h"
#include "ui/pc_home/FleetGridView.h"
#include "ui/pc_home/FleetSortModel.h"

namespace {

constexpr int kSuppressMs = 300;
// Room beside a header's text for the sort arrow.
constexpr int kHeaderExtra = 24;

// The page's tick box: the grid sets its state from the selection, a click only asks for
// select-all or clear.
class SelectAllBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    // With no step here, a click sends clicked but not toggled, so the two connections to
    // onSelectAllClicked do not both run for it, and the shown state waits for updateSelectAll.
    void nextCheckState() override {}
};

} // namespace

FleetGrid::FleetGrid(PcHomeController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_sortModel(new FleetSortModel(this))
    , m_frozen(new FleetGridView(this))
    , m_main(new FleetGridView(this))
    , m_checks(new CheckHeaderView(m_frozen))
    // A child of the grid, not of the view, so assistive technology finds it beside the
    // table; it stands over the check column's header.
    , m_selectAll(new SelectAllBox(this))
{
    setObjectName(QStringLiteral("fleetGrid"));
    m_frozen->setObjectName(QStringLiteral("frozenView"));
    m_main->setObjectName(QStringLiteral("mainView"));
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    TranslationBinding::bind(m_selectAll, [box = m_selectAll] {
        box->setAccessibleName(Translator::instance().inLanguage(QStringLiteral(u"全选"), QStringLiteral("Select all")));
    });

    m_sortModel->setSourceModel(controller->dataSource());
    m_frozen->setModel(m_sortModel);
    m_main->setModel(m_sortModel);
    // setModel() gives each view a selection model of its own, so the sharing has to come after
    // both calls.
    m_main->setSelectionModel(m_frozen->selectionModel());
    m_frozen->setVerticalHeader(m_checks);
    // Both views' rows must line up.
    m_checks->setDefaultSectionSize(m_main->verticalHeader()->defaultSectionSize());
    m_checks->setSelectionModel(m_frozen->selectionModel());
    m_main->verticalHeader()->hide();

    // The flag is read at the time of each question, so raising or dropping it needs no word to
    // the views.
    const auto allowed = [this] { return !m_suppressSelection; };
    m_frozen->setSelectionAllowed(allowed);
    m_main->setSelectionAllowed(allowed);
    m_checks->setSelectionAllowed(allowed);

    m_main->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_main->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_main->setFrameShape(QFrame::NoFrame);

    for (QHeaderView *header : {m_frozen->horizontalHeader(), m_main->horizontalHeader()}) {
        header->setSectionsMovable(true);
        header->setSectionsClickable(true);
        header->setSortIndicatorShown(true);
        // Section -1 means no arrow. This is set before the connections below, so it is not
        // handled as a sort request.
        header->setSortIndicator(-1, Qt::AscendingOrder);
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setMinimumSectionSize(30);
        header->setStretchLastSection(false);
        connect(header, &QHeaderView::sortIndicatorChanged, this,
                [this, header](int section, Qt::SortOrder order) { onSortIndicatorChanged(header, section, order); });
        connect(header, &QHeaderView::sectionMoved, this, [this, header](int logical, int oldVisual, int newVisual) {
            onSectionMoved(header, logical, oldVisual, newVisual);
        });
        connect(header, &QHeaderView::sectionResized, this,
                [this, header](int logical, int, int newSize) { onSectionResized(header, logical, newSize); });
    }

    // setHoveredRow() emits nothing, so these two crossed connections cannot call each other in a
    // loop.
    connect(m_frozen, &FleetGridView::hoveredRowChanged, m_main, &FleetGridView::setHoveredRow);
    connect(m_main, &FleetGridView::hoveredRowChanged, m_frozen, &FleetGridView::setHoveredRow);
    for (FleetGridView *view : {m_frozen, m_main}) {
        connect(view, &FleetGridView::rowRightClicked, this, &FleetGrid::onRightClick);
        connect(view, &FleetGridView::rowDoubleClicked, this, &FleetGrid::onDoubleClick);
    }

    // One connection covers both views and the check column, since they share this selection
    // model.
    connect(m_frozen->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FleetGrid::onSelectionChanged);
    connect(controller->dataGridController(), &DataGridController::selectedRowsChanged, this,
            &FleetGrid::applyControllerSelection);
    // A reset clears the selection model without a selectionChanged signal, so the select-all box
    // has to be recounted here.
    connect(m_sortModel, &QAbstractItemModel::modelReset, this, [this] {
        updateSelectAll();
        scheduleAutoSize();
    });
    connect(m_selectAll, &QCheckBox::clicked, this, &FleetGrid::onSelectAllClicked);
    // Assistive technology toggles the box directly.
    connect(m_selectAll, &QCheckBox::toggled, this, &FleetGrid::onSelectAllClicked);

    m_frozenColumns = new FrozenColumns(m_frozen, m_main, this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(m_frozenColumns->frozenColumn());
    row->addWidget(m_main, 1);

    // Columns go before the selection, because the selected ranges are built from the sort model's
    // column count.
    applyTheme();
    applyColumns();
    applyControllerSelection();
}

void FleetGrid::applyColumns()
{
    if (!m_controller)
        return;
    const QList<GridColumns::Column> columns = m_controller->gridColumns();
    m_sortModel->setColumns(columns);
    // Hiding or showing a section also sends sectionResized; without the flag onSectionResized
    // would store those sizes as widths the operator chose.
    m_adjustingColumns = true;
    // The split goes by position, hidden columns included: with column 1 hidden the frozen view
    // shows 0, 2, 3 and 4, and column 5 still scrolls.
    for (int i = 0; i < columns.size() && i < m_sortModel->columnCount(); ++i) {
        const bool visible = columns.at(i).visible;
        m_frozen->setColumnHidden(i, !(visible && isFrozen(i)));
        m_main->setColumnHidden(i, !(visible && !isFrozen(i)));
    }
    m_adjustingColumns = false;
    // The check column is the first visible frozen one: with 0 and 1 hidden it is 2, and with all
    // five hidden it stays -1.
    int checkColumn = -1;
    for (int i = 0; i < frozenColumns && i < m_sortModel->columnCount() && checkColumn < 0; ++i) {
        if (!m_frozen->isColumnHidden(i))
            checkColumn = i;
    }
    m_sortModel->setCheckColumn(checkColumn, m_frozen->selectionModel());

    // The sorted column follows its key to its new place.
    if (!m_sortKey.isEmpty()) {
        // The sort is remembered by key because the index goes stale when columns move. A key that
        // has left the order ends the sort, which column -1 stands for.
        const int column = static_cast<int>(m_controller->columnOrder().indexOf(m_sortKey));
        if (column < 0) {
            m_sortKey.clear();
            m_sortModel->sort(-1);
        } else {
            m_sortModel->sort(column, m_sortOrder);
        }
    }
    showSortIndicators();
    scheduleAutoSize();
}

void FleetGrid::scheduleAutoSize()
{
    // Further requests before the queued call runs are covered by it, so several changes in a row
    // cost one measuring pass.
    if (m_autoSizeScheduled)
        return;
    m_autoSizeScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so a request made while sizing queues a new pass and is not
            // lost.
            m_autoSizeScheduled = false;
            autoSizeColumns();
        },
        Qt::QueuedConnection);
}

void FleetGrid::applyTheme()
{
    for (FleetGridView *view : {m_frozen, m_main}) {
        // A tint of the theme's highlight over the rows' base, readable with the normal text.
        QPalette palette = view->palette();
        // Both colours are read from the application's palette, not the view's, so calling this
        // again does not tint an already tinted colour. At a share of 0.25, a base channel of 1.0
        // and a highlight channel of 0.2 give 0.75 + 0.05 = 0.8.
        const QColor base = QGuiApplication::palette().color(QPalette::Base);
        const QColor primary = QGuiApplication::palette().color(QPalette::Highlight);
        constexpr double share = 0.25;
        palette.setColor(QPalette::Highlight, QColor::fromRgbF(base.redF() * (1 - share) + primary.redF() * share,
                                                               base.greenF() * (1 - share) + primary.greenF() * share,
                                                               base.blueF() * (1 - share) + primary.blueF() * share));
        palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
        view->setPalette(palette);
    }
}

void FleetGrid::autoSizeColumns()
{
    if (!m_controller)
        return;
    const QList<GridColumns::Column> &columns = m_sortModel->columns();
    // Keeps the widths computed here out of m_userWidths; otherwise the first pass would freeze
    // every column at its current content.
    m_adjustingColumns = true;
    for (int i = 0; i < columns.size() && i < m_sortModel->columnCount(); ++i) {
        FleetGridView *view = isFrozen(i) ? m_frozen : m_main;
        if (view->isColumnHidden(i))
            continue;
        const GridColumns::Column &column = columns.at(i);
        // A dragged width wins over measuring. Otherwise the widest need counts: a minimum of 60,
        // a header text of 50 plus 24 and a content width of 90 give 90.
        int width = m_userWidths.value(column.name, -1);
        if (width < 0) {
            const QFontMetrics bold(m_sortModel->headerData(i, Qt::Horizontal, Qt::FontRole).value<QFont>());
            width = std::max({static_cast<int>(column.minWidth), bold.horizontalAdvance(column.header) + kHeaderExtra,
                              view->contentWidth(i)});
        }
        // Both headers get the width, though only one of them shows the column, so their sections
        // stay equal.
        m_frozen->horizontalHeader()->resizeSection(i, width);
        m_main->horizontalHeader()->resizeSection(i, width);
    }
    m_adjustingColumns = false;
    updateFrozenWidth();
}

// Fixes the frozen view at exactly the width of its check column and visible columns, so it has
// nothing to scroll sideways. A check column of 40 with columns of 100 and 120 gives 260. It has
// to run after each width change.
void FleetGrid::updateFrozenWidth()
{
    int width = m_checks->width();
    for (int i = 0; i < frozenColumns && i < m_sortModel->columnCount(); ++i) {
        if (!m_frozen->isColumnHidden(i))
            width += m_frozen->columnWidth(i);
    }
    m_frozen->setFixedWidth(width + 2 * m_frozen->frameWidth());
    // The constructor creates m_frozenColumns after the headers are connected, hence the test.
    if (m_frozenColumns)
        m_frozenColumns->updateFooter();
}

void FleetGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int headerHeight = m_frozen->horizontalHeader()->height();
    // The box is in no layout and must be placed by hand. The grid's layout has no margins, so the
    // origin is also the corner above the check column.
    m_selectAll->setGeometry(0, 0, CheckHeaderView::columnWidth, headerHeight);
    // Centres the tick, taking the box's height as its width: a column of 48 and a height of 20
    // give a padding of 28 / 2 + 2 = 16.
    m_selectAll->setStyleSheet(QStringLiteral("QCheckBox { padding-left: %1px; }")
                                   .arg((CheckHeaderView::columnWidth - m_selectAll->sizeHint().height()) / 2 + 2));
    m_selectAll->raise();
}

void FleetGrid::onSectionResized(QHeaderView *header, int logical, int newSize)
{
    // resizeSection() sends this signal again at once; the flag makes the nested calls return
    // here.
    if (m_adjustingColumns || logical < 0 || logical >= m_sortModel->columns().size())
        return;
    const GridColumns::Column &column = m_sortModel->columns().at(logical);
    // The header's own minimum is the same for all columns, so each column's minimum is enforced
    // here: a drag to 50 with a minimum of 80 stores 80 and pushes the section back to 80.
    const int width = std::max(newSize, static_cast<int>(column.minWidth));
    m_userWidths.insert(column.name, width);
    m_adjustingColumns = true;
    if (width != newSize)
        header->resizeSection(logical, width);
    QHeaderView *other = header == m_frozen->horizontalHeader() ? m_main->horizontalHeader() : m_frozen->horizontalHeader();
    other->resizeSection(logical, width);
    m_adjustingColumns = false;
    updateFrozenWidth();
}

void FleetGrid::onSectionMoved(QHeaderView *header, int, int oldVisual, int newVisual)
{
    // Put the section back; the controller moves the column in its order and the model.
    const bool blocked = header->blockSignals(true);
    // Undoing the move keeps each section's visual index equal to its column index, which is why
    // the visual positions can go to the controller as column positions. For a drag from 2 to 4
    // this moves 4 back to 2, then the controller gets (2, 4). Signals are blocked so the undo is
    // not handled as another drag.
    header->moveSection(newVisual, oldVisual);
    header->blockSignals(blocked);
    if (m_controller)
        m_controller->reorderGridColumns(oldVisual, newVisual);
}

void FleetGrid::onSortIndicatorChanged(QHeaderView *header, int section, Qt::SortOrder order)
{
    // The header has already moved its arrow when this runs, so a refused column needs the arrow
    // put back to the column really sorted.
    if (section < 0 || section >= m_sortModel->columns().size() || !m_sortModel->columns().at(section).allowSorting) {
        showSortIndicators();
        return;
    }
    Q_UNUSED(header);
    m_sortKey = m_sortModel->columns().at(section).name;
    m_sortOrder = order;
    m_sortModel->sort(section, order);
    showSortIndicators();
}

void FleetGrid::showSortIndicators()
{
    const int column = m_sortKey.isEmpty() ? -1 : static_cast<int>(m_controller->columnOrder().indexOf(m_sortKey));
    for (QHeaderView *header : {m_frozen->horizontalHeader(), m_main->horizontalHeader()}) {
        // Just one header may carry the arrow: for column 3 the frozen header gets 3 and the main
        // one -1, for column 7 the other way round.
        const bool owns = column >= 0 && isFrozen(column) == (header == m_frozen->horizontalHeader());
        // Without the block, setting the arrow would come back as a sort request through
        // onSortIndicatorChanged.
        const bool blocked = header->blockSignals(true);
        header->setSortIndicator(owns ? column : -1, m_sortOrder);
        header->blockSignals(blocked);
    }
}

void FleetGrid::applyControllerSelection()
{
    if (!m_controller)
        return;
    // Rows are matched by id, since a row's position depends on the page and the sort. Selected
    // ids that are not on this page are simply passed over.
    QSet<qint64> ids;
    for (const GridRow &row : m_controller->dataGridController()->selectedRows())
        ids.insert(row.id());
    const QList<GridRow> &rows = m_controller->dataSource()->rows();
    QItemSelection selection;
    const int lastColumn = m_sortModel->columnCount() - 1;
    for (int proxyRow = 0; proxyRow < m_sortModel->rowCount(); ++proxyRow) {
        const int sourceRow = m_sortModel->mapToSource(m_sortModel->index(proxyRow, 0)).row();
        if (sourceRow >= 0 && sourceRow < rows.size() && ids.contains(rows.at(sourceRow).id()))
            selection.select(m_sortModel->index(proxyRow, 0), m_sortModel->index(proxyRow, lastColumn));
    }
    // The flag stops onSelectionChanged from reporting the controller's own selection back to it.
    // ClearAndSelect also drops rows the controller no longer holds, and with no match it empties
    // the selection.
    m_applyingSelection = true;
    m_frozen->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_applyingSelection = false;
    // Needed even after select(), which sends no signal when the selection comes out the same.
    updateSelectAll();
}

void FleetGrid::onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // The box and the ticks must follow changes from either side, so they are updated before the
    // early return.
    updateSelectAll();
    m_sortModel->checksChanged(SelectionRows::of(selected) + SelectionRows::of(deselected));
    if (m_applyingSelection || !m_controller)
        return;
    const QList<GridRow> &rows = m_controller->dataSource()->rows();
    const auto gridRows = [&](const QItemSelection &selection) {
        QList<GridRow> result;
        const QList<int> proxyRows = SelectionRows::of(selection);
        for (int proxyRow : proxyRows) {
            // A row partly still selected (another column of it) has not changed.
            if (m_frozen->selectionModel()->isRowSelected(proxyRow, {}) == (&selection == &deselected))
                continue;
            const int sourceRow = m_sortModel->mapToSource(m_sortModel->index(proxyRow, 0)).row();
            if (sourceRow >= 0 && sourceRow < rows.size())
                result.append(rows.at(sourceRow));
        }
        return result;
    };
    m_controller->handleTableListCheckBox(gridRows(selected), gridRows(deselected));
}

void FleetGrid::updateSelectAll()
{
    const int total = m_sortModel->rowCount();
    const int selected = m_frozen->selectionModel() ? static_cast<int>(m_frozen->selectionModel()->selectedRows().size()) : 0;
    // The box's toggled signal leads to onSelectAllClicked, so an unblocked update would change
    // the selection it is only meant to show.
    const bool blocked = m_selectAll->blockSignals(true);
    m_selectAll->setTristate(selected > 0 && selected < total);
    // The test on total keeps an empty page unticked, where 0 selected of 0 rows would otherwise
    // count as all. With 10 rows, 3 selected give the partial state and 10 the tick.
    m_selectAll->setCheckState(total > 0 && selected == total ? Qt::Checked
                                                              : (selected > 0 ? Qt::PartiallyChecked : Qt::Unchecked));
    m_selectAll->blockSignals(blocked);
}

void FleetGrid::onSelectAllClicked()
{
    const int total = m_sortModel->rowCount();
    if (m_suppressSelection || total == 0) {
        // A direct toggle has already changed the box, so even a refused request must restore its
        // state from the selection.
        updateSelectAll();
        return;
    }
    // A partial selection is completed first; only a full one is cleared. The change reaches the
    // controller through onSelectionChanged, like a click on a row.
    const bool allSelected = m_frozen->selectionModel()->selectedRows().size() == total;
    if (allSelected) {
        m_frozen->selectionModel()->clearSelection();
    } else {
        const QItemSelection all(m_sortModel->index(0, 0), m_sortModel->index(total - 1, m_sortModel->columnCount() - 1));
        m_frozen->selectionModel()->select(all, QItemSelectionModel::Select);
    }
    updateSelectAll();
}

// Refuses selection by the views, the check column and the select-all box for a moment. Code that
// calls the selection model directly, such as applyControllerSelection, is not held back.
void FleetGrid::suppressSelectionBriefly()
{
    m_suppressSelection = true;
    QTimer::singleShot(kSuppressMs, this, [this] { m_suppressSelection = false; });
}

void FleetGrid::onRightClick(int proxyRow, const QPoint &globalPosition)
{
    // The clicked row is a position in the sorted view, so it is mapped before the data source is
    // indexed. The range test drops a row that no longer maps to data.
    const int sourceRow = m_sortModel->mapToSource(m_sortModel->index(proxyRow, 0)).row();
    if (!m_controller || sourceRow < 0 || sourceRow >= m_controller->dataSource()->rows().size())
        return;
    const GridRow &row = m_controller->dataSource()->rows().at(sourceRow);
    logger.i(QStringLiteral(u"右键Id = ") + QString::number(row.id()));
    // The cell as it stands, alarm suffix included; the menu gets the bare address.
    logger.i(QStringLiteral(u"右键ip = ") + LogText::outside(row.text(u"ip")));
    logger.i(QStringLiteral(u"右键cpu = ") + LogText::outside(row.text(u"cpu")));
    logger.i(QStringLiteral(u"右键type = ") + LogText::outside(row.text(u"type")));
    // Raised before the menu is asked for, so the gate is already closed while that call runs.
    suppressSelectionBriefly();
    m_controller->showContextMenu(QPointF(globalPosition), row.id(), GridRow::bareAddress(row.text(u"ip")), row.optionalText(u"cpu"));
}

// The view has already put the row's selection back when this signal arrives; the suppression
// covers what follows the gesture.
void FleetGrid::onDoubleClick(int proxyRow)
{
    const int sourceRow = m_sortModel->mapToSource(m_sortModel->index(proxyRow, 0)).row();
    if (!m_controller || sourceRow < 0 || sourceRow >= m_controller->dataSource()->rows().size())
        return;
    const GridRow &row = m_controller->dataSource()->rows().at(sourceRow);
    logger.i(QStringLiteral(u"双击行 IP = ") + LogText::outside(GridRow::bareAddress(row.text(u"ip"))) + QStringLiteral(" CPU = ")
             + LogText::outside(row.text(u"cpu")) + QStringLiteral(" model = ") + LogText::outside(row.text(u"type")));
    suppressSelectionBriefly();
    m_controller->openMinerByGoogle(GridRow::bareAddress(row.text(u"ip")), row.optionalText(u"cpu"));
}
