/*
 * Drives the compact layout through Qt's accessibility interfaces and checks names, actions and
 * visibility, along with the contrast of buttons and dialogs. The view models outlive a window, so
 * init() resets them and then opens a fresh one for each row, and cleanup() closes popups and
 * dialogs before the window goes. A test usually calls goTo() to reach a page, controlInterface()
 * to find the control there, and then polls a view model, the navigator or the stored settings for
 * the result. initTestCase() has to come first, since it stores the farms, the segment and the
 * records and registers the view models.
 */
#include "ui/ShellFixture.h"
#include "ui/ButtonLook.h"
#include "ui/theme/ThemeCrossFade.h"

#include "AppLog.h"

#include "compact/CompactTestData.h"
#include "compact/HomeViewModel.h"
#include "compact/MainViewModel.h"
#include "compact/SettingViewModel.h"
#include "core/cache/PrefKeys.h"
#include "core/i18n/Translator.h"
#include "core/model/JsonMembers.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "ui/app/AppRoot.h"
#include "ui/app/Navigator.h"
#include "ui/compact/BottomNavigator.h"
#include "ui/compact/HomePage.h"
#include "ui/compact/MachineCard.h"
#include "ui/compact/MachineDetailPage.h"
#include "ui/compact/MiningPlaceConfigPage.h"
#include "ui/compact/ScanNetworkConfigPage.h"
#include "ui/compact/SettingPage.h"
#include "ui/compact/TableListWidget.h"
#include "ui/compact/TapRow.h"
#include "ui/compact/TextInputDialog.h"
#include "ui/theme/AppStyle.h"
#include "ui/theme/ThemeSwitcher.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <functional>

namespace {

// The farm's id, which rows carry in their `placeId` property. The name shown is "Second farm", so
// the tests can tell the two apart.
const QString kSecondFarm = QStringLiteral("secondFarm");
const QString kSegment = QStringLiteral("127.136.0.1-2");

// What a control's action must have done, asked again until it holds.
struct Effect
{
    // A function and not a value, because the table is filled before init() opens the row's
    // window. It has to look its objects up when called.
    std::function<bool()> done;
};

// The interface belongs to Qt's accessibility cache and must not be deleted by the caller.
QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// An object without an interface yields an empty name, so it counts as unnamed.
QString nameOf(QObject *object)
{
    QAccessibleInterface *iface = accessible(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Expects an object that has an interface; there is no check for null.
bool checked(QObject *object)
{
    return accessible(object)->state().checked;
}

// Found once the first window has registered it. It stays registered after that window is closed,
// which is what init() relies on.
HomeViewModel *home()
{
    return ServiceRegistry::instance().find<HomeViewModel>();
}

SettingViewModel *settings()
{
    return ServiceRegistry::instance().find<SettingViewModel>();
}

MainViewModel *shell()
{
    return ServiceRegistry::instance().find<MainViewModel>();
}

Navigator *navigator()
{
    return Navigator::instance();
}

// Null unless the popup on top is the card menu and is showing, so it serves both as a lookup and
// as a condition to poll.
QMenu *openCardMenu()
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    return menu && menu->objectName() == QLatin1String("cardMenu") && menu->isVisible() ? menu : nullptr;
}

// Looks only at the active modal widget and compares its name, so another message box on top does
// not pass for the one asked for.
QMessageBox *openBox(const QString &name)
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && box->objectName() == name && box->isVisible() ? box : nullptr;
}

TextInputDialog *openTextInput()
{
    auto *dialog = qobject_cast<TextInputDialog *>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// The farm settings document as stored.
AppSettingModel storedDocument()
{
    // Read from the cache on each call, not from the view model, so a check against it shows that
    // a change was saved and not just displayed.
    const QString text = HiCache::getInstance().get<QString>(PrefKeys::settingKey).value_or(QString());
    Result<AppSettingModel> document = AppSettingModel::decode(JsonMembers::parse(text));
    // A document that cannot be decoded gives a default model, so callers compare with its unset
    // members instead of handling an error.
    return document ? document.value() : AppSettingModel();
}

// Gives std::nullopt when the farm or the segment is not stored, which keeps "not there" apart
// from a stored false.
std::optional<bool> storedSegmentEnable(const QString &placeId, const QString &segment)
{
    const AppSettingModel document = storedDocument();
    const NetworkSegment *group = document.networkSegmentMap ? document.networkSegmentMap->find(placeId) : nullptr;
    if (!group)
        return std::nullopt;
    // value_or() returns a list by value, and the range-for keeps that temporary alive until the
    // loop ends.
    for (const Segment &entry : group->segmentList.value_or(QList<Segment>())) {
        if (entry.segment == segment)
            return entry.enable;
    }
    return std::nullopt;
}

} // namespace

// Makes Effect usable as a test column. The macro has to stand at global scope, which is why it
// follows the unnamed namespace.
Q_DECLARE_METATYPE(Effect)

// The compact layout through the accessibility interface, as a screen reader or UI
// automation drives it, in a 500 by 800 window.
class TestCompactAccessibility : public QObject
{
    Q_OBJECT

private:
    // Owned here, opened anew by init() and destroyed by cleanup(), so widget pointers must not be
    // kept from one row to the next.
    std::unique_ptr<MainWindow> m_window;
    // The farm that was current after set-up; init() returns to it when a row has chosen the other
    // one.
    QString m_firstFarm;
    // Id of the machine listed first, read once in initTestCase(). The rows that tick the first
    // card or table row compare the selection with it.
    qint64 m_firstRecord = 0;

