#pragma once

#include "core/model/MachineLogModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class FilterBarWidget;
class HomeViewModel;
class IconButtonWidget;
class MachineCard;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SearchBarWidget;
class TableListWidget;
class TranslateAnimationWidget;

// The compact home page: the app bar with its toggles, the search and filter bars, the
// current farm's machines as cards or as a table, and in multi-select mode the row of
// fleet actions. Its state lives in HomeViewModel.
class HomePage : public QWidget
{
    Q_OBJECT

public:
    explicit HomePage(QWidget *parent = nullptr);

    TableListWidget *table() const;
    QList<MachineCard *> cards() const { return m_cards; }
    QScrollArea *cardList() const { return m_cardList; }

private:
    QWidget *buildAppBar();
    QWidget *buildActionButtons();
    void applyFlags();
    void onUpdated(const QStringList &ids);
    void rebuildCards();
    void syncTable();
    void dropTable();
    void showTicks();
    void refresh();
    void openDetail(const MachineLogModel &record);
    void onCardListScrolled(int value);

    QPointer<HomeViewModel> m_home;
    IconButtonWidget *m_filterToggle = nullptr;
    TranslateAnimationWidget *m_filterSlot = nullptr;
    SearchBarWidget *m_searchBar;
    FilterBarWidget *m_filterBar;
    QStackedWidget *m_list;
    QWidget *m_nothing;
    QScrollArea *m_cardList;
    QVBoxLayout *m_cardColumn;
    QList<MachineCard *> m_cards;
    QWidget *m_tableSlot;
    QPointer<TableListWidget> m_table;
    QScrollArea *m_actions = nullptr;
    bool m_loadingMore = false;
};
