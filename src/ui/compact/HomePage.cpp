/*
 * Shows the machine list as an empty picture, a column of cards or a table, one at a time in a
 * stack. Input goes to the view model, whose signals come back: updated redraws the parts it
 * names, and flagsChanged leads to applyFlags, which sets bars, modes and the visible page. Cards
 * are kept between updates as far as their records still match, while the table exists only when
 * it is the page on show. Without a view model the page stays empty and its actions do nothing.
 */
#include "HomePage.h"

#include "compact/HomeViewModel.h"
#include "core/constant/HiConstant.h"
#include "core/i18n/Translator.h"
#include "core/log/Logger.h"
#include "core/service/ServiceRegistry.h"
#include "ui/sheet/CurrentPageOnly.h"
#include "ui/app/NavigatorUtil.h"
#include "ui/compact/CompactText.h"
#include "ui/compact/FilterBarWidget.h"
#include "ui/compact/IconButtonWidget.h"
#include "ui/compact/MachineCard.h"
#include "ui/compact/MachineDetailPage.h"
#include "ui/compact/SearchBarWidget.h"
#include "ui/compact/TableListWidget.h"
#include "ui/compact/TestPage.h"
#include "ui/compact/TranslateAnimationWidget.h"
#include "ui/dialog/AlertDialog.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

namespace {

constexpr int kNothingWidth = 180;

enum ListPage {
    // The values are also the stack's indexes, so the constructor must insert the pages in this
    // same order.
    nothingPage,
    cardsPage,
    tablePage,
};

// An empty tray: what the list shows while it has no machine.
QPixmap nothingPicture(const ColorScheme &scheme)
{
    const int w = kNothingWidth;
    // A width of 180 gives a height of 135, drawn on 360 by 270 pixels to stay sharp on dense
    // screens.
    const int h = kNothingWidth * 3 / 4;
    QPixmap pixmap(w * 2, h * 2);
    // Set before the painter starts, so that the drawing below counts in logical units of 180 by
    // 135.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(scheme.outline, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(scheme.surfaceVariant);
    const QPolygonF tray{QPointF(w * 0.12, h * 0.5), QPointF(w * 0.3, h * 0.2), QPointF(w * 0.7, h * 0.2),
                         QPointF(w * 0.88, h * 0.5), QPointF(w * 0.88, h * 0.85), QPointF(w * 0.12, h * 0.85)};
    p.drawPolygon(tray);
    p.drawLine(QPointF(w * 0.12, h * 0.5), QPointF(w * 0.38, h * 0.5));
    p.drawLine(QPointF(w * 0.62, h * 0.5), QPointF(w * 0.88, h * 0.5));
    // Half a turn from 180 degrees draws the lower half of the ellipse, a dip that joins the inner
    // ends of the two lines.
    p.drawArc(QRectF(w * 0.38, h * 0.4, w * 0.24, h * 0.2), 180 * 16, 180 * 16);
    return pixmap;
}

// What assistive technology reads for a toggle of the app bar: the bar or mode it turns
// on and off (the translation table has no such texts).
void nameToggle(QWidget *toggle, const QString &chinese, const QString &english)
{
    CompactText::bindName(toggle, [chinese, english] { return Translator::instance().inLanguage(chinese, english); });
}

QToolButton *appBarButton(const QString &icon, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(25, 25));
    ThemeBinding::bind(button, [button, icon] {
        button->setIcon(AppIcons::icon(icon, AppTheme::currentScheme().onSurface, 25));
    });
    return button;
}

} // namespace

