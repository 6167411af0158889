#pragma once

#include "core/model/MachineLogModel.h"
#include "ui/grid/GridView.h"

#include <QItemSelection>
#include <QPointer>
#include <QWidget>

class HomeViewModel;
class LoadMoreBar;
class MachineLogDataSource;

// The table view of the compact home: the home list in eighteen columns, "id" and "ip"
// frozen at the left while the others scroll. Rows are selected only in multi-select mode;
// otherwise a tap opens the record the row shows. Scrolling to the end loads the next page,
// with the load-more bar over the table's foot while it runs; so does a table whose rows
// do not fill its view.
//
// Qt has no frozen columns: two views share the model and the selection.
class TableListWidget : public QWidget
{
    Q_OBJECT

public:
    TableListWidget(bool isMultipleChoice, const QString &searchContent, QWidget *parent = nullptr);

    MachineLogDataSource *dataSource() const { return m_dataSource; }
    GridView *frozenView() const { return m_frozen; }
    GridView *mainView() const { return m_main; }
    LoadMoreBar *loadMoreBar() const { return m_loadMoreBar; }

    // Selection on or off; turned on, the machines ticked in the home view model are selected.
    void setMultipleChoice(bool on);
    // Takes the home list again when the search text differs from the last one.
    void setSearchContent(const QString &searchContent);
    // Shows or hides the columns by the home view model's switches.
    void applyColumns();
    // Reloads the first page and shows it.
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

signals:
    void checkChanged(qint64 id, bool selected);
    void recordTapped(const MachineLogModel &record);

private:
    void applySelectionMode(bool multipleChoice);
    // Selects exactly the rows of the ticked machines, reporting nothing.
    void showTicks();
    void _handleTableListCheckBox(const QItemSelection &selected, const QItemSelection &deselected);
    void onTapped(const QModelIndex &index);
    void onScrolled(int value);
    void loadMoreWhileShort();
    // Shows the load-more bar and loads the next page from the event loop.
    void startLoadingMore();
    void loadMore();
    void autoSizeColumns();
    void updateFrozenWidth();
    void lineUpHeaders();

    QPointer<HomeViewModel> m_home;
    MachineLogDataSource *m_dataSource;
    GridView *m_frozen;
    GridView *m_main;
    LoadMoreBar *m_loadMoreBar;
    QString _searchContent;
    bool m_isMultipleChoice = false;
    bool m_showingTicks = false;
    bool m_loadingMore = false;
};
