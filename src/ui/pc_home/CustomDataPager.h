#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "fleet/PcTableDataSource.h"

class QComboBox;
class QLabel;
class QToolButton;

// The fleet page's pager: a strip of page buttons with "Total: n" on the left, the page
// size on the right. It only reports what the operator chose; the fleet controller loads
// the page into the grid's data source.
//
// Wiring on the fleet page (PcHomeController c):
//   CustomDataPager::Fields f{c->dataSource(), c->calculatePageCount(), c->totalCount(), {500, 1000, 2000},
//       [c](std::optional<int> n) { c->changeRowsPerPage(n); }, [c](int i) { c->onPageNavigationEnd(i); }};
//   auto *pager = new CustomDataPager(f);
// and on every "data_pager" announcement call pager->setFields(f) again with the fresh count
// and total: the chosen page size and the strip's current page survive, unless the fields
// name the page and size shown.
class CustomDataPager : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxNumberedButtons = 5;
    static constexpr int buttonInset = 5;
    static constexpr int endGap = 70;
    static constexpr int maxDropDownWidth = 100;
    static constexpr int initialRowsPerPage = 500;

    struct Fields
    {
        PcTableDataSource *delegate = nullptr; // the grid's rows; the strip never pages them itself
        double pageCount = 1;
        qint64 totalCount = 0;
        QList<int> availableRowsPerPage;
        std::function<void(std::optional<int>)> onRowsPerPageChanged;
        std::function<void(int)> onPageNavigationEnd; // the 0-based page index
        // What the grid shows, when the page knows it: the 0-based page and the page size.
        // The strip and the drop-down then follow it, also after reloads the operator did
        // not ask for here; absent, they keep their own.
        std::optional<int> currentPage;
        std::optional<int> rowsPerPage;
    };

    explicit CustomDataPager(Fields fields, QWidget *parent = nullptr);

    // New fields from the page's rebuild; the page size and the current page are kept unless
    // the fields name them (the page is pulled back when the count shrinks below it).
    void setFields(Fields fields);

    PcTableDataSource *delegate() const { return m_delegate; }
    int rowsPerPage() const { return _rowsPerPage; }
    int currentPage() const { return m_currentPage; }
    int pageCount() const;


private:
    QToolButton *makeButton(const QString &objectName, const QString &text);
    void goTo(int index);
    void refreshStrip();
    void fillDropDown();
    void onDropDownActivated(int row);

    QPointer<PcTableDataSource> m_delegate;
    Fields m_fields;
    int _rowsPerPage = initialRowsPerPage;
    int m_currentPage = 0;

    QToolButton *m_first;
    QToolButton *m_previous;
    QList<QToolButton *> m_numbered;
    QToolButton *m_next;
    QToolButton *m_last;
    QLabel *m_total;
    QComboBox *m_rowsDropDown;
};
