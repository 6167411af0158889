/*
 * Drives one MainWindow through Qt's accessibility interfaces and checks that controls report the
 * right names, states and actions, and that an action has the effect a click would have. The
 * window is shared by the whole run: initTestCase() builds it, init() returns to the fleet page
 * before each test function or data row, and tests that open layers or change settings undo that
 * in a scope guard, many of them through leave(). Data rows name a place as a string, which goTo()
 * and raiseLayer() turn into an open panel, sheet or dialog and a widget to search in. Fleet rows
 * come mostly from seedFleet(), which replaces the current farm's stored records and refreshes the
 * controller, so tests that depend on the row count poll for it. Effects are then read from
 * controllers, services and the accessible objects themselves.
 */
#include "ShellFixture.h"
#include "support/FakeFarm.h"
#include "support/ScreenReader.h"

#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/model/MachineLogModel.h"
#include "core/security/AdminAccount.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/model/ScheduleModel.h"
#include "fleet/ChangeIpAction.h"
#include "fleet/ModeSwitchAction.h"
#include "fleet/MonitorLogAction.h"
#include "fleet/PcHomeController.h"
#include "fleet/TextFieldController.h"
#include "fleet/UpgradeAction.h"
#include "fleet/PcNavigatorController.h"
#include "fleet/PcTableDataSource.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetGridView.h"
#include "ui/pc_home/PcHomePage.h"
#include "ui/pc_navigator/PcNavigatorPage.h"
#include "settings/PcSettingController.h"
#include "settings/SettingUpdateIds.h"
#include "ui/settings/PcSettingPage.h"
#include "ui/settings/TimePickerDialog.h"
#include "ui/settings/SettingTextField.h"
#include "ui/sheet/ModalSheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

namespace {

// Qt keeps the interface it returns in its own cache, so callers must not delete it. A null
// object, or one Qt has no interface for, gives null.
QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Performs `action` on an object after checking that the object offers it. The checks return from
// act() alone: on a failure the test is marked failed, but the calling function carries on with
// its next line.
void act(QObject *object, const QString &action)
{
    QAccessibleInterface *iface = accessible(object);
    QVERIFY(iface && iface->actionInterface());
    // Looked up first because doAction() returns nothing: a name the control does not know would
    // pass unnoticed here and show up later as a missing effect. The message is the action that
    // was asked for.
    QVERIFY2(iface->actionInterface()->actionNames().contains(action), qPrintable(action));
    iface->actionInterface()->doAction(action);
}

// Reads the state afresh on each call, so it can stand in a polled check. The object must exist
// and have an interface, as neither is tested here.
bool checked(QObject *object)
{
    return accessible(object)->state().checked;
}

// The accessible child of `parent` with that role and name, searched depth first.
QAccessibleInterface *findAccessible(QAccessibleInterface *parent, QAccessible::Role role, const QString &name)
{
    // The null test in the loop condition lets a failed lookup be passed straight in: the loop
    // does not start and the result is null.
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        QAccessibleInterface *child = parent->child(i);
        // An index can yield no interface; the walk passes over it and goes on with the next one.
        if (!child)
            continue;
        if (child->role() == role && child->text(QAccessible::Name) == name)
            return child;
        // A table can itself be the match above, but its cells are not entered. They number rows
        // times columns, and the control looked for in this way, the select-all box, stands beside
        // the table.
        if (child->role() == QAccessible::Table)
            continue;
        if (QAccessibleInterface *found = findAccessible(child, role, name))
            return found;
    }
    return nullptr;
}

// The first accessible descendant of `parent` (tables included) whose object is named `name`.
QAccessibleInterface *findNamedObject(QAccessibleInterface *parent, const QString &name)
{
    // Searches depth first like findAccessible(), but by object name and into table cells as well,
    // which is how a button placed in a cell is reached.
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        QAccessibleInterface *child = parent->child(i);
        if (!child)
            continue;
        // Items such as table cells may have no QObject behind them, so the object is tested
        // before its name is read; such an item is still searched for children below.
        if (child->object() && child->object()->objectName() == name)
            return child;
        if (QAccessibleInterface *found = findNamedObject(child, name))
            return found;
    }
    return nullptr;
}

// The open time picker, if any.
TimePickerDialog *openTimePicker()
{
    // The cast gives null both when nothing modal is open and when the modal widget is of another
    // class, so the result can serve as a wait condition.
    return qobject_cast<TimePickerDialog *>(QApplication::activeModalWidget());
}

// What the control did, checked after its action.
using Effect = std::function<bool()>;

} // namespace

// Lets an Effect travel through a test data column and QFETCH, which store values as QVariant. The
// macro specialises a Qt template, so it has to stand outside the anonymous namespace and ahead of
// the first use of the type in a column.
Q_DECLARE_METATYPE(Effect)