    // Opens `where` the way an operator gets there and returns the page the controls are
    // looked for in.
    QWidget *goTo(const QString &where)
    {
        // Returns false when there is no such button. The callers ignore that and wait for the
        // page instead, so a missing button shows up as a page that never comes.
        const auto press = [](QWidget *scope, const QString &name) {
            auto *button = scope->findChild<QAbstractButton *>(name);
            if (button)
                button->click();
            return button != nullptr;
        };
        if (where == QLatin1String("home"))
            return m_window->findChild<HomePage *>();
        // The words in the name are steps to take: "homeTableMultiple" presses viewToggle and then
        // multipleToggle, "homeMultiple" only the latter. Plain "home" has already returned above.
        if (where.startsWith(QLatin1String("home"))) {
            auto *page = m_window->findChild<HomePage *>();
            // The button toggles, so this leads to the table only because init() has put the page
            // back to cards.
            if (where.contains(QLatin1String("Table")))
                press(page, QStringLiteral("viewToggle"));
            if (where.contains(QLatin1String("Multiple")))
                press(page, QStringLiteral("multipleToggle"));
            return page;
        }
        if (where == QLatin1String("cardMenu")) {
            auto *page = m_window->findChild<HomePage *>();
            if (page->cards().isEmpty())
                return nullptr;
            // The secondary action on the card, as a right click or the menu key gives it.
            QWidget *card = page->cards().constFirst()->findChild<TapRow *>();
            QContextMenuEvent event(QContextMenuEvent::Keyboard, card->rect().center(), card->mapToGlobal(card->rect().center()));
            QApplication::sendEvent(card, &event);
            // The menu may open after the event has been delivered, so it is waited for. If none
            // appears the caller gets null and fails with the name of the place.
            return QTest::qWaitFor([] { return openCardMenu(); }) ? openCardMenu() : nullptr;
        }
        if (where == QLatin1String("detail")) {
            auto *page = m_window->findChild<HomePage *>();
            if (page->cards().isEmpty())
                return nullptr;
            // Calls the row's tap() directly; the accessible way of opening a card is a row of its
            // own in the action table.
            page->cards().constFirst()->findChild<TapRow *>()->tap();
            return QTest::qWaitFor([] { return qobject_cast<MachineDetailPage *>(navigator()->topPage()); })
                       ? navigator()->topPage()
                       : nullptr;
        }
        // Looked for from the window, since the bottom bar is not part of a page.
        press(m_window.get(), QStringLiteral("navSetting"));
        if (!QTest::qWaitFor([this] { return m_window->findChild<SettingPage *>(); }))
            return nullptr;
        auto *page = m_window->findChild<SettingPage *>();
        if (where == QLatin1String("settings"))
            return page;
        // Any name not handled above counts as the IP-range page.
        const QString row = where == QLatin1String("farms") ? QStringLiteral("currentPlaceRow") : QStringLiteral("segmentRow");
        page->findChild<TapRow *>(row)->tap();
        // Depth 2 means the settings page with one page pushed on it. The wait assumes that
        // nothing was pushed before, so a test that is on a pushed page has to pop it before
        // coming here again.
        return QTest::qWaitFor([] { return navigator()->depth() == 2; }) ? navigator()->topPage() : nullptr;
    }

    // What assistive technology sees of the control named `name` in `scope`: a widget, the
    // one whose `key` property is `value` when given (a farm's or a segment's row); a menu
    // item; or, with `value` "cell R C", that cell of the table view of that name.
    static QAccessibleInterface *controlInterface(QWidget *scope, const QString &name, const QString &value)
    {
        // "cell 0 2" splits into "cell", "0" and "2", so row 0 and column 2. A missing view or one
        // without a table interface gives null.
        if (value.startsWith(QLatin1String("cell "))) {
            auto *view = scope->findChild<QWidget *>(name);
            QAccessibleInterface *table = view ? accessible(view) : nullptr;
            const QStringList at = value.split(u' ');
            return table && table->tableInterface() ? table->tableInterface()->cellAt(at.at(1).toInt(), at.at(2).toInt()) : nullptr;
        }
        // Menu items are actions and not widgets, so the widget search below would not find them.
        if (auto *item = scope->findChild<QAction *>(name))
            return accessible(item);
        QWidget *widget = control(scope, name, value);
        return widget ? accessible(widget) : nullptr;
    }

