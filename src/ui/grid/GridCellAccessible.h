#pragma once

#include <QAccessible>
#include <QPointer>

class GridAccessible;
class QModelIndex;
class QTableView;

// One cell of a grid for assistive technology, a place in the table (row and model column)
// that reads what is there: its text, its row's selection, the row's tick on the cell that
// carries it, the widget the cell holds as its one child, a toggle action that ticks or
// unticks the row while rows may be selected, and in a view that presses its cells a press
// that does what a click on the cell does.
class GridCellAccessible : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface
{
public:
    GridCellAccessible(QTableView *view, int row, int column);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QModelIndex index() const;
    GridAccessible *grid() const;
    // The widget the cell holds, or nullptr.
    QWidget *cellWidget() const;

    QPointer<QTableView> m_view;
    int m_row;
    int m_column;
};