// The window through the accessibility interface, as a screen reader or UI automation
// drives it.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. The order matters: the process is prepared and the
    // language chosen before the window exists, and the members are filled in before a test uses
    // them.
    void initTestCase()
    {
        ShellFixture::prepareProcess("TestAccessibility");
        // The window is built in English, the language that tests without a language column
        // compare against, for example "Farms name" and "Select all". Tests that switch it put
        // English back.
        Translator::instance().setLanguage(QStringLiteral("en"));
        m_window = std::make_unique<MainWindow>();
        m_window->resize(1400, 900);
        MyApp::launch(*m_window);
        // The assignment is part of the polled expression, so each attempt searches again and
        // m_shell is set as soon as the page exists, within ten seconds. The extra parentheses
        // mark the assignment as intended.
        QTRY_VERIFY_WITH_TIMEOUT((m_shell = m_window->findChild<PcNavigatorPage *>()), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(m_window->findChild<PcHomePage *>());
    }

    // Destroys the window while the application object still lives. m_shell points into that
    // window and must not be used after this.
    void cleanupTestCase() { m_window.reset(); }

    // Beneath a modal alert (the static-address restart warning, a delete confirmation), a
    // modal sheet or the time picker, on the operations bar while it is closed, and on a page
    // or settings panel the window does not show, nothing acts through its accessible action:
    // every control there reports itself disabled or not showing, no command leaves for the
    // miners, no row's tick changes and no page opens.
    void nothingActsBeneathAModalLayer_data()
    {
        // The layer says what to raise, and the control is the object name of the button to try.
        // "cell" is the exception: it stands for a tick cell of the fleet grid, which is found
        // through the table interface.
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QString>("control");
        const QString alert = QStringLiteral("alert");
        const QString sheet = QStringLiteral("sheet");
        // Nothing is raised for this layer. The fleet merely has no ticked row, which keeps the
        // operations bar closed.
        const QString closedBar = QStringLiteral("closedBar");
        QTest::newRow("LED ON under the alert") << alert << "action_1";
        QTest::newRow("LED OFF under the alert") << alert << "action_2";
        QTest::newRow("Reboot under the alert") << alert << "action_3";
        QTest::newRow("grid cell under the alert") << alert << "cell";
        QTest::newRow("LED ON under the sheet") << sheet << "action_1";
        QTest::newRow("Reboot under the sheet") << sheet << "action_3";
        QTest::newRow("grid cell under the sheet") << sheet << "cell";
        QTest::newRow("monitor log on the closed bar") << closedBar << "action_12";
        QTest::newRow("LED ON on the closed bar") << closedBar << "action_1";
        QTest::newRow("schedule save under the time picker") << "timePicker" << "save";
        QTest::newRow("time button under the time picker") << "timePicker" << "pickTime";
        QTest::newRow("rail under the delete confirmation") << "deleteConfirm" << "railDestination0";
        // These two rows cover two kinds of hiding: a button on the fleet page while the settings
        // show, and a button on one settings panel while another panel is in front.
        QTest::newRow("rescan while the settings show") << "hiddenPage" << "rescan";
        QTest::newRow("hidden panel's add") << "hiddenPage" << "addPlace";
        QTest::newRow("upgrade sheet's close under the file picker") << "filePicker" << "sheetCloseButton";
        QTest::newRow("upgrade sheet's upload under the file picker") << "filePicker" << "uploadFile";
    }

    void nothingActsBeneathAModalLayer()
    {
        QFETCH(QString, layer);
        QFETCH(QString, control);
        // Declared ahead of the fake farm, so it runs after the farm is gone, and it also runs
        // when a failed check leaves the function early. leave() comes first because an open
        // dialog or sheet would cover the page.
        const auto cleanUp = qScopeGuard([this] {
            leave();
            // The tests after this one start from an empty table.
            const QString place = PlaceService::to()->currentPlaceId();
            if (!ServiceRegistry::instance().find<DbService>()->machineDao().cleanMachineLog(place).isOk())
                qWarning("the test's records could not be deleted");
            // Deleting the stored records does not go through the controller, so it is told to
            // read them again and drop the rows.
            m_window->findChild<PcHomePage *>()->controller()->refreshDataSource();
        });
        FakeFarm farm;
        // Two fake miners stand at the addresses the records are given below. Their journals are
        // read at the end, so a command that slipped past the layer would be seen there.
        QVERIFY2(farm.start({.tarsio = 2, .antminer = 0, .base = QStringLiteral("127.162.7.1")}), qPrintable(farm.error()));
        PcHomeController *fleet = m_window->findChild<PcHomePage *>()->controller();
        seedFleet(farm.addresses());
        QTRY_COMPARE(fleet->dataSource()->rows().size(), 2);
        // Rows in the first list are ticked and rows in the second are unticked. Ticks left by an
        // earlier test are cleared here; then one row is ticked, unless the operations bar has to
        // stay closed.
        fleet->handleTableListCheckBox({}, fleet->multipleMap().rows());
        if (layer != u"closedBar")
            fleet->handleTableListCheckBox({fleet->dataSource()->rows().first()}, {});
        // The baseline for the later comparison: 0 on the closed bar, 1 for the other layers.
        const qsizetype ticked = fleet->multipleMap().size();
        // The fleet operations are started by their segment ids: "10" leads to a message box, "5"
        // and "9" to a sheet. The sheet or box is waited for, so that what follows surely runs
        // beneath it.
        if (layer == u"alert") {
            fleet->onSegmentPressed(QStringLiteral("10"));
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        } else if (layer == u"sheet") {
            fleet->onSegmentPressed(QStringLiteral("5"));
            QTRY_VERIFY(ModalSheet::top(m_window.get()));
        } else if (layer == u"timePicker") {
            QVERIFY(goTo(layer));
        } else if (layer == u"deleteConfirm") {
            // The confirmation needs a row to delete, so a schedule is stored first. goTo() stores
            // another one while opening the table; leave() removes both.
            QVERIFY(addSchedule(QStringLiteral("coveredschedule")));
            QWidget *table = goTo(QStringLiteral("schedulesTable"));
            QVERIFY(table);
            table->findChild<QAbstractButton *>(QStringLiteral("deleteSchedule"))->click();
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        } else if (layer == u"hiddenPage") {
            // The pools panel shows: the fleet page and the farms panel are hidden.
            QVERIFY(openCategory(3));
        } else if (layer == u"filePicker") {
            fleet->onSegmentPressed(QStringLiteral("9"));
            QTRY_VERIFY(ModalSheet::top(m_window.get()));
            // Puts the file picker on top of the upgrade sheet, so that the sheet itself is the
            // covered layer.
            fleet->upgradeAction()->uploadFile();
            QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        }
        // Taken once the layer is up: some layers live on the settings page, where the index is 1
        // and not 0. What counts is that the attempted action changes nothing from here on.
        const int shellPage = m_shell->controller()->selectedIndex();
        // A QPointer turns null if the sheet is destroyed, so a closed sheet cannot pass as the
        // same one. The modal widget needs no such care, as its address is compared and not
        // followed.
        const QPointer<ModalSheet> sheetBefore = ModalSheet::top(m_window.get());
        QWidget *modalBefore = QApplication::activeModalWidget();

        QAccessibleInterface *target = nullptr;
        QString action = QAccessibleActionInterface::pressAction();
        if (control == u"cell") {
            auto *page = m_window->findChild<PcHomePage *>();
            // Column 0 of the frozen view holds the ticks. If this toggle got through, the number
            // of ticked rows would move away from the baseline.
            target = accessible(page->grid()->frozenView())->tableInterface()->cellAt(1, 0);
            action = QAccessibleActionInterface::toggleAction();
        } else {
            // The sheet's own controls are looked for in the sheet (the panels have a Save too).
            const bool inTheSheet = layer == u"timePicker" || layer == u"filePicker";
            // The cast gives both branches of the conditional one common pointer type.
            QWidget *scope = inTheSheet ? static_cast<QWidget *>(ModalSheet::top(m_window.get())) : m_window.get();
            target = accessible(scope->findChild<QAbstractButton *>(control));
        }
        QVERIFY(target && target->actionInterface());
        // Either answer will do: a control beneath a layer is disabled, while one on a hidden page
        // may report itself invisible instead.
        QVERIFY(target->state().disabled || target->state().invisible);
        QVERIFY2(target->actionInterface()->actionNames().isEmpty(),
                 qPrintable(target->actionInterface()->actionNames().join(u',')));
        // Asked for even though no action is offered, since a client can call doAction() without
        // reading the list. An empty list alone would not prove that the control holds still.
        target->actionInterface()->doAction(action);

        // That something does not happen cannot be polled for, so a late effect is given 400 ms to
        // appear before the comparisons.
        QTest::qWait(400);
        // The comparisons together cover what the tried controls could do: start a scan, change a
        // tick, close or replace a sheet, open or close a dialog, or turn the page.
        QVERIFY(!fleet->isScanning());
        QCOMPARE(fleet->multipleMap().size(), ticked);
        QCOMPARE(ModalSheet::top(m_window.get()), sheetBefore.data());
        QCOMPARE(QApplication::activeModalWidget(), modalBefore);
        QCOMPARE(m_shell->controller()->selectedIndex(), shellPage);
        // One journal per fake miner. On a failure the message lists what reached that miner,
        // joined with "|".
        for (int i = 0; i < farm.size(); ++i)
            QVERIFY2(farm.journal(i).isEmpty(), qPrintable(farm.journal(i).join(u'|')));
    }

    // Runs before each test function and each data row. It closes just the topmost sheet and
    // returns to the fleet page; dialogs, seeded records and settings are left to the guards of
    // the tests that made them.
    void init()
    {
        // Closed before the rail is clicked, because controls beneath a sheet do not act.
        if (ModalSheet *open = ModalSheet::top(m_window.get()))
            open->close();
        m_window->findChild<QAbstractButton *>(QStringLiteral("railDestination0"))->click();
        QTRY_COMPARE(m_shell->controller()->selectedIndex(), 0);
    }

    // The action of a rail destination or a category chooses it; only the current one
    // reports checked.
    void railAndCategoriesActOnTheirActions()
    {
        // Rail destinations and categories are checkable buttons, so Qt names their action toggle
        // and not press.
        const QString action = QAccessibleActionInterface::toggleAction();
        auto *home = m_window->findChild<QAbstractButton *>(QStringLiteral("railDestination0"));
        auto *settings = m_window->findChild<QAbstractButton *>(QStringLiteral("railDestination1"));
        QVERIFY(checked(home));
        QVERIFY(!checked(settings));

        act(settings, action);
        // The page index is waited for before the checked states are read, so that the rail is
        // judged after the switch.
        QTRY_COMPARE(m_shell->controller()->selectedIndex(), 1);
        QTRY_VERIFY(checked(settings));
        QVERIFY(!checked(home));
        // Looked up after the switch, because the settings page need not exist until it has been
        // shown.
        auto *page = m_shell->findChild<PcSettingPage *>();
        QVERIFY(page);

        act(page->findChild<QAbstractButton *>(QStringLiteral("category2")), action);
        auto *panels = page->findChild<QStackedWidget *>(QStringLiteral("panels"));
        QTRY_COMPARE(panels->currentIndex(), 2);
        // Goes through categories 0 to 6 and expects a check on index 2 and no other, so a
        // category that kept an old check would fail.
        for (int index = 0; index < 7; ++index) {
            auto *category = page->findChild<QAbstractButton *>(QStringLiteral("category%1").arg(index));
            QCOMPARE(checked(category), index == 2);
        }

        act(home, action);
        QTRY_COMPARE(m_shell->controller()->selectedIndex(), 0);
        QTRY_VERIFY(checked(home));
        QVERIFY(!checked(settings));
    }

    // Text set through the interface counts for validation and Save, like typed text; the
    // password field is a protected text.
    void fieldsTakeTextSetFromOutside()
    {
        // The login credentials sheet serves only to look at a password field; nothing is saved
        // from it.
        openSettings(6, QStringLiteral("addLoginCredentials"));
        ModalSheet *sheet = ModalSheet::top(m_window.get());
        // A SettingTextField wraps the line edit together with its label and message. Accessible
        // text belongs to the inner QLineEdit.
        auto *password = sheet->findChild<SettingTextField *>(QStringLiteral("password"))->findChild<QLineEdit *>();
        QAccessibleInterface *passwordField = accessible(password);
        // This state tells assistive technology that the content is secret, while the role stays
        // that of an ordinary editable text.
        QVERIFY(passwordField->state().passwordEdit);
        QCOMPARE(passwordField->role(), QAccessible::EditableText);

        // Opening the next sheet closes the first one, since openCategory() closes whatever sheet
        // is on top. That is why `sheet` is fetched again below.
        openSettings(1, QStringLiteral("addPlace"));
        sheet = ModalSheet::top(m_window.get());
        auto *name = sheet->findChild<SettingTextField *>(QStringLiteral("placeName"));
        auto *field = name->findChild<QLineEdit *>();
        QCOMPARE(accessible(field)->text(QAccessible::Name), QStringLiteral("Farms name"));
        // Saving with the name still empty has to produce a validation message and leave the sheet
        // open, because the same field is filled in next.
        act(sheet->findChild<QAbstractButton *>(QStringLiteral("save")), QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!name->message().isEmpty());

        accessible(field)->setText(QAccessible::Value, QStringLiteral("Reader farm"));
        // Checked at once and not polled: setting the text must clear the message within the call,
        // as typing does.
        QVERIFY(name->message().isEmpty());
        // Counted just before the save, so the test does not depend on how many farms exist. With
        // one farm stored, the wait below ends at two.
        const qsizetype farms = ServiceRegistry::instance().find<PlaceService>()->placeList().size();
        act(sheet->findChild<QAbstractButton *>(QStringLiteral("save")), QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(ServiceRegistry::instance().find<PlaceService>()->placeList().size(), farms + 1);
        // The new farm is expected at the end of the list. A missing name reads as an empty string
        // and fails the comparison.
        QCOMPARE(ServiceRegistry::instance().find<PlaceService>()->placeList().constLast().placeName.value_or(QString()), QStringLiteral("Reader farm"));
    }

    // The administrator account is changed from the login credentials panel through the
    // interface alone; its password field is a protected text and never read back.
    void adminAccountChangesThroughTheInterface()
    {
        openSettings(6, QStringLiteral("changeAdminAccount"));
        ModalSheet *sheet = ModalSheet::top(m_window.get());
        // Makes sure the sheet on top is the administrator's before its fields are looked up and
        // followed.
        QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("admin_account_sheet_page")));
        auto *user = sheet->findChild<SettingTextField *>(QStringLiteral("adminUser"))->findChild<QLineEdit *>();
        auto *password = sheet->findChild<SettingTextField *>(QStringLiteral("adminPassword"))->findChild<QLineEdit *>();
        QVERIFY(accessible(password)->state().passwordEdit);
        accessible(user)->setText(QAccessible::Value, QStringLiteral("reader"));
        accessible(password)->setText(QAccessible::Value, QStringLiteral("Reader-Pw-27"));
        act(sheet->findChild<QAbstractButton *>(QStringLiteral("save")), QAccessibleActionInterface::pressAction());

        // The sheet closing is the sign that the save went through, so the store is read only
        // after that.
        QTRY_VERIFY(!ModalSheet::top(m_window.get()));
        const Result<std::optional<AdminAccount>> stored = AdminAccountStore::load();
        // Two questions in one: whether loading worked, and whether an account is stored at all,
        // since a successful load may hold an empty optional.
        QVERIFY(stored && stored.value());
        QCOMPARE(stored.value()->user, QStringLiteral("reader"));
        QCOMPARE(stored.value()->password, QStringLiteral("Reader-Pw-27"));
        auto *panels = m_shell->findChild<PcSettingPage *>()->findChild<QStackedWidget *>(QStringLiteral("panels"));
        QTableWidget *shown = nullptr;
        // The table is searched for on each attempt, as the panel may be rebuilt after the save.
        // The && keeps the item from being read while no table is found.
        QTRY_VERIFY((shown = panels->currentWidget()->findChild<QTableWidget *>(QStringLiteral("adminAccountTable")))
                    && shown->item(0, 0)->text() == QStringLiteral("reader"));
        // Looks for the first part of the password, so that a cell showing it in part would fail
        // too.
        QVERIFY(!accessible(shown)->tableInterface()->cellAt(0, 1)->text(QAccessible::Name).contains(QStringLiteral("Reader-Pw")));
    }

    // Each view of the fleet grid reports the columns it shows, and each row's tick with its
    // state; select-all is a check box beside the table.
    void fleetTableShowsItsColumnsAndTicks()
    {
        const QString place = ServiceRegistry::instance().find<PlaceService>()->currentPlaceId();
        QList<MachineLogModel> records;
        for (int i = 1; i <= 3; ++i) {
            MachineLogModel record;
            record.placeId = place;
            record.ip = QStringLiteral("10.7.0.%1").arg(i);
            record.dna = QStringLiteral("a11y%1").arg(i);
            records.append(record);
        }
        // The records are added to whatever is stored, with nothing cleared first. The wait for
        // exactly 3 rows therefore relies on the current farm starting empty.
        QVERIFY(ServiceRegistry::instance().find<DbService>()->machineDao().saveBatchMachineLog(records).isOk());
        auto *page = m_window->findChild<PcHomePage *>();
        page->controller()->refreshDataSource();
        QTRY_COMPARE(page->controller()->dataSource()->rows().size(), 3);
        FleetGrid *grid = page->grid();

        // The grid is split into a frozen and a main view. Each is checked on its own against its
        // model's columns.
        for (FleetGridView *view : {grid->frozenView(), grid->mainView()}) {
            QAccessibleTableInterface *table = accessible(view)->tableInterface();
            QVERIFY(table);
            QStringList shown;
            // The expected headers come from the model, leaving out the columns the view hides.
            // The accessible table must count and describe just these, in the same order.
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                if (!view->isColumnHidden(column))
                    shown.append(view->model()->headerData(column, Qt::Horizontal).toString());
            }
            QCOMPARE(table->columnCount(), shown.size());
            QStringList described;
            for (int column = 0; column < table->columnCount(); ++column)
                described.append(table->columnDescription(column));
            QCOMPARE(described, shown);
            QCOMPARE(table->rowCount(), 3);
            // The children are the cells alone, without headers: a view that shows 4 columns must
            // have 3 * 4 = 12.
            QCOMPARE(accessible(view)->childCount(), 3 * shown.size());
        }
        QAccessibleTableInterface *frozen = accessible(grid->frozenView())->tableInterface();
        // Accessible columns are counted among the shown ones: 0 is the tick, 1 the address.
        QCOMPARE(frozen->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("10.7.0.1"));

        QAccessibleInterface *tick = frozen->cellAt(1, 0);
        QVERIFY(tick->state().checkable);
        QVERIFY(!tick->state().checked);
        tick->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // The cell is asked for again, so the new state is seen through the table and not just
        // through the interface that was toggled.
        QVERIFY(frozen->cellAt(1, 0)->state().checked);
        QCOMPARE(page->controller()->multipleMap().size(), 1);

        QAccessibleInterface *selectAll = findAccessible(accessible(grid), QAccessible::CheckBox, QStringLiteral("Select all"));
        QVERIFY(selectAll);
        // One of three rows is ticked, which is neither none nor all, so the box must report the
        // mixed state.
        QCOMPARE(selectAll->state().checkStateMixed, true);
        // From the mixed state a toggle ticks the remaining rows, taking the count from 1 to 3,
        // instead of clearing the one tick.
        selectAll->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(page->controller()->multipleMap().size(), 3);
        QVERIFY(accessible(grid->selectAllBox())->state().checked);
    }

    // Walking the fleet table and ticking rows, then a reload under those ticks (what a
    // rescan does to the table): every event the views send names a cell their interface has.
    void walkingTheFleetTableAfterAReloadWarnsOfNothing()
    {
        auto *page = m_window->findChild<PcHomePage *>();
        seedFleet(4);
        QTRY_COMPARE(page->controller()->dataSource()->rows().size(), 4);
        // Static because a message handler is a plain function pointer, so the lambda may not
        // capture. A static list outlives the call, hence the clear().
        static QStringList warnings;
        warnings.clear();
        // Keeps messages that contain "accessible", the ones Qt writes when an event names a child
        // the interface does not have. Other messages are dropped while this handler is installed.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (text.contains(QLatin1String("accessible")))
                warnings.append(text);
        });
        // Reads the cells of both views the way a reader would, which also makes Qt create their
        // interfaces. The child count is asked for again at each step.
        const auto walk = [page] {
            for (FleetGridView *view : {page->grid()->frozenView(), page->grid()->mainView()}) {
                QAccessibleInterface *table = accessible(view);
                for (int i = 0; i < table->childCount(); ++i) {
                    QAccessibleInterface *cell = table->child(i);
                    QVERIFY(cell);
                    (void)cell->text(QAccessible::Name);
                }
            }
        };
        walk();
        QAccessibleTableInterface *frozen = accessible(page->grid()->frozenView())->tableInterface();
        // Ticks rows 1 to 3 of the four, so the reload below happens with ticks in place.
        for (int row = 1; row < 4; ++row)
            frozen->cellAt(row, 0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // The first four addresses come back and two new ones are added, so the table grows under
        // the ticks from 4 rows to 6.
        seedFleet(6);
        QTRY_COMPARE(page->controller()->dataSource()->rows().size(), 6);
        walk();
        // Row 5 exists only since the reload. Moving the current cell there exercises an index
        // that the table had no cell for during the first walk.
        page->grid()->mainView()->setCurrentIndex(page->grid()->mainView()->model()->index(5, 3));
        // The earlier handler is put back before the comparison, because a failed QCOMPARE returns
        // from the function at once.
        qInstallMessageHandler(previous);
        QCOMPARE(warnings, QStringList());
    }

    // The controls that show only an icon or hold their text in labels of their own carry
    // a name in the interface language, and their action does what a click does.
    void namedControlsActAsAClick_data()
    {
        // The control is an object name except for "changeIpCell", which stands for a cell of the
        // change-IP grid whose name alone is checked. The language is set before the control is
        // opened.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("change-IP stop") << "changeIpStop" << "en" << "Stop";
        QTest::newRow("change-IP stop, Chinese") << "changeIpStop" << "zh" << QStringLiteral(u"停止");
        QTest::newRow("change-IP cell") << "changeIpCell" << "en" << "127.162.1.2";
        QTest::newRow("drop zone clear") << "removeUploadFile" << "en" << "Remove file";
        QTest::newRow("drop zone clear, Chinese") << "removeUploadFile" << "zh" << QStringLiteral(u"移除文件");
        // The name carries the progress as well as the label, so monitoring must still be at its
        // very start when it is read.
        QTest::newRow("stop log") << "stopMonitorLog" << "en" << "0% Stop Log";
        QTest::newRow("stop log, Chinese") << "stopMonitorLog" << "zh" << QStringLiteral(u"0% 停止日志");
        QTest::newRow("schedule switch") << "enableSchedule" << "en" << "Enable";
        QTest::newRow("schedule switch, Chinese") << "enableSchedule" << "zh" << QStringLiteral(u"启用");
        QTest::newRow("schedule delete") << "deleteSchedule" << "en" << "Delete";
        QTest::newRow("schedule delete, Chinese") << "deleteSchedule" << "zh" << QStringLiteral(u"删除");
    }

    void namedControlsActAsAClick()
    {
        QFETCH(QString, control);
        QFETCH(QString, language);
        QFETCH(QString, name);
        Translator::instance().setLanguage(language);
        auto *page = m_window->findChild<PcHomePage *>();
        PcHomeController *fleet = page->controller();
        PlaceService *places = ServiceRegistry::instance().find<PlaceService>();
        // Undoes what a data row can leave behind: a running log, schedules, a sheet and the
        // language. It covers the early return of the cell case and failed checks too.
        const auto cleanUp = qScopeGuard([this, fleet, places] {
            fleet->monitorLogAction()->stopMonitorLog();
            for (const ScheduleModel &schedule : places->scheduleList()) {
                if (!places->delSchedule(schedule))
                    qWarning("the test's schedule could not be deleted");
            }
            if (ModalSheet *open = ModalSheet::top(m_window.get()))
                open->close();
            Translator::instance().setLanguage(QStringLiteral("en"));
        });
        seedFleet(2);
        QTRY_COMPARE(fleet->dataSource()->rows().size(), 2);
        QAccessibleTableInterface *frozen = accessible(page->grid()->frozenView())->tableInterface();
        // Ticks may have survived from the row before. A plain toggle would then clear them, so
        // the state is read first and only unticked rows are toggled.
        for (int row = 0; row < 2; ++row) {
            if (!frozen->cellAt(row, 0)->state().checked)
                frozen->cellAt(row, 0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        }
        QTRY_COMPARE(fleet->multipleMap().size(), 2);

        // Both are filled in by the branch for the control: what to act on, and how to tell
        // afterwards that it worked. The QPointer becomes null if a panel is rebuilt and the
        // widget goes with it.
        QPointer<QWidget> widget;
        std::function<bool()> done;
        if (control.startsWith(QLatin1String("changeIp"))) {
            fleet->onSegmentPressed(QStringLiteral("4"));
            QTRY_VERIFY(ModalSheet::top(m_window.get()));
            fleet->changeIpAction()->targetIpController()->setText(QStringLiteral("127.162.2.1-2"));
            fleet->changeIpAction()->changeIpListenStart();
            QVERIFY(fleet->changeIpAction()->isListening());
            if (control == u"changeIpCell") {
                auto *grid = ModalSheet::top(m_window.get())->findChild<QWidget *>(QStringLiteral("changeIpGrid"));
                QTRY_VERIFY(grid);
                QCOMPARE(accessible(grid)->tableInterface()->cellAt(1, 1)->text(QAccessible::Name), name);
                fleet->changeIpAction()->changeIpListenStop();
                // The cell has no action to perform. The listening has been stopped above and the
                // guard closes the sheet.
                return;
            }
            // The button may exist before it is shown, so the wait asks for both. The assignment
            // inside keeps the pointer current on each attempt.
            QTRY_VERIFY((widget = ModalSheet::top(m_window.get())->findChild<QWidget *>(control)) && widget->isVisible());
            done = [fleet] { return !fleet->changeIpAction()->isListening(); };
        } else if (control == u"removeUploadFile") {
            QFile firmware(m_files.filePath(QStringLiteral("a.tfw")));
            // Some bytes are written so that a real, non-empty file lies on disk. It is closed
            // before being handed over, which flushes them.
            QVERIFY(firmware.open(QIODevice::WriteOnly) && firmware.write(QByteArray(64, 'x')) == 64);
            firmware.close();
            fleet->onSegmentPressed(QStringLiteral("9"));
            QTRY_VERIFY(ModalSheet::top(m_window.get()));
            // Loads the file by the path a drop takes, so no file picker has to be dealt with. The
            // clear button is waited for next.
            fleet->upgradeAction()->dragUploadFile(firmware.fileName(), QStringLiteral("a.tfw"));
            QTRY_VERIFY((widget = ModalSheet::top(m_window.get())->findChild<QWidget *>(control)) && widget->isVisible());
            done = [fleet] { return fleet->upgradeAction()->upgradeFileName().isEmpty(); };
        } else if (control == u"stopMonitorLog") {
            fleet->monitorLogAction()->changeMonitoringCycle(QStringLiteral("1"));
            fleet->monitorLogAction()->frequencyController()->setText(QStringLiteral("3600"));
            fleet->monitorLogAction()->triggerMonitorLog();
            QVERIFY(fleet->monitorLogAction()->isMonitoring());
            // The log is started from the fleet, but its stop button sits on the first settings
            // panel, so the test goes there through the same accessible actions.
            act(m_window->findChild<QAbstractButton *>(QStringLiteral("railDestination1")), QAccessibleActionInterface::toggleAction());
            auto *settings = m_shell->findChild<PcSettingPage *>();
            QTRY_VERIFY(settings);
            act(settings->findChild<QAbstractButton *>(QStringLiteral("category0")), QAccessibleActionInterface::toggleAction());
            QTRY_VERIFY((widget = settings->findChild<QWidget *>(control)) && widget->isVisible());
            done = [fleet] { return !fleet->monitorLogAction()->isMonitoring(); };
        } else {
            QVERIFY(addSchedule(QStringLiteral("a11yschedule")));
            act(m_window->findChild<QAbstractButton *>(QStringLiteral("railDestination1")), QAccessibleActionInterface::toggleAction());
            auto *settings = m_shell->findChild<PcSettingPage *>();
            QTRY_VERIFY(settings);
            // Another category first: choosing the schedules builds their table afresh.
            act(settings->findChild<QAbstractButton *>(QStringLiteral("category0")), QAccessibleActionInterface::toggleAction());
            act(settings->findChild<QAbstractButton *>(QStringLiteral("category5")), QAccessibleActionInterface::toggleAction());
            auto *panels = settings->findChild<QStackedWidget *>(QStringLiteral("panels"));
            // Searched for in the panel that is showing, so that a control of the same name on
            // another panel is not picked up.
            QTRY_VERIFY((widget = panels->currentWidget()->findChild<QWidget *>(control)) && widget->isVisible());
            if (control == u"enableSchedule")
                done = [places] { return !places->scheduleList().first().enable.value_or(true); };
            else
                done = [this] { return m_window->findChild<QWidget *>(QStringLiteral("confirmDelete")) != nullptr; };
        }
        QAccessibleInterface *iface = accessible(widget);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QVERIFY(iface->actionInterface());
        const QStringList actions = iface->actionInterface()->actionNames();
        // A checkable control offers toggle and a plain button press. The available one is chosen,
        // and the check below fails with the offered names if neither is there.
        const QString action = actions.contains(QAccessibleActionInterface::toggleAction()) ? QAccessibleActionInterface::toggleAction()
                                                                                           : QAccessibleActionInterface::pressAction();
        QVERIFY2(actions.contains(action), qPrintable(actions.join(u',')));
        iface->actionInterface()->doAction(action);
        QTRY_VERIFY(done());
        // Rejected so that the schedule stays; the guard removes it. On rows without a
        // confirmation nothing is found and this does nothing.
        if (auto *confirm = m_window->findChild<QMessageBox *>(QStringLiteral("confirmDelete")))
            confirm->reject();
    }


    // With a screen reader on and every cell of a page read, as it does walking the table, a
    // tick or a reload of the same rows leaves the cells it holds in place: the ticked row's
    // cell only reports its new state. The table hears of each change (it is told only while
    // a reader is on), so forgetting its cells there would show here.
    void tickAndReloadLeaveTheReadCellsInPlace()
    {
        auto *page = m_window->findChild<PcHomePage *>();
        seedFleet(4);
        QTRY_COMPARE(page->controller()->dataSource()->rows().size(), 4);
        int tableChanges = 0;
        // The reader's callback captures nothing, so it reaches the local counter through this
        // static pointer, which is set again on each run before the reader exists.
        static int *heard = nullptr;
        heard = &tableChanges;
        const ScreenReader reader([](QAccessibleEvent *event) {
            if (event->type() == QAccessible::TableModelChanged)
                ++*heard;
        });
        // The views report changes only to an active reader. Without this check the rest could
        // pass with nothing having been sent.
        QVERIFY(QAccessible::isActive());
        // Collects the unique id of each cell in both views. Qt gives an id to an interface when
        // it first registers it, so a cell that was forgotten and created again would come back
        // with another id.
        const auto readAll = [page] {
            QList<QAccessible::Id> cells;
            for (FleetGridView *view : {page->grid()->frozenView(), page->grid()->mainView()}) {
                QAccessibleInterface *table = accessible(view);
                for (int i = 0; i < table->childCount(); ++i) {
                    QAccessibleInterface *cell = table->child(i);
                    (void)cell->text(QAccessible::Name);
                    cells.append(QAccessible::uniqueId(cell));
                }
            }
            return cells;
        };
        const QList<QAccessible::Id> before = readAll();
        QAccessibleTableInterface *frozen = accessible(page->grid()->frozenView())->tableInterface();
        // The row may still be ticked from an earlier test, so the expected state is the opposite
        // of the one found and not a fixed one.
        const bool ticked = frozen->cellAt(2, 0)->state().checked;
        frozen->cellAt(2, 0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(frozen->cellAt(2, 0)->state().checked, !ticked);
        QCOMPARE(readAll(), before);
        // A reload with the same rows (what each scan round does) keeps them as well.
        page->controller()->refreshDataSource();
        // Gives queued updates their turn, so that a late table change is counted and can do its
        // damage before the ids are compared.
        QCoreApplication::processEvents();
        // Proves that the table was told of a change at all. Otherwise the equal ids below would
        // show nothing.
        QVERIFY(tableChanges > 0);
        QCOMPARE(readAll(), before);
    }

    // Each checkable or pressable control of the sheets, panels and pager does through its
    // accessible action what a click on it does.
    void controlsActAsAClickDoes_data()
    {
        // The effect is a closure stored with the row. It runs only after the action, so it must
        // look up sheets and dialogs itself at that time.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("action");
        QTest::addColumn<Effect>("effect");
        const QString toggle = QAccessibleActionInterface::toggleAction();
        const QString press = QAccessibleActionInterface::pressAction();
        // Finds the controller when called, not when the rows are built, so that the closures hold
        // no pointer of their own to it.
        const auto fleet = [this] { return m_window->findChild<PcHomePage *>()->controller(); };
        // The sheet opens with the opposite choice set: "switchModeNo" starts at restart type 2,
        // so ending at 1 shows that the action made the choice.
        QTest::newRow("mode sheet Yes") << "switchModeNo" << "restartYes" << toggle
                                        << Effect{[fleet] { return fleet()->modeSwitchAction()->restartType() == 1; }};
        QTest::newRow("mode sheet No") << "switchModeYes" << "restartNo" << toggle
                                       << Effect{[fleet] { return fleet()->modeSwitchAction()->restartType() == 2; }};
        QTest::newRow("sheet close") << "switchModeNo" << "sheetCloseButton" << press
                                     << Effect{[this] { return ModalSheet::top(m_window.get()) == nullptr; }};
        // The pager has three records at one per page, so there are pages 1 to 3. Starting from
        // page 1, next must give 2 and last must give 3.
        QTest::newRow("pager page 2") << "pager" << "pagerPage2" << toggle << Effect{[fleet] { return fleet()->pageIndex() == 2; }};
        QTest::newRow("pager page 3") << "pager" << "pagerPage3" << toggle << Effect{[fleet] { return fleet()->pageIndex() == 3; }};
        QTest::newRow("pager next") << "pager" << "pagerNext" << press << Effect{[fleet] { return fleet()->pageIndex() == 2; }};
        QTest::newRow("pager last") << "pager" << "pagerLast" << press << Effect{[fleet] { return fleet()->pageIndex() == 3; }};
        // Compared with the value goTo() stored when it opened the panel, so the row passes
        // whichever way the switch stood before.
        QTest::newRow("auto-scan switch") << "general" << "autoScanSwitch" << toggle << Effect{[this] {
            return m_shell->findChild<PcSettingPage *>()->controller()->enableScanLoop() != m_scanLoopBefore;
        }};
        QTest::newRow("show password") << "adminSheet" << "showPassword" << toggle << Effect{[this] {
            auto *field = ModalSheet::top(m_window.get())->findChild<SettingTextField *>(QStringLiteral("adminPassword"));
            return field->findChild<QLineEdit *>()->echoMode() == QLineEdit::Normal;
        }};
        // Both buttons are checked: choosing the minute has to release the hour as well.
        QTest::newRow("time picker minute") << "timePicker" << "minuteButton" << toggle << Effect{[] {
            TimePickerDialog *picker = openTimePicker();
            return picker && picker->findChild<QAbstractButton *>(QStringLiteral("minuteButton"))->isChecked()
                   && !picker->findChild<QAbstractButton *>(QStringLiteral("hourButton"))->isChecked();
        }};
        QTest::newRow("time picker input mode") << "timePicker" << "modeToggle" << press << Effect{[] {
            TimePickerDialog *picker = openTimePicker();
            return picker && picker->isInputMode();
        }};
    }

    void controlsActAsAClickDoes()
    {
        QFETCH(QString, where);
        QFETCH(QString, name);
        QFETCH(QString, action);
        QFETCH(Effect, effect);
        // Set before goTo(), so that a place that opened only in part is left again too.
        const auto cleanUp = qScopeGuard([this] { leave(); });
        QWidget *scope = goTo(where);
        QVERIFY(scope);
        // Found by walking down the accessible tree, not by a widget search, so a control that a
        // reader cannot reach fails here even if it exists.
        QAccessibleInterface *iface = controlInterface(scope, name);
        QVERIFY2(iface, qPrintable(name));
        QVERIFY(iface->actionInterface());
        QVERIFY2(iface->actionInterface()->actionNames().contains(action),
                 qPrintable(iface->actionInterface()->actionNames().join(u',')));
        iface->actionInterface()->doAction(action);
        QTRY_VERIFY(effect());
    }

    // A drop-down's item, toggled through its accessible action in the closed list, is chosen
    // as a click in the open list chooses it: the drop-down shows it and its choice is made.
    void dropDownItemsAreChosenByTheirAction_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Effect>("effect");
        // The closures compare with members the test body fills in after opening the place,
        // because these rows are built before that.
        QTest::newRow("language") << "general" << "language" << Effect{[this] { return Translator::instance().language() != m_languageBefore; }};
        QTest::newRow("scan threads") << "general" << "threadCount" << Effect{[this] {
            PcSettingController *settings = m_shell->findChild<PcSettingPage *>()->controller();
            return settings->threadCountSelectedValue() != m_threadsBefore;
        }};
        // Its choice is read when the schedule is saved: the sheet shows it.
        QTest::newRow("schedule action") << "timePicker" << "action" << Effect{[] { return true; }};
        // Page size is put back to 500 after these tests, so 1000 can come only from the item
        // toggled here.
        QTest::newRow("rows per page") << "fleet" << "pagerRowsPerPage" << Effect{[this] {
            return m_window->findChild<PcHomePage *>()->controller()->rowsPerPage() == 1000;
        }};
        QTest::newRow("work mode") << "switchModeYes" << "workMode" << Effect{[] { return true; }};
    }

    void dropDownItemsAreChosenByTheirAction()
    {
        QFETCH(QString, where);
        QFETCH(QString, name);
        QFETCH(Effect, effect);
        // Thread count and page size are changed by the action itself, so they are restored here
        // as well. The settings page may be missing if the place could not be opened, hence the
        // test.
        const auto cleanUp = qScopeGuard([this] {
            if (PcSettingPage *settings = m_shell->findChild<PcSettingPage *>())
                settings->controller()->changeThreadCount(m_threadsBefore);
            m_window->findChild<PcHomePage *>()->controller()->changeRowsPerPage(500);
            leave();
        });
        QWidget *scope = goTo(where);
        QVERIFY(scope);
        // The drop-down is on the schedule sheet, beneath the picker that goTo() leaves open,
        // where it would not act. The picker is dismissed and the search moves to the sheet.
        if (where == u"timePicker") {
            openTimePicker()->done(QDialog::Rejected);
            scope = ModalSheet::top(m_window.get());
        }
        // Read after the place is open and before the toggle, so the effects have a baseline.
        m_threadsBefore = m_shell->findChild<PcSettingPage *>()->controller()->threadCountSelectedValue();
        m_languageBefore = Translator::instance().language();
        auto *box = scope->findChild<QComboBox *>(name);
        QVERIFY2(box, qPrintable(name));
        // Picks an item that is not the current one: index 1 when 0 is current, otherwise 0. The
        // list needs at least two entries for this.
        const int other = box->currentIndex() == 0 ? 1 : 0;
        // The first child of Qt's accessible combo box is its item list, which can be reached
        // without opening the drop-down.
        QAccessibleInterface *list = accessible(box)->child(0);
        QVERIFY(list && list->role() == QAccessible::List);
        QAccessibleInterface *item = list->child(other);
        QVERIFY(item && item->actionInterface());
        QVERIFY(item->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(effect());
        // A new language builds the panel anew.
        if (name != u"language")
            QCOMPARE(scope->findChild<QComboBox *>(name)->currentIndex(), other);
    }

    // Controls that show only an icon, and fields named by a label apart, carry a name in the
    // interface language; the switch and delete button of a schedule's row are reached through
    // the table, as their cell's children.
    void iconControlsAreNamed_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // One entry per control with both translations. The loop turns the 14 entries into 28 data
        // rows, named for example "shopButton, English".
        const struct
        {
            const char *where;
            const char *name;
            const char *english;
            const char16_t *chinese;
        } rows[] = {
            {"fleet", "shopButton", "Shop", u"商店"},
            {"fleet", "helpButton", "Help", u"帮助"},
            {"columnsSheet", "sheetCloseButton", "Close", u"关闭"},
            {"adminSheet", "showPassword", "Show password", u"显示密码"},
            {"general", "autoScanSwitch", "Enable", u"启用"},
            {"timePicker", "hourInput", "Hour", u"小时"},
            {"timePicker", "minuteInput", "Minute", u"分钟"},
            {"timePicker", "hourButton", "Hour", u"小时"},
            {"timePicker", "minuteButton", "Minute", u"分钟"},
            {"fleet", "selectAll", "Select all", u"全选"},
            {"fleet", "searchClear", "Clear", u"清除"},
            {"segmentsTable", "enableSegment", "Enable", u"启用"},
            {"schedulesTable", "enableSchedule", "Enable", u"启用"},
            {"schedulesTable", "deleteSchedule", "Delete", u"删除"},
        };
        for (const auto &row : rows) {
            QTest::addRow("%s, English", row.name) << row.where << row.name << "en" << QString::fromLatin1(row.english);
            QTest::addRow("%s, Chinese", row.name) << row.where << row.name << "zh" << QString::fromUtf16(row.chinese);
        }
    }

    void iconControlsAreNamed()
    {
        QFETCH(QString, where);
        QFETCH(QString, name);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // Set before the place is opened, so that what is built on the way is built in this
        // language.
        Translator::instance().setLanguage(language);
        const auto cleanUp = qScopeGuard([this] { leave(); });
        QWidget *scope = goTo(where);
        QVERIFY(scope);
        QAccessibleInterface *iface = controlInterface(scope, name);
        // A null here means that no path leads to the control from the scope's interface. Being
        // reachable is thus part of what is tested.
        QVERIFY2(iface, qPrintable(name));
        QCOMPARE(iface->text(QAccessible::Name), expected);
    }

    // The auto-scan switch, toggled through its action with a reader on, tells the reader its
    // new state and stays the same valid control, so the reader reads the state it now has.
    void autoScanSwitchReportsItsNewState()
    {
        const auto cleanUp = qScopeGuard([this] { leave(); });
        QWidget *panel = goTo(QStringLiteral("general"));
        QVERIFY(panel);
        // The objects whose checked state the reader was told changed.
        static QList<QObject *> *checkedChanges = nullptr;
        QList<QObject *> heard;
        checkedChanges = &heard;
        const ScreenReader reader([](QAccessibleEvent *event) {
            // The type is tested first because only a StateChanged event may be cast to the class
            // that carries the changed states.
            if (event->type() == QAccessible::StateChanged
                && static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked)
                checkedChanges->append(event->object());
        });
        auto *control = panel->findChild<QAbstractButton *>(QStringLiteral("autoScanSwitch"));
        QVERIFY(control);
        QAccessibleInterface *iface = accessible(control);
        const bool before = iface->state().checked;
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // The setting itself must change first; the later checks then show that the interface
        // reports the same value.
        QTRY_COMPARE(m_shell->findChild<PcSettingPage *>()->controller()->enableScanLoop(), !before);
        // Lets queued notifications and any rebuilding of the panel happen before the control is
        // judged.
        QCoreApplication::processEvents();
        QVERIFY(heard.contains(control));
        // The interface taken before the toggle must still be usable, and the search must find the
        // same button. A panel that replaced its switch would leave the reader on a control that
        // is gone.
        QVERIFY(iface->isValid());
        QCOMPARE(iface->state().checked, !before);
        QCOMPARE(panel->findChild<QAbstractButton *>(QStringLiteral("autoScanSwitch")), control);
    }

    // Under an open sheet the page takes no action from assistive technology either, and says
    // so; once the sheet is closed it acts again.
    void controlsUnderASheetDoNotAct()
    {
        const auto cleanUp = qScopeGuard([this] { leave(); });
        QVERIFY(goTo(QStringLiteral("columnsSheet")));
        auto *help = m_window->findChild<QAbstractButton *>(QStringLiteral("helpButton"));
        auto *rescan = m_window->findChild<QAbstractButton *>(QStringLiteral("rescan"));
        for (QAbstractButton *covered : {help, rescan}) {
            QVERIFY(accessible(covered)->state().disabled);
            QVERIFY(accessible(covered)->actionInterface()->actionNames().isEmpty());
            // Performed although no action is offered, since a client can call it without asking
            // first.
            accessible(covered)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        // Waits for a late effect. The next two checks then look for a dialog and for a running
        // scan.
        QTest::qWait(300);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!m_window->findChild<PcHomePage *>()->controller()->isScanning());
        ModalSheet *sheet = ModalSheet::top(m_window.get());
        // The layer must not disable itself: while the page is covered, the close button on the
        // sheet stays operable.
        QVERIFY(!accessible(sheet->findChild<QAbstractButton *>(QStringLiteral("sheetCloseButton")))->state().disabled);
        sheet->close();
        // Checked without waiting, so closing the sheet has to release the page within the call.
        QVERIFY(!accessible(help)->state().disabled);
        QVERIFY(!accessible(rescan)->state().disabled);
    }

    // Beneath a sheet, an alert or the time picker a field takes no text through the
    // accessibility interface, as it takes none from the keyboard: nothing inserted, deleted,
    // replaced or set reaches it or what it edits. Once the layer is gone it takes text again.
    void fieldsBeneathALayerTakeNoText_data()
    {
        // The layers are the names raiseLayer() knows. The field is searched for in what lies
        // beneath, which is the page for the first row and a sheet for the other two.
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QString>("field");
        QTest::newRow("search field under a sheet") << "columnsSheet" << "searchField";
        QTest::newRow("schedule count under the time picker") << "timePicker" << "count";
        QTest::newRow("command under an alert over its sheet") << "sendCommandAlert" << "commandField";
    }

    void fieldsBeneathALayerTakeNoText()
    {
        QFETCH(QString, layer);
        QFETCH(QString, field);
        const auto cleanUp = qScopeGuard([this] { leave(); });
        QWidget *beneath = raiseLayer(layer);
        QVERIFY(beneath);
        QPointer<QWidget> target = beneath->findChild<QWidget *>(field);
        QVERIFY(target);
        // A labelled field is a wrapper, and the text interface belongs to the line edit inside
        // it. A field that is no such wrapper is used as it is.
        if (auto *labelled = qobject_cast<SettingTextField *>(target.data()))
            target = labelled->findChild<QLineEdit *>();
        QAccessibleInterface *iface = accessible(target);
        QVERIFY(iface && iface->editableTextInterface() && iface->textInterface());
        QVERIFY(iface->state().disabled);
        const QString before = iface->text(QAccessible::Value);
        // Where the test can reach the controller, the edited value is compared too. For the other
        // fields this stays empty and the comparison below is skipped.
        const QString edited = fieldController(field) ? fieldController(field)->text() : QString();

        // Tries the four ways a client can change text: insert, replace the whole, delete the
        // whole, and set the value. The field is compared once after all four.
        iface->editableTextInterface()->insertText(0, QStringLiteral("7"));
        iface->editableTextInterface()->replaceText(0, iface->textInterface()->characterCount(), QStringLiteral("7"));
        iface->editableTextInterface()->deleteText(0, iface->textInterface()->characterCount());
        iface->setText(QAccessible::Value, QStringLiteral("7"));
        QCOMPARE(iface->text(QAccessible::Value), before);
        if (TextFieldController *text = fieldController(field))
            QCOMPARE(text->text(), edited);

        // The same field, uncovered, takes the text.
        QWidget *top = QApplication::activeModalWidget();
        // A picker or alert is a dialog and is dismissed alone, because the sheet beneath it holds
        // the field. The columns sheet is itself the layer, so there the sheet is closed.
        if (auto *dialog = qobject_cast<QDialog *>(top))
            dialog->done(QDialog::Rejected);
        else if (ModalSheet *sheet = layer == u"columnsSheet" ? ModalSheet::top(m_window.get()) : nullptr)
            sheet->close();
        // The field may be enabled again a little later, and the QPointer ends the test cleanly if
        // it was destroyed in the meantime.
        QTRY_VERIFY(target && target->isEnabled());
        iface = accessible(target);
        iface->editableTextInterface()->insertText(0, QStringLiteral("7"));
        // Inserting at position 0 puts the digit in front: a field that held "1" must now read
        // "71". This also shows that the calls above named a field able to take text.
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("7") + before);
    }

    // Beneath a sheet, an alert or the time picker everything reports itself disabled or not
    // showing, down to a table's cells and a drop-down's items: a screen reader presents none
    // of it as something to operate.
    void nothingBeneathALayerReportsItselfEnabled_data()
    {
        QTest::addColumn<QString>("layer");
        QTest::newRow("the fleet page under a sheet") << "columnsSheet";
        QTest::newRow("the fleet page under an alert") << "alert";
        QTest::newRow("the schedule sheet under the time picker") << "timePicker";
        QTest::newRow("the send-command sheet under an alert") << "sendCommandAlert";
    }

    void nothingBeneathALayerReportsItselfEnabled()
    {
        QFETCH(QString, layer);
        const auto cleanUp = qScopeGuard([this] { leave(); });
        QWidget *beneath = raiseLayer(layer);
        QVERIFY(beneath);
        QStringList enabled;
        // Gathers offenders instead of stopping at the first, so a failure lists everything
        // beneath the layer that still claims to be usable.
        walkEnabled(accessible(beneath), enabled);
        QVERIFY2(enabled.isEmpty(), qPrintable(enabled.join(QStringLiteral(", "))));
    }

    // A stack shows one page and keeps the others disabled: once a firmware file is loaded the
    // upgrade zone's upload button is out of sight, and it neither offers nor takes a press.
    void aStacksHiddenPageDoesNotAct()
    {
        // The loaded file is removed before the sheet is closed, so that the next upgrade sheet
        // starts with an empty zone.
        const auto cleanUp = qScopeGuard([this] {
            m_window->findChild<PcHomePage *>()->controller()->upgradeAction()->removeUploadFile();
            leave();
        });
        QFile firmware(m_files.filePath(QStringLiteral("hidden.tfw")));
        QVERIFY(firmware.open(QIODevice::WriteOnly) && firmware.write(QByteArray(64, 'x')) == 64);
        firmware.close();
        seedFleet(1);
        PcHomeController *fleet = m_window->findChild<PcHomePage *>()->controller();
        QTRY_COMPARE(fleet->dataSource()->rows().size(), 1);
        // The upgrade works on ticked miners, so the one row is ticked before its segment is
        // pressed.
        fleet->handleTableListCheckBox(fleet->dataSource()->rows(), {});
        fleet->onSegmentPressed(QStringLiteral("9"));
        QTRY_VERIFY(ModalSheet::top(m_window.get()));
        fleet->upgradeAction()->dragUploadFile(firmware.fileName(), QStringLiteral("hidden.tfw"));
        // The clear button showing means that the stack has turned to its page for a loaded file,
        // which puts the upload button on the page behind.
        QTRY_VERIFY(ModalSheet::top(m_window.get())->findChild<QWidget *>(QStringLiteral("removeUploadFile"))->isVisible());
        // The button still exists on the hidden page, so it can be found and asked even though
        // nobody sees it.
        QAccessibleInterface *upload = accessible(ModalSheet::top(m_window.get())->findChild<QAbstractButton *>(QStringLiteral("uploadFile")));
        QVERIFY(upload->state().disabled);
        QVERIFY(upload->actionInterface()->actionNames().isEmpty());
        upload->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTest::qWait(300);
        // A press that got through would have opened the file picker, which is modal.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Qt's own dialogs speak the interface language: the file picker the upgrade sheet opens
    // labels its buttons and fields in it, and follows a change of language.
    void filePickerSpeaksTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("fileName");
        // The expected text contains the "&" of the shortcut key, because QLabel::text() returns
        // the string as it was set and not as it is drawn.
        QTest::newRow("English") << "en" << "Cancel" << "File &name:";
        QTest::newRow("Chinese") << "zh" << QStringLiteral(u"取消") << QStringLiteral(u"文件名称(&N)：");
    }

    void filePickerSpeaksTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, cancel);
        QFETCH(QString, fileName);
        const auto cleanUp = qScopeGuard([this] { leave(); });
        Translator::instance().setLanguage(language);
        seedFleet(1);
        PcHomeController *fleet = m_window->findChild<PcHomePage *>()->controller();
        QTRY_COMPARE(fleet->dataSource()->rows().size(), 1);
        fleet->handleTableListCheckBox(fleet->dataSource()->rows(), {});
        fleet->onSegmentPressed(QStringLiteral("9"));
        QTRY_VERIFY(ModalSheet::top(m_window.get()));
        // Clicked as a user would, so the picker comes from the sheet's own path and not from a
        // direct controller call.
        ModalSheet::top(m_window.get())->findChild<QAbstractButton *>(QStringLiteral("uploadFile"))->click();
        QPointer<QFileDialog> picker;
        QTRY_VERIFY((picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())));
        // Reads the texts from the dialog's child widgets on each call, so the same helper serves
        // before and after the switch of language. It needs a picker drawn by Qt, as a native one
        // has no such children.
        const auto shown = [&picker] {
            QStringList texts;
            for (const QAbstractButton *button : picker->findChildren<QAbstractButton *>())
                texts.append(button->text());
            for (const QLabel *label : picker->findChildren<QLabel *>())
                texts.append(label->text());
            return texts;
        };
        QVERIFY2(shown().contains(cancel), qPrintable(shown().join(u'|')));
        QVERIFY2(shown().contains(fileName), qPrintable(shown().join(u'|')));
        // The other language, while the picker is open.
        Translator::instance().setLanguage(language == u"en" ? QStringLiteral("zh") : QStringLiteral("en"));
        // It is enough that the first language's "Cancel" text goes away while the dialog stays
        // open. The wait allows the relabelling to arrive through the event loop.
        QTRY_VERIFY2(!shown().contains(cancel), qPrintable(shown().join(u'|')));
        picker->reject();
    }