    // The control named `name` in `scope`, the one whose `key` property is `value` when
    // given (a farm's or a segment's row).
    static QWidget *control(QWidget *scope, const QString &name, const QString &value)
    {
        for (QWidget *widget : scope->findChildren<QWidget *>(name)) {
            if (value.isEmpty())
                return widget;
            // The property sits on the control or on a row around it, so the search climbs from
            // the control and stops before `scope`. For the delete button of the second farm it
            // ends at the row whose `placeId` is "secondFarm".
            for (QWidget *w = widget; w && w != scope; w = w->parentWidget()) {
                // A property that is not set reads as an empty string, which cannot match, since
                // an empty `value` has returned already.
                if (w->property("placeId").toString() == value || w->property("segment").toString() == value)
                    return widget;
            }
        }
        return nullptr;
    }

    void openWindow()
    {
        // 500 by 800 is the size at which these tests expect the compact layout.
        m_window = ShellFixture::openWindow(500, 800);
        QVERIFY(m_window);
        QTRY_VERIFY(m_window->findChild<HomePage *>());
        // The tests use the first card straight away, so the window counts as open only when cards
        // are there.
        QTRY_VERIFY(!m_window->findChild<HomePage *>()->cards().isEmpty());
    }

private slots:
    void initTestCase()
    {
        ShellFixture::prepareProcess("TestCompactAccessibility");
        QVERIFY(FleetTestServices::setUp());
        Translator::instance().setLanguage(QStringLiteral("en"));
        FleetTestServices::clearTables();
        m_firstFarm = FleetTestServices::currentPlaceId();
        // A second farm gives the farm rows something to choose and delete besides the current
        // one.
        QVERIFY(PlaceService::to()->doAddPlace(Place{kSecondFarm, QStringLiteral("Second farm"), std::nullopt}));
        FleetTestServices::storeAddresses(kSegment, {QStringLiteral("127.136.0.1"), QStringLiteral("127.136.0.2")});
        // Three records, so that a search or a selection of one can be told from the whole list.
        const QList<MachineLogModel> records = CompactTestData::store(m_firstFarm, 3);
        QVERIFY(!records.isEmpty());
        // The first window registers the compact view models.
        openWindow();
        QVERIFY(settings() && home());
        // Taken from the list as shown rather than from `records`, since the list's order decides
        // which card is first.
        m_firstRecord = home()->machineList().constFirst().id.value_or(0);
        m_window.reset();
    }

    void cleanupTestCase() { FleetTestServices::tearDown(); }

    // Puts the shared view models back to a known state before the window is built, so each row
    // starts alike whatever the one before it did or left half done.
    void init()
    {
        Translator::instance().setLanguage(QStringLiteral("en"));
        if (auto *themes = ServiceRegistry::instance().find<ThemeSwitcher>())
            themes->setThemeMode(ThemeSwitcher::ThemeMode::Light);
        // Cards, no multi-select, no search bar and no filter bar: the toggle rows need these off,
        // as each first checks that its effect does not hold yet.
        home()->switchView(false);
        home()->multipleChoice(false);
        home()->searchAction(false);
        home()->filterAction(false);
        // The filter-chip row hides this column, so it has to be shown again for the next run to
        // have something to hide.
        home()->showOrHideColumn(QStringLiteral("TEMP_FIELD"), true);
        shell()->onBottomNavTap(MainViewModel::homeIndex);
        // Changed only when it differs, as is the current farm below, so no needless change is
        // made.
        if (settings()->usageModel() != 0)
            settings()->changeUsageMode(0);
        if (settings()->currentPlaceId() != m_firstFarm)
            QVERIFY(settings()->changeCurrentPlace(m_firstFarm));
        // Enabled for the current farm, so that the segment check box has something to switch off.
        QVERIFY(settings()->enableSegment(kSegment, true));
        openWindow();
    }

    void cleanup()
    {
        // Popups go before dialogs. Closing one may reveal another, so the loop asks again until
        // none is left, and events are processed in between to let the close take effect.
        while (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
            QCoreApplication::processEvents();
        }
        while (QWidget *modal = QApplication::activeModalWidget()) {
            // Ended as rejected, so a delete confirmation left open by a failed test does not
            // delete anything.
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
            QCoreApplication::processEvents();
        }
        // Last, once nothing that was opened over the window is still active.
        m_window.reset();
    }

    // Each control's accessible action does what a click on it does.
    void controlsActAsAClickDoes_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("action");
        QTest::addColumn<Effect>("effect");
        // Qt's own action names, compared below with what each control offers. Buttons that hold a
        // state are expected to offer toggle, the rest press.
        const QString toggle = QAccessibleActionInterface::toggleAction();
        const QString press = QAccessibleActionInterface::pressAction();
        // inherits() compares class names as text. Keeping the bare pointer in the lambda is fine
        // because the callers pass string literals, which live as long as the program.
        const auto topIs = [](const char *className) {
            return Effect{[className] { return navigator()->topPage() && navigator()->topPage()->inherits(className); }};
        };
        const auto boxOpen = [](const QString &name) { return Effect{[name] { return openBox(name) != nullptr; }}; };

