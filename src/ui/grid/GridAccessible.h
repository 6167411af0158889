#pragma once

#include <QAccessibleWidget>
#include <QHash>

class GridView;
class QTableView;

// What assistive technology sees of a grid view (GridView) or of a table with widgets in its
// cells (CellWidgetTable): a table of the columns that view shows, in their on-screen order
// (the columns a frozen or scrolled twin shows, or a chooser hides, are not there), each cell
// with its text, the row's selection and the widget the cell holds; a row's tick is a check
// state of its first cell, toggled by the cell's action.
//
// A cell stands for a place in the table, a row and a model column, and reads what is there
// when asked: a change of data, a new page or a new order leaves the cells an assistive
// technology holds in place, and only cells whose place is gone are let go. (Cells that
// followed the model's indexes would all have to be made again at every change, thousands
// for a page of the fleet, each with an index the model keeps up to date.)
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit GridAccessible(QTableView *view);

    // Installs the factory (once) that gives grid views and cell widget tables this interface.
    static void installFactory();

    QAccessible::Role role() const override { return QAccessible::Table; }
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int columnCount() const override;
    int rowCount() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    QTableView *view() const;
    // The grid view, or nullptr for a cell widget table.
    GridView *gridView() const;
    // Whether the view takes input now: enabled (nothing modal above it) and shown.
    bool takesInput() const;
    // Whether rows may be selected now.
    bool selectionAllowed() const;
    // Model columns in on-screen order, hidden ones left out.
    QList<int> shownColumns() const;

private:
    static QAccessibleInterface *factory(const QString &className, QObject *object);
    // Lets go of the cells whose row or column the model no longer has.
    void forgetCellsPastTheEnd() const;

    // Cells by row and model column.
    mutable QHash<quint64, QAccessible::Id> m_cells;
};