private:
    // `count` records of the current farm, on loopback addresses nothing answers (the
    // change-IP sheet asks them), shown in the table.
    void seedFleet(int count)
    {
        QStringList addresses;
        for (int i = 1; i <= count; ++i)
            addresses.append(QStringLiteral("127.162.1.%1").arg(i));
        seedFleet(addresses);
    }

    // One record of the current farm per address, shown in the table.
    void seedFleet(const QStringList &addresses)
    {
        // Records are stored under the farm that is current at this moment, so that farm must be
        // the one the table shows.
        const QString place = ServiceRegistry::instance().find<PlaceService>()->currentPlaceId();
        QList<MachineLogModel> records;
        for (const QString &address : addresses) {
            MachineLogModel record;
            record.placeId = place;
            record.ip = address;
            // Derived from the address, so it differs between the records of one call and is the
            // same again when an address is seeded later.
            record.dna = QStringLiteral("seed-") + address;
            records.append(record);
        }
        auto &dao = ServiceRegistry::instance().find<DbService>()->machineDao();
        // Emptied first, so that the table ends up with exactly the given addresses and a caller
        // can wait for a fixed number of rows.
        QVERIFY(dao.cleanMachineLog(place).isOk());
        QVERIFY(dao.saveBatchMachineLog(records).isOk());
        m_window->findChild<PcHomePage *>()->controller()->refreshDataSource();
    }


    // Raises `layer` as an operator does and returns what lies beneath it: the fleet page under
    // the custom-columns sheet ("columnsSheet") or the static-address warning ("alert"), the
    // schedule sheet under its time picker, or the send-command sheet under an alert.
    QWidget *raiseLayer(const QString &layer)
    {
        auto *page = m_window->findChild<PcHomePage *>();
        PcHomeController *fleet = page->controller();
        // goTo() returns the sheet it opened, but the caller wants what is covered. The result is
        // therefore used only to tell success from failure.
        if (layer == u"columnsSheet")
            return goTo(layer) ? page : nullptr;
        if (layer == u"timePicker")
            return goTo(layer) ? ModalSheet::top(m_window.get()) : nullptr;
        // The two remaining layers start from an operation on ticked miners. Two rows are seeded,
        // waited for and ticked before the segment is pressed.
        seedFleet(2);
        if (!QTest::qWaitFor([fleet] { return fleet->dataSource()->rows().size() == 2; }))
            return nullptr;
        fleet->handleTableListCheckBox(fleet->dataSource()->rows(), {});
        if (layer == u"alert") {
            fleet->onSegmentPressed(QStringLiteral("10"));
            return QTest::qWaitFor([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }) ? page : nullptr;
        }
        fleet->onSegmentPressed(QStringLiteral("6"));
        if (!QTest::qWaitFor([this] { return ModalSheet::top(m_window.get()); }))
            return nullptr;
        // Raised directly on the page while the sheet is open, so the alert covers the sheet and
        // the sheet becomes the widget returned.
        page->alert(QStringLiteral(u"错误"), QStringLiteral(u"请选择机器"));
        return QTest::qWaitFor([] { return QApplication::activeModalWidget(); }) ? ModalSheet::top(m_window.get()) : nullptr;
    }

    // What a field's text edits, for the fields whose controller the test can reach.
    TextFieldController *fieldController(const QString &field) const
    {
        if (field == u"searchField")
            return m_window->findChild<PcHomePage *>()->controller()->searchController();
        // Null means that there is no controller to compare; the caller then checks the field's
        // own text alone.
        return nullptr;
    }

    // Adds to `enabled` every interface beneath `iface` (itself included) that reports itself
    // enabled and showing, by role, name and class.
    static void walkEnabled(QAccessibleInterface *iface, QStringList &enabled, int depth = 0)
    {
        // The depth limit ends the walk in a tree that leads back into itself, which would
        // otherwise recurse without end.
        if (!iface || depth > 40)
            return;
        const QAccessible::State state = iface->state();
        // A disabled parent does not end the walk. Its children are still asked, since a cell or
        // item could report itself enabled on its own.
        if (!state.disabled && !state.invisible) {
            // Passing the name and class in one arg() call fills both places at once, so a "%3"
            // inside a control's name is not taken for a placeholder. Items without a QObject are
            // listed as "item".
            enabled.append(QStringLiteral("%1 \"%2\" (%3)")
                               .arg(int(iface->role()))
                               .arg(iface->text(QAccessible::Name),
                                    iface->object() ? QLatin1String(iface->object()->metaObject()->className()) : QLatin1String("item")));
        }
        for (int i = 0; i < iface->childCount(); ++i)
            walkEnabled(iface->child(i), enabled, depth + 1);
    }

    // Opens `where` as an operator gets there and returns what the controls are looked for in.
    QWidget *goTo(const QString &where)
    {
        // Returns null for an unknown name and for places it could not open. Some branches also
        // change settings or store data, so a caller has to pair this with leave().
        PcHomeController *fleet = m_window->findChild<PcHomePage *>()->controller();
        if (where == u"fleet")
            return m_window.get();
        if (where == u"pager") {
            // Three records at one row per page make three pages. The button of page 3 is waited
            // for, since its presence shows that the pager has caught up with both changes.
            seedFleet(3);
            fleet->changeRowsPerPage(1);
            return QTest::qWaitFor([this] { return m_window->findChild<QWidget *>(QStringLiteral("pagerPage3")); })
                       ? m_window->findChild<PcHomePage *>()
                       : nullptr;
        }
        if (where.startsWith(u"switchMode")) {
            seedFleet(2);
            fleet->handleTableListCheckBox(fleet->dataSource()->rows(), {});
            // Set before the sheet opens, so it starts with the choice the name ends in:
            // "switchModeYes" gives 1, "switchModeNo" gives 2.
            fleet->modeSwitchAction()->setRestartType(where.endsWith(u"Yes") ? 1 : 2);
            fleet->onSegmentPressed(QStringLiteral("5"));
            return QTest::qWaitFor([this] { return ModalSheet::top(m_window.get()); }) ? ModalSheet::top(m_window.get()) : nullptr;
        }
        if (where == u"columnsSheet") {
            m_window->findChild<QAbstractButton *>(QStringLiteral("customColumns"))->click();
            return QTest::qWaitFor([this] { return ModalSheet::top(m_window.get()); }) ? ModalSheet::top(m_window.get()) : nullptr;
        }
        if (where == u"adminSheet") {
            openSettings(6, QStringLiteral("changeAdminAccount"));
            return ModalSheet::top(m_window.get());
        }
        if (where == u"general") {
            QWidget *panel = openCategory(0);
            // Remembered once the page exists and before a test can flip the switch. leave() puts
            // this value back.
            m_scanLoopBefore = m_shell->findChild<PcSettingPage *>()->controller()->enableScanLoop();
            return panel;
        }
        if (where == u"timePicker") {
            // Schedules are added only while the farm scans by itself.
            openCategory(0);
            PcSettingController *settings = m_shell->findChild<PcSettingPage *>()->controller();
            // Stored before the scan loop is switched on in the next line, so that leave() can
            // undo that.
            m_scanLoopBefore = settings->enableScanLoop();
            settings->switchAutoScanLoop(true);
            openSettings(5, QStringLiteral("addSchedule"));
            ModalSheet *sheet = ModalSheet::top(m_window.get());
            if (!sheet)
                return nullptr;
            // The click has to return with the picker still open, as the wait for it comes
            // afterwards.
            sheet->findChild<QAbstractButton *>(QStringLiteral("pickTime"))->click();
            return QTest::qWaitFor([] { return openTimePicker(); }) ? openTimePicker() : nullptr;
        }
        if (where == u"segmentsTable") {
            PlaceService *places = PlaceService::to();
            const std::optional<Place> farm = places->currentPlace();
            if (!farm)
                return nullptr;
            // A segment already stored is reused. The && adds one only when the list is empty, so
            // calling this twice does not store it twice.
            if (places->getSegmentListByPlaceId(places->currentPlaceId()).isEmpty()
                && !places->addNetworkSegment(*farm, QStringLiteral("127.162.9.1-3"), std::nullopt).isOk())
                return nullptr;
            QWidget *panel = openCategory(2);
            // The panel may have been built before the segment was stored.
            m_shell->findChild<PcSettingPage *>()->controller()->update({SettingUpdateIds::scanIpSetting});
            // Waits for the switch inside a row, not just for the table, because the table can be
            // there before its rows are.
            return panel && QTest::qWaitFor([panel] { return panel->findChild<QWidget *>(QStringLiteral("enableSegment")); })
                       ? panel->findChild<QWidget *>(QStringLiteral("segmentTable"))
                       : nullptr;
        }
        if (where == u"schedulesTable") {
            if (!addSchedule(QStringLiteral("namedschedule")))
                return nullptr;
            // Another category is chosen first, so that the schedule panel is entered anew after
            // the schedule was stored and its table includes it.
            openCategory(0);
            QWidget *panel = openCategory(5);
            return panel ? panel->findChild<QWidget *>(QStringLiteral("scheduleTable")) : nullptr;
        }
        return nullptr;
    }

    // An enabled schedule of the current farm, Mondays at 03:00.
    static bool addSchedule(const QString &id)
    {
        // Stored through the service and not through the sheet, so it needs no open layer. The
        // caller chooses an id that no other stored schedule uses.
        ScheduleModel schedule;
        schedule.id = id;
        schedule.placeId = PlaceService::to()->currentPlaceId();
        schedule.action = QStringLiteral("1");
        schedule.time = QStringLiteral("03:00");
        schedule.repeat = QStringList{QStringLiteral("1")};
        schedule.count = 1;
        schedule.enable = true;
        // The same moment as above in cron form: minute 0, hour 3, weekday 1. It has to be changed
        // together with `time` and `repeat`.
        schedule.scheduleCode = QStringLiteral("0 3 * * 1");
        return PlaceService::to()->addSchedule(schedule).isOk();
    }

    // What assistive technology sees of the control named `name` in `scope`: reached from the
    // scope's own interface downwards, the way a screen reader walks the window.
    static QAccessibleInterface *controlInterface(QWidget *scope, const QString &name)
    {
        if (QAccessibleInterface *found = findNamedObject(accessible(scope), name))
            return found;
        // An action shown as a field's button is the button.
        if (auto *item = scope->findChild<QAction *>(name)) {
            // An action is no widget and has no place in the tree. Its associated objects can
            // include the field itself, so the tool button that shows the action is picked out.
            for (QObject *shown : item->associatedObjects()) {
                if (auto *button = qobject_cast<QToolButton *>(shown))
                    return accessible(button);
            }
        }
        return nullptr;
    }

    // Back to the fleet page with nothing open, the way the tests start.
    void leave()
    {
        // Dialogs can lie on top of one another, so this repeats until none is left. Events are
        // processed in between, so that a closing dialog is really gone before the next look.
        while (QWidget *modal = QApplication::activeModalWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
            QCoreApplication::processEvents();
        }
        // Sheets come after the dialogs, which lie above them. Each pass closes the top one and
        // uncovers the next.
        while (ModalSheet *open = ModalSheet::top(m_window.get()))
            open->close();
        PcHomeController *fleet = m_window->findChild<PcHomePage *>()->controller();
        if (fleet->rowsPerPage() != 500)
            fleet->changeRowsPerPage(500);
        // Deleting changes the service's list: walk a copy.
        const QList<ScheduleModel> schedules = PlaceService::to()->scheduleList();
        for (const ScheduleModel &schedule : schedules) {
            if (!PlaceService::to()->delSchedule(schedule))
                qWarning("the test's schedule could not be deleted");
        }
        // A segment would have the auto-scan of the next test scan it.
        for (const Segment &segment : PlaceService::to()->getSegmentListByPlaceId(PlaceService::to()->currentPlaceId())) {
            if (!PlaceService::to()->delNetworkSegment(PlaceService::to()->currentPlaceId(), segment.segment.value_or(QString())))
                qWarning("the test's segment could not be deleted");
        }
        PcSettingPage *settings = m_shell->findChild<PcSettingPage *>();
        // The page may not have been created yet. The switch is moved only when it differs from
        // the remembered value, which goTo() records for the places that depend on it.
        if (settings && settings->controller()->enableScanLoop() != m_scanLoopBefore)
            settings->controller()->switchAutoScanLoop(m_scanLoopBefore);
        Translator::instance().setLanguage(QStringLiteral("en"));
    }

    // Chooses settings category `category` and returns its panel once built.
    QWidget *openCategory(int category)
    {
        // The rail beneath a sheet does not act, so the sheet has to go before the settings are
        // chosen.
        if (ModalSheet *open = ModalSheet::top(m_window.get()))
            open->close();
        act(m_window->findChild<QAbstractButton *>(QStringLiteral("railDestination1")), QAccessibleActionInterface::toggleAction());
        // The settings page may be built on the first visit, so it is waited for; if it does not
        // come, the caller gets null.
        if (!QTest::qWaitFor([this] { return m_shell->findChild<PcSettingPage *>(); }))
            return nullptr;
        auto *page = m_shell->findChild<PcSettingPage *>();
        act(page->findChild<QAbstractButton *>(QStringLiteral("category%1").arg(category)), QAccessibleActionInterface::toggleAction());
        auto *panels = page->findChild<QStackedWidget *>(QStringLiteral("panels"));
        // The stack index changes after the category does. Waiting for it keeps the old panel from
        // being returned as the new one.
        if (!QTest::qWaitFor([panels, category] { return panels->currentIndex() == category; }))
            return nullptr;
        // The panel builds its content again after the switch.
        QTest::qWait(300);
        return panels->currentWidget();
    }

    // Presses the named button on a category's panel and waits for its sheet. It returns nothing
    // because the check macros need a void function; callers take the sheet from
    // ModalSheet::top().
    void openSettings(int category, const QString &addButton)
    {
        QWidget *panel = openCategory(category);
        QVERIFY(panel);
        // Searched for after openCategory() has let the panel settle, as a button from before the
        // rebuild would be gone by now.
        QPointer<QAbstractButton> add = panel->findChild<QAbstractButton *>(addButton);
        QVERIFY(add);
        act(add, QAccessibleActionInterface::pressAction());
        QTRY_VERIFY2(ModalSheet::top(m_window.get()), qPrintable(addButton));
    }

    // Owns the window and, through Qt's parent links, the pages the tests look up in it.
    std::unique_ptr<MainWindow> m_window;
    // Not owned: it points to a child of m_window and is valid from initTestCase() until
    // cleanupTestCase().
    PcNavigatorPage *m_shell = nullptr;
    // Holds the files that stand in for firmware. The folder is deleted together with the test
    // object.
    QTemporaryDir m_files;
    // Written by goTo() for the places that show or change the scan switch and read by leave(), so
    // it must hold the value from before the change.
    bool m_scanLoopBefore = false;
    // This and the language below are the baselines of the drop-down test. They are members so
    // that effects built with the data rows can read them later.
    int m_threadsBefore = 0;
    QString m_languageBefore;
};

// Creates the QApplication and runs the slots. The moc output is included after it because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestAccessibility)
#include "TestAccessibility.moc"