        // Checks the destination left as well as the one chosen: exactly one of the two may be
        // reported checked.
        QTest::newRow("destination Report") << "home" << "navReport" << "" << toggle << Effect{[] {
            auto *bar = Navigator::instance()->findChild<BottomNavigator *>();
            return shell()->currentIndex() == MainViewModel::reportIndex && checked(bar->findChild<QObject *>(QStringLiteral("navReport")))
                && !checked(bar->findChild<QObject *>(QStringLiteral("navHome")));
        }};
        QTest::newRow("search toggle") << "home" << "searchToggle" << "" << toggle << Effect{[] { return home()->isShowSearchBar(); }};
        QTest::newRow("multi-select toggle") << "home" << "multipleToggle" << "" << toggle << Effect{[] { return home()->isMultipleChoice(); }};
        QTest::newRow("view toggle") << "home" << "viewToggle" << "" << toggle << Effect{[] { return home()->isTableView(); }};
        QTest::newRow("filter toggle") << "homeTable" << "filterToggle" << "" << toggle << Effect{[] { return home()->isShowFilterBar(); }};
        // The chip is on at the start, so toggling it hides the column. The control goes by
        // TEMP_FIELD, while the view model is asked for the column as "temp".
        QTest::newRow("filter chip") << "homeTable" << "TEMP_FIELD" << "" << toggle
                                     << Effect{[] { return !home()->isColumnShown(QStringLiteral("temp")); }};
        QTest::newRow("card") << "home" << "cardSurface" << "" << press << topIs("MachineDetailPage");
        // Captures `this` and not the id, so m_firstRecord is read when the effect is asked for.
        QTest::newRow("card check box") << "homeMultiple" << "cardCheckBox" << "" << toggle << Effect{[this] {
            return home()->selectedIds() == QList<qint64>{m_firstRecord};
        }};
        QTest::newRow("fleet action") << "homeMultiple" << "action_1" << "" << press << boxOpen(QStringLiteral("alertDialog"));
        // Needs both the view model and the stored document to have changed, so a mode that is
        // shown but not saved fails.
        QTest::newRow("usage radio") << "settings" << "usageRadio1" << "" << toggle << Effect{[] {
            return settings()->usageModel() == 1 && storedDocument().usageModel == qint64(1);
        }};
        QTest::newRow("usage row") << "settings" << "usageRow1" << "" << press << Effect{[] { return settings()->usageModel() == 1; }};
        QTest::newRow("current-farm row") << "settings" << "currentPlaceRow" << "" << press << topIs("MiningPlaceConfigPage");
        QTest::newRow("segment row") << "settings" << "segmentRow" << "" << press << topIs("ScanNetworkConfigPage");
        // Shared by the radio button and the row around it, which have to lead to the same choice
        // in the view model and in storage.
        const Effect secondFarmChosen{[] {
            return settings()->currentPlaceId() == kSecondFarm && storedDocument().currentPlace
                && storedDocument().currentPlace->id == kSecondFarm;
        }};
        QTest::newRow("farm radio") << "farms" << "placeRadio" << kSecondFarm << toggle << secondFarmChosen;
        QTest::newRow("farm row") << "farms" << "placeRow" << kSecondFarm << press << secondFarmChosen;
        QTest::newRow("farm back") << "farms" << "backAction" << "" << press << Effect{[] { return navigator()->depth() == 1; }};
        QTest::newRow("farm add") << "farms" << "addAction" << "" << press << Effect{[] { return openTextInput() != nullptr; }};
        QTest::newRow("farm delete") << "farms" << "placeDelete" << kSecondFarm << press << boxOpen(QStringLiteral("confirmDialog"));
        // Compared with a stored false. A segment missing from the document gives std::nullopt and
        // does not pass for a disabled one.
        QTest::newRow("segment check box") << "segments" << "segmentCheck" << kSegment << toggle << Effect{[this] {
            return !settings()->getCurrentEnableSegment().contains(kSegment)
                && storedSegmentEnable(m_firstFarm, kSegment) == std::optional<bool>(false);
        }};
        QTest::newRow("segment text") << "segments" << "segmentText" << kSegment << press << boxOpen(QStringLiteral("alertDialog"));
        QTest::newRow("segment delete") << "segments" << "segmentDelete" << kSegment << press << boxOpen(QStringLiteral("confirmDialog"));
        QTest::newRow("detail back") << "detail" << "backButton" << "" << press << Effect{[] { return navigator()->depth() == 1; }};
        QTest::newRow("detail value") << "detail" << "detailFields" << "cell 0 1" << press << Effect{[] {
            QMessageBox *box = openBox(QStringLiteral("alertDialog"));
            return box && box->text() == QStringLiteral("Content");
        }};
        QTest::newRow("table cell") << "homeTable" << "compactMainView" << "cell 0 2" << press << topIs("MachineDetailPage");
        QTest::newRow("frozen table cell") << "homeTable" << "compactFrozenView" << "cell 0 1" << press
                                           << topIs("MachineDetailPage");
        // The list must hold this one id and no other, so a press that selected several machines
        // would fail.
        const Effect firstTicked{[this] { return home()->selectedIds() == QList<qint64>{m_firstRecord}; }};
        QTest::newRow("table cell, multi-select") << "homeTableMultiple" << "compactMainView" << "cell 0 2" << press << firstTicked;
        QTest::newRow("table cell toggle") << "homeTableMultiple" << "compactFrozenView" << "cell 0 0" << toggle << firstTicked;
        // The item has no visible result on the page, so the closed menu and the line in the log
        // stand for it.
        QTest::newRow("card menu item") << "cardMenu" << "cardMenu_1" << "" << press << Effect{[] {
            return !openCardMenu() && AppLog::text().contains(QStringLiteral(u"卡片的[1][开灯]点击 127.137.0.1"));
        }};
    }