HomePage::HomePage(QWidget *parent)
    : QWidget(parent)
    , m_home(ServiceRegistry::instance().find<HomeViewModel>())
    , m_searchBar(new SearchBarWidget(QStringLiteral(u"搜索IP"), this))
    , m_filterBar(new FilterBarWidget(QMargins(10, 4, 10, 8), this))
    , m_list(new QStackedWidget(this))
    , m_nothing(new QWidget(m_list))
    , m_cardList(new QScrollArea(m_list))
    , m_tableSlot(new QWidget(m_list))
{
    setObjectName(QStringLiteral("homePage"));
    m_list->setObjectName(QStringLiteral("homeList"));

    auto *picture = new QLabel(m_nothing);
    picture->setObjectName(QStringLiteral("nothingPicture"));
    ThemeBinding::bind(picture, [picture] { picture->setPixmap(nothingPicture(AppTheme::currentScheme())); });
    auto *nothingLayout = new QVBoxLayout(m_nothing);
    nothingLayout->addWidget(picture, 0, Qt::AlignCenter);

    m_cardList->setObjectName(QStringLiteral("cardList"));
    m_cardList->setWidgetResizable(true);
    m_cardList->setFrameShape(QFrame::NoFrame);
    m_cardList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget;
    m_cardColumn = new QVBoxLayout(column);
    m_cardColumn->setContentsMargins(0, 8, 0, 8);
    m_cardColumn->setSpacing(0);
    // This stretch must stay the last item: it holds the cards at the top, and rebuildCards
    // inserts each new card just before it.
    m_cardColumn->addStretch();
    m_cardList->setWidget(column);
    // Registered once: reaching the very end loads the next page.
    connect(m_cardList->verticalScrollBar(), &QScrollBar::valueChanged, this, &HomePage::onCardListScrolled);

    auto *tableLayout = new QVBoxLayout(m_tableSlot);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    m_list->insertWidget(nothingPage, m_nothing);
    m_list->insertWidget(cardsPage, m_cardList);
    m_list->insertWidget(tablePage, m_tableSlot);
    CurrentPageOnly::follow(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This call makes m_filterSlot and buildActionButtons makes m_actions. The applyFlags method
    // uses both, so it can run only after the layout is filled.
    layout->addWidget(buildAppBar());
    layout->addWidget(m_searchBar);
    layout->addWidget(m_filterBar);
    layout->addWidget(m_list, 1);
    layout->addWidget(buildActionButtons());

    if (m_home) {
        connect(m_searchBar, &SearchBarWidget::search, m_home.data(), &HomeViewModel::search);
        connect(m_filterBar, &FilterBarWidget::selected, m_home.data(), &HomeViewModel::filterChanged);
        connect(m_home.data(), &HomeViewModel::updated, this, &HomePage::onUpdated);
        connect(m_home.data(), &HomeViewModel::flagsChanged, this, &HomePage::applyFlags);
        connect(m_home.data(), &HomeViewModel::columnsChanged, this, [this] {
            if (m_table)
                m_table->applyColumns();
        });
    }
    // The view model may already hold records and flags, and its signals tell only of later
    // changes, so the first state is fetched here. The applyFlags call comes second and also picks
    // the page to show.
    rebuildCards();
    applyFlags();
}

TableListWidget *HomePage::table() const
{
    return m_table;
}

QWidget *HomePage::buildAppBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("homeAppBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 6, 10, 6);
    row->setSpacing(2);
    QLabel *title = CompactText::translated(QStringLiteral(u"主页"), 20, bar);
    title->setObjectName(QStringLiteral("homeTitle"));
    row->addWidget(title, 1);

    // The developer test page has no entry on screen: this button is never shown.
    QToolButton *debug = appBarButton(QStringLiteral("settings"), QStringLiteral("debugAction"), bar);
    debug->hide();
    CompactText::bindName(debug, [] { return TranslationBinding::tr(QStringLiteral(u"测试页面")); });
    row->addWidget(debug);
    connect(debug, &QToolButton::clicked, this, [] {
        logger.i(QStringLiteral(u"点击了debug按钮, 当前dev模式: false"));
        NavigatorUtil::push(new TestPage);
    });

    m_filterToggle = new IconButtonWidget(QStringLiteral("close"), QStringLiteral("filter"));
    m_filterToggle->setObjectName(QStringLiteral("filterToggle"));
    nameToggle(m_filterToggle, QStringLiteral(u"过滤栏"), QStringLiteral("Filter bar"));
    m_filterSlot = new TranslateAnimationWidget(m_filterToggle, Qt::Horizontal, bar);
    // Hidden at first and without animation; applyFlags shows it while the table view is on.
    m_filterSlot->setShown(false, false);
    row->addWidget(m_filterSlot);

    // A desktop has no pull-down gesture: this button reloads the list instead.
    QToolButton *refreshButton = appBarButton(QStringLiteral("refresh"), QStringLiteral("refreshAction"), bar);
    TranslationBinding::bind(refreshButton, [refreshButton] {
        refreshButton->setToolTip(TranslationBinding::tr(QStringLiteral(u"刷新")));
        // The name is read back from the tooltip, so the tooltip has to be translated first.
        refreshButton->setAccessibleName(refreshButton->toolTip());
    });
    row->addWidget(refreshButton);

    auto *search = new IconButtonWidget(QStringLiteral("close"), QStringLiteral("search"), bar);
    search->setObjectName(QStringLiteral("searchToggle"));
    auto *multiple = new IconButtonWidget(QStringLiteral("close"), QStringLiteral("library-add-check"), bar);
    multiple->setObjectName(QStringLiteral("multipleToggle"));
    auto *view = new IconButtonWidget(QStringLiteral("list"), QStringLiteral("grid"), bar);
    view->setObjectName(QStringLiteral("viewToggle"));
    nameToggle(search, QStringLiteral(u"搜索栏"), QStringLiteral("Search bar"));
    nameToggle(multiple, QStringLiteral(u"多选"), QStringLiteral("Multi-select"));
    nameToggle(view, QStringLiteral(u"列表视图"), QStringLiteral("Table view"));
    row->addWidget(search);
    row->addWidget(multiple);
    row->addWidget(view);
    row->addSpacing(10);

    connect(refreshButton, &QToolButton::clicked, this, &HomePage::refresh);
    // These toggles only report their new state. The view model decides what follows, and the page
    // changes when its flagsChanged signal arrives.
    if (m_home) {
        connect(m_filterToggle, &IconButtonWidget::changed, m_home.data(), &HomeViewModel::filterAction);
        connect(search, &IconButtonWidget::changed, m_home.data(), &HomeViewModel::searchAction);
        connect(multiple, &IconButtonWidget::changed, m_home.data(), &HomeViewModel::multipleChoice);
        connect(view, &IconButtonWidget::changed, m_home.data(), &HomeViewModel::switchView);
    }
    return bar;
}

QWidget *HomePage::buildActionButtons()
{
    m_actions = new QScrollArea(this);
    m_actions->setObjectName(QStringLiteral("actionButtons"));
    m_actions->setFrameShape(QFrame::NoFrame);
    m_actions->setWidgetResizable(true);
    m_actions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(0);
    for (const HiConstant::Option &action : HiConstant::buttonListTxt()) {
        auto *button = new QPushButton(strip);
        button->setObjectName(QStringLiteral("action_") + action.key);
        // Text and key are copied out of the option because the lambdas below outlive the loop.
        const QString text = action.value;
        TranslationBinding::bind(button, [button, text] { button->setText(TranslationBinding::tr(text)); });
        const QString key = action.key;
        connect(button, &QPushButton::clicked, this, [this, key] {
            if (!m_home)
                return;
            // The view model handles the press and supplies the title and message, so this page
            // needs no knowledge of the single actions.
            const HomeViewModel::ActionDialog dialog = m_home->actionPressed(key);
            AlertDialog::open(this, dialog.title, dialog.message, QStringLiteral(u"确定"));
        });
        row->addWidget(button);
    }
    row->addStretch();
    m_actions->setWidget(strip);
    // Measured once the strip holds all its buttons. Room for the horizontal scroll bar is always
    // included, so it does not cover the buttons when the window gets narrow: a strip of 40 and a
    // bar of 14 give 54.
    m_actions->setFixedHeight(strip->sizeHint().height() + m_actions->horizontalScrollBar()->sizeHint().height());
    return m_actions;
}

void HomePage::applyFlags()
{
    if (!m_home)
        return;
    // The filter toggle goes with the table view, as the chips act on table columns.
    m_filterSlot->setShown(m_home->isTableView());
    m_searchBar->setShow(m_home->isShowSearchBar());
    m_filterBar->setShow(m_home->isShowFilterBar());
    m_actions->setVisible(m_home->isMultipleChoice());
    // This reaches the cards that exist now; rebuildCards gives later ones the same mode.
    for (MachineCard *card : std::as_const(m_cards))
        card->setMultipleChoice(m_home->isMultipleChoice());
    showTicks();
    // A change of view may need a table made or dropped, and syncTable also chooses the stack's
    // page.
    syncTable();
}

void HomePage::onUpdated(const QStringList &ids)
{
    // A new list affects both views: the cards are matched against it, and syncTable switches to
    // or from the empty picture.
    if (ids.contains(HomeViewModel::machineListId)) {
        rebuildCards();
        syncTable();
    }
    // A change of selection alone only needs the ticks set, with no card rebuilt.
    if (ids.contains(HomeViewModel::checkMachineListId))
        showTicks();
}

void HomePage::rebuildCards()
{
    const QList<MachineLogModel> records = m_home ? m_home->machineList() : QList<MachineLogModel>();
    // A page loaded at the end only adds cards; any other change builds the list anew.
    qsizetype keep = 0;
    // Counts the leading cards that still match. Cards A, B, C against records A, B, C, D keep
    // three and add D; against A, X, C they keep only A, and X and C get new cards.
    while (keep < m_cards.size() && keep < records.size() && m_cards.at(keep)->record() == records.at(keep))
        ++keep;
    if (keep < m_cards.size()) {
        for (qsizetype i = keep; i < m_cards.size(); ++i)
            delete m_cards.at(i);
        // Cuts off the pointers to the deleted cards, which showTicks would otherwise follow.
        m_cards.resize(keep);
    }
    const bool multiple = m_home && m_home->isMultipleChoice();
    for (qsizetype i = keep; i < records.size(); ++i) {
        auto *card = new MachineCard(records.at(i));
        card->setMultipleChoice(multiple, false);
        // The view model hears of the tap before the detail page is pushed.
        connect(card, &MachineCard::tapped, this, [this](const MachineLogModel &record) {
            if (m_home)
                m_home->cardTapped(record);
            openDetail(record);
        });
        if (m_home) {
            // The view model is the context object, so the connection ends with it and the
            // captured pointer is valid whenever the lambda runs.
            connect(card, &MachineCard::tickChanged, m_home.data(),
                    [home = m_home](qint64 id, bool ticked) { home->selectedMachineCard(id, ticked); });
            connect(card, &MachineCard::menuChosen, m_home.data(), &HomeViewModel::cardMenuChosen);
        }
        // With only the stretch in the column the index is 0; with three cards it is 3, still
        // ahead of the stretch.
        m_cardColumn->insertWidget(m_cardColumn->count() - 1, card);
        m_cards.append(card);
    }
    // Selection lives in the view model, so cards just made have to be given their ticks from
    // there.
    showTicks();
}

void HomePage::syncTable()
{
    // Empty wins over the chosen view: with no records the picture is shown even while the table
    // view is on.
    const bool empty = !m_home || m_home->machineList().isEmpty();
    const bool tableView = m_home && m_home->isTableView();
    if (empty || !tableView) {
        // The table is made anew from the home list when it is shown again.
        dropTable();
        m_list->setCurrentIndex(empty ? nothingPage : cardsPage);
        return;
    }
    if (!m_table) {
        // A new table gets the search text through its constructor; a table that is kept gets it
        // in the other branch.
        m_table = new TableListWidget(m_home->isMultipleChoice(), m_home->searchContent(), m_tableSlot);
        m_tableSlot->layout()->addWidget(m_table);
        connect(m_table, &TableListWidget::recordTapped, this, &HomePage::openDetail);
        connect(m_table, &TableListWidget::checkChanged, m_home.data(),
                [home = m_home](qint64 id, bool selected) { home->selectedMachineCard(id, selected); });
    } else {
        m_table->setSearchContent(m_home->searchContent());
    }
    m_table->setMultipleChoice(m_home->isMultipleChoice());
    m_list->setCurrentIndex(tablePage);
}

void HomePage::dropTable()
{
    // Calls without a table are harmless, so syncTable can drop it on every pass outside the table
    // view.
    if (!m_table)
        return;
    // Later: the reload that empties the list can come from inside the table's own refresh.
    m_table->hide();
    // Clearing the pointer at once lets syncTable make a new table even while the old one still
    // waits for deletion.
    m_table->deleteLater();
    m_table = nullptr;
}

void HomePage::showTicks()
{
    if (!m_home)
        return;
    // The id is optional: a record without one is never ticked, and the test for it must come
    // before the value is read.
    for (MachineCard *card : std::as_const(m_cards))
        card->setTicked(card->record().id && m_home->selectedIds().contains(*card->record().id));
}

void HomePage::refresh()
{
    if (!m_home)
        return;
    // In table view the table reloads itself. With an empty list there is no table even in that
    // view, so the view model loads instead, keeping the current search text.
    if (m_home->isTableView() && m_table)
        m_table->refresh();
    else
        m_home->loadData(false, m_home->searchContent());
}

// Taps on cards and on table rows both end here, and each opens a new detail page on its record.
void HomePage::openDetail(const MachineLogModel &record)
{
    NavigatorUtil::push(new MachineDetailPage(record));
}

void HomePage::onCardListScrolled(int value)
{
    QScrollBar *bar = m_cardList->verticalScrollBar();
    // A maximum of 0 means that everything fits, and position 0 would then count as the end. With
    // a maximum of 1200, 1199 does nothing and 1200 loads.
    if (!m_home || m_loadingMore || bar->maximum() == 0 || value != bar->maximum())
        return;
    // Cards added during the load can move the scroll bar and call this slot again; the flag turns
    // such nested calls away and is lifted when loadData returns.
    m_loadingMore = true;
    m_home->loadData(true, m_home->searchContent());
    m_loadingMore = false;
}
