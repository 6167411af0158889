#pragma once

#include "core/model/MachineLogModel.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class MachineLogDao;

// State of the compact home page and of the compact report: the home list of the current
// farm loaded page by page, the view switches, the ticked machines and the hash-rate data.
// Views rebuild on updated(ids) and on flagsChanged().
class HomeViewModel : public QObject
{
    Q_OBJECT

public:
    static const QString machineListId;      // "MachineList": the card list
    static const QString checkMachineListId; // "checkMachineList": the cards' checkboxes
    static const QString chartId;            // "chart"
    static const QString reportId;           // "report"
    static constexpr int pageSize = 20;

    // What an action button shows: nothing is sent to any miner.
    struct ActionDialog
    {
        QString title;   // translation key
        QString message; // "当前已经选择的Card : [3, 7]"
    };

    explicit HomeViewModel(QObject *parent = nullptr);

    void onInit();
    // Opens the store and reloads the first page and the report data.
    void doInit();
    // One page of the current farm: the next one with loadMore, else the first (the list is
    // then replaced). The page's records; an empty list on a failure.
    QList<MachineLogModel> loadData(bool loadMore = false, const QString &searchContent = {});

    void selectedMachineCard(qint64 id, std::optional<bool> ticked);
    void showOrHideColumn(const QString &filterKey, bool shown);
    bool isColumnShown(const QString &columnKey) const;

    void getAllPower();
    void getRanges();
    // Minus infinity, the values at n/4, n/2 and 3n/4 (rounded down), plus infinity.
    static QList<double> calculateRanges(const QList<double> &ascending);

    // The four toggles of the app bar, each with its new state.
    void switchView(bool table);
    void multipleChoice(bool on);
    void searchAction(bool open);
    void filterAction(bool open);
    // The search bar's button: searches the trimmed text.
    void search(const QString &text);
    // The filter bar reports a chip.
    void filterChanged(const QString &filterKey, bool selected);
    // The card's context menu: logged only.
    void cardMenuChosen(const QString &key, const MachineLogModel &record) const;
    void cardTapped(const MachineLogModel &record) const;
    ActionDialog actionPressed(const QString &key) const;

    bool isTableView() const { return m_isTableView; }
    bool isMultipleChoice() const { return m_isMultipleChoice; }
    bool isShowSearchBar() const { return m_isShowSearchBar; }
    bool isShowFilterBar() const { return m_isShowFilterBar; }
    const QList<MachineLogModel> &machineList() const { return m_machineList; }
    const QList<qint64> &selectedIds() const { return m_selectedIds; }
    const QString &searchContent() const { return m_searchContent; }
    int pageIndex() const { return m_pageIndex; }
    const QList<double> &powerList() const { return m_powerList; }
    const QList<double> &rangeList() const { return m_rangeList; }

    // "[3, 7]"
    static QString listText(const QList<qint64> &ids);

signals:
    void updated(const QStringList &ids);
    // One of the four view switches changed.
    void flagsChanged();
    void columnsChanged();

private:
    void setFlags(bool table, bool multiple, bool search, bool filter);

    bool m_isTableView = false;
    bool m_isMultipleChoice = false;
    bool m_isShowSearchBar = false;
    bool m_isShowFilterBar = false;
    QSet<QString> m_hiddenColumns;
    QList<MachineLogModel> m_machineList;
    QList<qint64> m_selectedIds;
    QString m_searchContent;
    MachineLogDao *m_machineLogDao = nullptr;
    int m_pageIndex = 1;
    QList<double> m_powerList;
    QList<double> m_rangeList;
};