    // Each row runs the same steps: reach the place, find the control, see that it offers the
    // action and that the effect does not hold yet, act, and wait for the effect.
    void controlsActAsAClickDoes()
    {
        QFETCH(QString, where);
        QFETCH(QString, name);
        QFETCH(QString, row);
        QFETCH(QString, action);
        QFETCH(Effect, effect);
        QWidget *scope = goTo(where);
        QVERIFY2(scope, qPrintable(where));
        // The bottom bar stands beside the pages.
        QAccessibleInterface *iface = controlInterface(scope, name, row);
        if (!iface)
            iface = controlInterface(m_window.get(), name, row);
        QVERIFY2(iface, qPrintable(name));
        QVERIFY(iface->actionInterface());
        // Checked before the call, as an action the control does not list would not be offered to
        // a screen reader.
        QVERIFY2(iface->actionInterface()->actionNames().contains(action), qPrintable(iface->actionInterface()->actionNames().join(u',')));
        // Without this a row could pass on a state left over from before, with the action doing
        // nothing.
        QVERIFY(!effect.done());
        iface->actionInterface()->doAction(action);
        // Polled, since pages, dialogs and menus may change after doAction() has returned.
        QTRY_VERIFY(effect.done());
    }

    // Every control on the compact pages carries a name in the language shown.
    void controlsAreNamed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("expected");
        // One entry serves both languages. `row` is passed to controlInterface() as its value:
        // empty, a farm's id, a segment or a "cell R C" address.
        const struct
        {
            const char *where;
            const char *name;
            QString row;
            QString english;
            QString chinese;
        } names[] = {
            {"home", "searchToggle", {}, QStringLiteral("Search bar"), QStringLiteral(u"搜索栏")},
            {"home", "multipleToggle", {}, QStringLiteral("Multi-select"), QStringLiteral(u"多选")},
            {"homeMultiple", "cardCheckBox", {}, QStringLiteral("127.137.0.1"), QStringLiteral("127.137.0.1")},
            {"settings", "usageRadio0", {}, QStringLiteral("Offline mode"), QStringLiteral(u"离线模式")},
            {"farms", "backAction", {}, QStringLiteral("Back"), QStringLiteral(u"返回")},
            {"farms", "addAction", {}, QStringLiteral("Add New"), QStringLiteral(u"新增")},
            {"farms", "placeRadio", kSecondFarm, QStringLiteral("Second farm"), QStringLiteral("Second farm")},
            {"farms", "placeDelete", kSecondFarm, QStringLiteral("Delete Second farm"), QStringLiteral(u"删除 Second farm")},
            {"segments", "segmentCheck", kSegment, QStringLiteral("Enable ") + kSegment, QStringLiteral(u"启用 ") + kSegment},
            {"segments", "segmentDelete", kSegment, QStringLiteral("Delete ") + kSegment, QStringLiteral(u"删除 ") + kSegment},
            {"detail", "backButton", {}, QStringLiteral("Back"), QStringLiteral(u"返回")},
            {"homeTable", "compactFrozenView", QStringLiteral("cell 0 1"), QStringLiteral("127.137.0.1"), QStringLiteral("127.137.0.1")},
            // The menu shows its Chinese labels in both languages.
            {"cardMenu", "cardMenu_1", {}, QStringLiteral("LED ON"), QStringLiteral(u"开灯")},
            {"cardMenu", "cardMenu_6", {}, QStringLiteral("Command"), QStringLiteral(u"发送指令")},
        };
        // Fourteen entries in two languages make 28 rows.
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh")}) {
            for (const auto &entry : names) {
                QTest::addRow("%s %s %s", qPrintable(language), entry.where, entry.name)
                    << language << QString::fromLatin1(entry.where) << QString::fromLatin1(entry.name) << entry.row
                    << (language == QLatin1String("en") ? entry.english : entry.chinese);
            }
        }
    }

    void controlsAreNamed()
    {
        QFETCH(QString, language);
        QFETCH(QString, where);
        QFETCH(QString, name);
        QFETCH(QString, row);
        QFETCH(QString, expected);
        // init() has already built the home page in English, so in the Chinese rows its controls
        // have to be renamed in place, while the settings pages are opened after the change.
        Translator::instance().setLanguage(language);
        QWidget *scope = goTo(where);
        QVERIFY2(scope, qPrintable(where));
        QAccessibleInterface *target = controlInterface(scope, name, row);
        QVERIFY2(target, qPrintable(name));
        QCOMPARE(target->text(QAccessible::Name), expected);
        // Nothing on the page that takes a press or text goes unnamed.
        for (QWidget *widget : scope->findChildren<QWidget *>()) {
            const bool operated = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget)
                || qobject_cast<TapRow *>(widget);
            // Hidden controls are passed over, and a name of blanks counts as none.
            if (operated && widget->isVisible())
                QVERIFY2(!nameOf(widget).trimmed().isEmpty(), qPrintable(widget->objectName()));
        }
    }

    // Text that assistive technology inserts into the search field is what the search runs
    // on, as typed text is.
    void searchRunsOnInsertedText()
    {
        // Opens the search bar first, because the field is used only once it is visible.
        home()->searchAction(true);
        auto *page = m_window->findChild<HomePage *>();
        auto *field = page->findChild<QLineEdit *>(QStringLiteral("searchField"));
        QVERIFY(field);
        QTRY_VERIFY(field->isVisible());
        const QString address = home()->machineList().constFirst().ip.value_or(QString());
        QVERIFY(!address.isEmpty());
        QAccessibleEditableTextInterface *editable = accessible(field)->editableTextInterface();
        QVERIFY(editable);
        // Inserted at position 0 of an empty field, so the field's text has to equal the address
        // exactly.
        editable->insertText(0, address);
        QCOMPARE(field->text(), address);
        page->findChild<QAbstractButton *>(QStringLiteral("searchButton"))->click();
        QTRY_COMPARE(home()->searchContent(), address);
        // The full address of one machine leaves one of the stored records in the list.
        QCOMPARE(home()->machineList().size(), qsizetype(1));
    }

    // The field of the text-input dialog is named by its message.
    void dialogFieldIsNamed()
    {
        Translator::instance().setLanguage(QStringLiteral("zh"));
        QWidget *farms = goTo(QStringLiteral("farms"));
        QVERIFY(farms);
        farms->findChild<QAbstractButton *>(QStringLiteral("addAction"))->click();
        // click() returns with the dialog still open, so the dialog is waited for and then read.
        QTRY_VERIFY(openTextInput());
        QCOMPARE(nameOf(openTextInput()->field()), QStringLiteral(u"请输入新场地名称"));
    }

    // A page covered by a pushed one is not reported showing, and is again once it is
    // uncovered.
    void coveredPageIsNotShowing_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("back");
        QTest::newRow("settings under the farm page") << "settings" << "currentPlaceRow" << "backAction";
        QTest::newRow("home under a card's detail") << "home" << "cardSurface" << "backButton";
    }

    void coveredPageIsNotShowing()
    {
        QFETCH(QString, where);
        QFETCH(QString, opener);
        QFETCH(QString, back);
        QWidget *page = goTo(where);
        QVERIFY(page);
        // Makes sure the page was showing at first; otherwise the change below would prove
        // nothing.
        QVERIFY(!accessible(page)->state().invisible);
        page->findChild<TapRow *>(opener)->tap();
        // Polled, because the page is covered only when the pushed one has slid in.
        QTRY_VERIFY(accessible(page)->state().invisible);
        QVERIFY(!accessible(navigator()->topPage())->state().invisible);
        navigator()->topPage()->findChild<QAbstractButton *>(back)->click();
        QTRY_COMPARE(navigator()->depth(), 1);
        QVERIFY(!accessible(page)->state().invisible);
        // The accessible state and the widget's own visibility are checked apart, so the two
        // cannot drift from each other.
        QVERIFY(page->isVisible());
    }

    // The settings page's controls under a pushed page (the farm list) take no accessible
    // action, also before the page has slid in: the usage mode stays and nothing is stored,
    // no scan starts.
    void controlsUnderAPushedPageDoNotAct_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("action");
        const QString toggle = QAccessibleActionInterface::toggleAction();
        const QString press = QAccessibleActionInterface::pressAction();
        QTest::newRow("online mode radio, toggle") << "usageRadio1" << toggle;
        QTest::newRow("online mode radio, press") << "usageRadio1" << press;
        QTest::newRow("start searching") << "scanButton" << press;
    }

    void controlsUnderAPushedPageDoNotAct()
    {
        QFETCH(QString, name);
        QFETCH(QString, action);
        QWidget *page = goTo(QStringLiteral("settings"));
        QVERIFY(page);
        // May be unset when no mode was ever stored, so the later check is for no change and not
        // for a fixed value.
        const std::optional<qint64> storedBefore = storedDocument().usageModel;
        page->findChild<TapRow *>(QStringLiteral("currentPlaceRow"))->tap();
        // The depth changes as the page is pushed, so the checks below can run while it is still
        // sliding in.
        QTRY_COMPARE(navigator()->depth(), 2);
        QAccessibleInterface *covered = accessible(page->findChild<QAbstractButton *>(name));
        QVERIFY(covered && covered->actionInterface());
        QVERIFY(covered->state().disabled || covered->state().invisible);
        QVERIFY2(covered->actionInterface()->actionNames().isEmpty(),
                 qPrintable(covered->actionInterface()->actionNames().join(u',')));
        // Called although no action is offered: a client may hold a name it read before the page
        // was covered.
        covered->actionInterface()->doAction(action);
        // That nothing happens cannot be polled for, so a fixed pause gives a wrongly started
        // change or scan time to show.
        QTest::qWait(400);
        QCOMPARE(settings()->usageModel(), 0);
        QCOMPARE(storedDocument().usageModel, storedBefore);
        QVERIFY(!settings()->isScanning());
        QCOMPARE(navigator()->depth(), 2);
    }

    // The home table's cells under a pushed page report themselves hidden and take no
    // action, like the page's other controls.
    void tableCellsUnderAPushedPageAreNotShowing()
    {
        QWidget *page = goTo(QStringLiteral("homeTable"));
        QVERIFY(page);
        // Asks the table for the cell each time instead of keeping the interface, so each check
        // sees the current state.
        const auto cell = [page] {
            QAccessibleInterface *table = accessible(page->findChild<QWidget *>(QStringLiteral("compactMainView")));
            return table->tableInterface()->cellAt(0, 2);
        };
        QVERIFY(!cell()->state().invisible);
        cell()->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(qobject_cast<MachineDetailPage *>(navigator()->topPage()));
        // Covered once the new page has slid in.
        QTRY_VERIFY(cell()->state().invisible);
        cell()->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTest::qWait(100);
        // A press that still worked would push a second detail page and make the depth 3.
        QCOMPARE(navigator()->depth(), 2);
    }

    // The compact layout's buttons read in both themes: their text against their fill, and
    // their fill or edge against the page or dialog around them.
    void buttonsReadInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("buttons");
        // Three places in two themes make six rows. "addFarm" and "deleteFarm" are not known to
        // goTo(); the test opens those dialogs from the farm page.
        for (const bool dark : {false, true}) {
            const char *theme = dark ? "dark" : "light";
            QTest::addRow("%s, settings page", theme) << dark << "settings" << QStringList{QStringLiteral("scanButton")};
            QTest::addRow("%s, add dialog", theme) << dark << "addFarm"
                                                   << QStringList{QStringLiteral("textInputOk"), QStringLiteral("textInputCancel")};
            QTest::addRow("%s, delete confirmation", theme) << dark << "deleteFarm"
                                                            << QStringList{QStringLiteral("confirmOk"), QStringLiteral("confirmCancel")};
        }
    }

    void buttonsReadInBothThemes()
    {
        QFETCH(bool, dark);
        QFETCH(QString, where);
        QFETCH(QStringList, buttons);
        ThemeSwitcher *themes = ServiceRegistry::instance().find<ThemeSwitcher>();
        QVERIFY(themes);
        themes->setThemeMode(dark ? ThemeSwitcher::ThemeMode::Dark : ThemeSwitcher::ThemeMode::Light);
        // Measured once the switch has faded in, not on the picture of the old theme.
        QTRY_VERIFY(!ThemeCrossFade::overlayOf(m_window.get()));
        QWidget *scope = nullptr;
        if (where == u"settings") {
            scope = goTo(where);
        } else {
            QWidget *farms = goTo(QStringLiteral("farms"));
            QVERIFY(farms);
            if (where == u"addFarm") {
                farms->findChild<QAbstractButton *>(QStringLiteral("addAction"))->click();
                QTRY_VERIFY(openTextInput());
                scope = openTextInput();
            } else {
                // Each farm's row has a button of this name, so control() picks the one that
                // belongs to the second farm.
                qobject_cast<QAbstractButton *>(control(farms, QStringLiteral("placeDelete"), kSecondFarm))->click();
                QTRY_VERIFY(openBox(QStringLiteral("confirmDialog")));
                scope = openBox(QStringLiteral("confirmDialog"));
            }
        }
        QVERIFY(scope);
        // The dialogs are windows of their own, so the wait is for the window `scope` lies in and
        // not for the main window.
        QVERIFY(QTest::qWaitForWindowExposed(scope->window()));
        for (const QString &name : buttons) {
            auto *button = scope->findChild<QAbstractButton *>(name);
            QVERIFY2(button && button->isVisible(), qPrintable(name));
            const ButtonLook::Look look = ButtonLook::measure(button);
            // Text needs 4.5:1 against the button, and the button 3:1 against its surroundings by
            // fill or edge.
            QVERIFY2(look.text >= 4.5 && look.standsOut >= 3.0, qPrintable(ButtonLook::describe(name, look)));
        }
    }

    // The dialogs stand out from the page in both themes, and their buttons speak the
    // language shown; a deletion's OK is drawn as destructive.
    void dialogsStandOutAndSpeakTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("ok");
        QTest::newRow("English, light") << "en" << false << "Ok";
        QTest::newRow("English, dark") << "en" << true << "Ok";
        QTest::newRow("Chinese, light") << "zh" << false << QStringLiteral(u"确定");
        QTest::newRow("Chinese, dark") << "zh" << true << QStringLiteral(u"确定");
    }

    void dialogsStandOutAndSpeakTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(QString, ok);
        Translator::instance().setLanguage(language);
        ThemeSwitcher *themes = ServiceRegistry::instance().find<ThemeSwitcher>();
        QVERIFY(themes);
        themes->setThemeMode(dark ? ThemeSwitcher::ThemeMode::Dark : ThemeSwitcher::ThemeMode::Light);
        // Copied after the switch, so the colours compared below are those of the row's theme.
        const ColorScheme scheme = themes->theme().scheme;

        // The detail page's refresh finds no miner at the stored address.
        QWidget *detail = goTo(QStringLiteral("detail"));
        QVERIFY(detail);
        detail->findChild<QAbstractButton *>(QStringLiteral("refreshButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(openBox(QStringLiteral("alertDialog")), 10000);
        QMessageBox *box = openBox(QStringLiteral("alertDialog"));
        QCOMPARE(box->text(), language == QLatin1String("en") ? QStringLiteral("Tips") : QStringLiteral(u"提示"));
        QCOMPARE(box->findChild<QPushButton *>(QStringLiteral("alertOk"))->text(), ok);
        auto *barrier = m_window->findChild<QWidget *>(QStringLiteral("dialogBarrier"));
        QVERIFY(barrier && barrier->isVisible());
        // The barrier has to cover the whole root and not just the page that opened the dialog.
        QCOMPARE(barrier->geometry(), AppRoot::of(detail)->rect());
        const QImage face = box->grab().toImage();
        // The middle of the left edge, and below it the middle of the top edge: away from the
        // corners, the outermost pixel has to be the outline that sets the dialog off from the
        // page.
        QCOMPARE(QColor(face.pixel(0, face.height() / 2)), scheme.outline);
        QCOMPARE(QColor(face.pixel(face.width() / 2, 0)), scheme.outline);
        box->findChild<QPushButton *>(QStringLiteral("alertOk"))->click();
        QTRY_VERIFY(!m_window->findChild<QWidget *>(QStringLiteral("dialogBarrier")));

        // goTo() takes a depth of 2 as a sign that the farm page has opened. With the detail page
        // still pushed, that would be true too early.
        navigator()->pop();
        QTRY_COMPARE(navigator()->depth(), 1);
        QWidget *farms = goTo(QStringLiteral("farms"));
        QVERIFY(farms);
        qobject_cast<QAbstractButton *>(control(farms, QStringLiteral("placeDelete"), kSecondFarm))->click();
        QTRY_VERIFY(openBox(QStringLiteral("confirmDialog")));
        auto *confirmOk = openBox(QStringLiteral("confirmDialog"))->findChild<QPushButton *>(QStringLiteral("confirmOk"));
        QCOMPARE(confirmOk->text(), ok);
        const QImage button = confirmOk->grab().toImage();
        // Three pixels below the top and half way across: inside the button's edge and above its
        // text, where the fill shows.
        QCOMPARE(QColor(button.pixel(button.width() / 2, 3)), scheme.error);
    }

    // The IP-range page's divider spans 90 % of the window, whatever its width.
    void dividerFollowsTheWindow_data()
    {
        // 90 % is 450 pixels at a width of 500 and 522 at 580, so a divider of fixed width cannot
        // pass both rows.
        QTest::addColumn<int>("width");
        QTest::newRow("500") << 500;
        QTest::newRow("580") << 580;
    }

    void dividerFollowsTheWindow()
    {
        QFETCH(int, width);
        // Resized before the pages are reached, so their dividers have to follow the window's new
        // width and not the 500 it opened with.
        m_window->resize(width, 800);
        for (const QString &where : {QStringLiteral("segments"), QStringLiteral("settings")}) {
            QWidget *page = goTo(where);
            QVERIFY(page);
            auto *divider = page->findChild<QFrame *>(QStringLiteral("compactDivider"));
            QVERIFY(divider);
            // One pixel of tolerance allows for rounding. It is polled because the layout may
            // settle after the page appears.
            QTRY_VERIFY2(qAbs(divider->width() - width * 9 / 10) <= 1, qPrintable(QString::number(divider->width())));
            // The IP-range page is a pushed one and is popped before the next round; the settings
            // page is at depth 1 and stays.
            if (navigator()->depth() > 1) {
                navigator()->pop();
                QTRY_COMPARE(navigator()->depth(), 1);
            }
        }
    }
};

QTEST_MAIN(TestCompactAccessibility)
#include "TestCompactAccessibility.moc"
