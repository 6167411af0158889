#pragma once

#include <QHash>
#include <QItemSelection>
#include <QPointer>
#include <QWidget>

#include <optional>

class CheckHeaderView;
class FleetGridView;
class FleetSortModel;
class FrozenColumns;
class PcHomeController;
class QCheckBox;
class QHeaderView;

// The fleet grid: the page of the data source with a check-box column, five frozen
// columns that stay while the others scroll, sorting by a header click, resizing and
// dragging of headers, and the selection the controller keeps across pages.
//
// Qt has no frozen columns: two views share the model and the selection; the left one
// shows the frozen columns and the check boxes, the right one the rest. A dropped header
// is put back at once and the controller moves the column in its order.
class FleetGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int frozenColumns = 5;

    explicit FleetGrid(PcHomeController *controller, QWidget *parent = nullptr);

    // Rebuilds headers, visibility and widths from the controller's columns.
    void applyColumns();
    // The selection's colours from the theme in force.
    void applyTheme();

    FleetGridView *frozenView() const { return m_frozen; }
    FleetGridView *mainView() const { return m_main; }
    FleetSortModel *sortModel() const { return m_sortModel; }
    QCheckBox *selectAllBox() const { return m_selectAll; }

    // Sets `suppressSelection` for the gesture's 300 ms.
    void suppressSelectionBriefly();
    bool selectionSuppressed() const { return m_suppressSelection; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyControllerSelection();
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void onSortIndicatorChanged(QHeaderView *header, int section, Qt::SortOrder order);
    void showSortIndicators();
    void onSectionMoved(QHeaderView *header, int logical, int oldVisual, int newVisual);
    void onSectionResized(QHeaderView *header, int logical, int newSize);
    // Sizes the columns once the changes of this turn of the event loop are in: a reload
    // resets the rows and then applies the columns, and both ask for it.
    void scheduleAutoSize();
    void autoSizeColumns();
    void updateFrozenWidth();
    void updateSelectAll();
    void onSelectAllClicked();
    void onRightClick(int row, const QPoint &globalPosition);
    void onDoubleClick(int row);
    bool isFrozen(int column) const { return column < frozenColumns; }

    QPointer<PcHomeController> m_controller;
    FleetSortModel *m_sortModel;
    FleetGridView *m_frozen;
    FleetGridView *m_main;
    CheckHeaderView *m_checks;
    FrozenColumns *m_frozenColumns = nullptr;
    QCheckBox *m_selectAll;
    bool m_applyingSelection = false;
    bool m_adjustingColumns = false;
    bool m_autoSizeScheduled = false;
    bool m_suppressSelection = false;
    QString m_sortKey; // empty while unsorted
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QHash<QString, int> m_userWidths; // widths the operator dragged, by key
};
