#pragma once

#include <QObject>

class QBoxLayout;
class QScrollBar;
class QTableView;
class QWidget;

// Qt has no frozen columns: a grid shows them in a view of its own beside the scrolled one.
// This keeps the two views' rows level at every scroll position: they scroll together, and
// the frozen rows end where the scrolled ones do, above the scrolled view's horizontal
// scroll bar (a footer as tall as the bar stands under the frozen view), so both views have
// the same height of rows and line their last row up alike at the end.
class FrozenColumns : public QObject
{
    Q_OBJECT

public:
    // `frozen` and `main` share one model; the frozen view gets no scroll bars of its own.
    FrozenColumns(QTableView *frozen, QTableView *main, QWidget *grid);

    // The frozen view over its footer, for the grid's layout beside the main view.
    QBoxLayout *frozenColumn() const { return m_column; }
    QWidget *footer() const { return m_footer; }

    // Follows the main view's horizontal scroll bar.
    void updateFooter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Taken while the main view is whole: the bar's last events come while that view is
    // being destroyed, when it can no longer be asked for them.
    QWidget *m_main;
    QScrollBar *m_bar;
    QBoxLayout *m_column;
    QWidget *m_footer;
};
