/*
 * Clicks and types through three settings panels, checking both what the widgets show and what the
 * services hold afterwards. Before a test, init starts the services and then builds a window on
 * the settings page; cleanup takes them down in the reverse order. A test opens its category
 * first, because panel() returns whichever page is current, then works the modal sheet on top
 * through the helpers. Widgets are found by object name, so those names are a contract with the
 * page. The tests share no data and each begins from a fresh window.
 */
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/i18n/Translator.h"
#include "core/model/AppSettingModel.h"
#include "core/service/ConfigService.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "settings/PcSettingController.h"
#include "settings/SettingsTestServices.h"
#include "ui/app/AppRoot.h"
#include "ui/app/Navigator.h"
#include "ui/loading/LoadingOverlay.h"
#include "ui/settings/PcSettingPage.h"
#include "ui/settings/SettingTextField.h"
#include "ui/sheet/ModalSheet.h"

// The pools, alert triggers and login credentials panels as an operator uses them: real widgets on the
// offscreen platform, the real farm service and database.
class TestPoolAndLoginPanels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once for the program, and init and cleanup around each test
    // function.
    void initTestCase();
    void init();
    void cleanup();

    void poolPanelRoad();
    void loginCredentialsPanelRoad();
    void triggerPanelRoad();

private:
    // Looked up on each call, so the result follows the category shown at that moment. Searching
    // from here rather than from the window keeps a lookup inside the open panel.
    QWidget *panel() const { return m_root->findChild<QStackedWidget *>(QStringLiteral("panels"))->currentWidget(); }
    void openCategory(int index);
    // Null when no sheet is open. With a sheet open, the field name must exist in it, because the
    // result of the first lookup is used at once.
    QLineEdit *sheetInput(const QString &field) const;
    void type(const QString &field, const QString &text);
    void pressSave();
    void confirmDelete();
    PlaceService *places() const { return ServiceRegistry::instance().find<PlaceService>(); }

    // Declared before the window, so that even without cleanup the members' reverse destruction
    // order removes the widgets first and the services after them.
    SettingsTestServices m_services;
    std::unique_ptr<AppRoot> m_root;
};

void TestPoolAndLoginPanels::initTestCase()
{
    Timeouts::shortenForTests();
    // Qt derives its default settings and data locations from these two names, so they are set
    // before the cache initialises. A name of its own keeps this program apart from the other test
    // programs.
    QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
    QCoreApplication::setApplicationName(QStringLiteral("pool-login-panels"));
    QVERIFY(HiCache::preInit().isOk());
}

void TestPoolAndLoginPanels::init()
{
    QVERIFY(m_services.start({PrefKeys::settingKey, PrefKeys::poolSettingKey, PrefKeys::triggerSettingKey, PrefKeys::i18nKey, PrefKeys::tempUnitKey}, false));

    m_root = std::make_unique<AppRoot>();
    m_root->resize(1400, 900);
    m_root->navigator()->setInitialRoute(QStringLiteral("/pc_setting"), new PcSettingPage);
    m_root->show();
    // The simulated mouse and keyboard need a window that is really showing, so no test starts
    // before this one is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
}

void TestPoolAndLoginPanels::cleanup()
{
    // The window goes first: its panels work on the services, which must still be there while the
    // widgets are destroyed.
    m_root.reset();
    m_services.stop();
}

void TestPoolAndLoginPanels::openCategory(int index)
{
    // Button names and stack pages share one numbering: index 3 presses "category3" and must bring
    // up page 3.
    QTest::mouseClick(m_root->findChild<QPushButton *>(QStringLiteral("category%1").arg(index)), Qt::LeftButton);
    // A failed check in a helper returns from the helper only. The failure is recorded, but the
    // calling test carries on with its next line.
    QCOMPARE(m_root->findChild<QStackedWidget *>(QStringLiteral("panels"))->currentIndex(), index);
}

QLineEdit *TestPoolAndLoginPanels::sheetInput(const QString &field) const
{
    ModalSheet *sheet = ModalSheet::top(m_root.get());
    return sheet ? sheet->findChild<SettingTextField *>(field)->findChild<QLineEdit *>(QStringLiteral("input")) : nullptr;
}

void TestPoolAndLoginPanels::type(const QString &field, const QString &text)
{
    QLineEdit *input = sheetInput(field);
    QVERIFY(input);
    // Selecting the old text and deleting it makes this a replacement, not an append: "acct,1"
    // followed by "acct.1" leaves just "acct.1". Real key events are used so that the field's own
    // input handling takes part.
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
}

void TestPoolAndLoginPanels::pressSave()
{
    ModalSheet *sheet = ModalSheet::top(m_root.get());
    QVERIFY(sheet);
    // Does not wait for an outcome. After it, a caller checks either that the sheet is still
    // there, for a refused form, or waits until it is gone, for an accepted one.
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
}

void TestPoolAndLoginPanels::confirmDelete()
{
    QMessageBox *confirm = nullptr;
    // The box may appear a moment after the click, so the lookup is repeated until it gives a
    // non-null pointer. The inner parentheses mark the assignment as intended.
    QTRY_VERIFY((confirm = m_root->findChild<QMessageBox *>(QStringLiteral("confirmDelete"))));
    QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
}

void TestPoolAndLoginPanels::poolPanelRoad()
{
    openCategory(3);
    QCOMPARE(panel()->findChild<QLabel *>(QStringLiteral("description"))->text(),
             QStringLiteral("Add multiple pool providers' endpoints to facilitate efficient mining pool management"));

    // A field holding "," is refused at entry and nothing is stored.
    QTest::mouseClick(panel()->findChild<QPushButton *>(QStringLiteral("addPool")), Qt::LeftButton);
    QTRY_VERIFY(ModalSheet::top(m_root.get()));
    QCOMPARE(sheetInput(QStringLiteral("poolPassword"))->echoMode(), QLineEdit::Password);
    type(QStringLiteral("poolName"), QStringLiteral("Main"));
    // The comma here and the third pool left out give one save two different errors, which shows
    // that the form reports them together and does not stop at the first.
    type(QStringLiteral("poolWorker"), QStringLiteral("acct,1"));
    type(QStringLiteral("pool1"), QStringLiteral("stratum+tcp://127.0.0.1:3333"));
    type(QStringLiteral("pool2"), QStringLiteral("stratum+tcp://127.0.0.1:3334"));
    pressSave();
    // Fetched again after the save: a sheet that is still on top is the sign that the form was
    // refused.
    ModalSheet *sheet = ModalSheet::top(m_root.get());
    QVERIFY(sheet);
    QCOMPARE(sheet->findChild<SettingTextField *>(QStringLiteral("poolWorker"))->message(),
             QStringLiteral("Must not contain \",\" or \"|\""));
    QCOMPARE(sheet->findChild<SettingTextField *>(QStringLiteral("pool3"))->message(),
             QStringLiteral("This field is required"));
    QVERIFY(places()->poolList().isEmpty());
    // A refused save must not leave the blocking overlay up, or the operator could not correct the
    // fields.
    QCOMPARE(m_root->loadingOverlay()->isBlocking(), false);

    // Only the two wrong fields and the password are typed now; the name and the first two pools
    // must have survived the refusal.
    type(QStringLiteral("poolWorker"), QStringLiteral("acct.1"));
    type(QStringLiteral("pool3"), QStringLiteral("stratum+tcp://127.0.0.1:3335"));
    type(QStringLiteral("poolPassword"), QStringLiteral("x"));
    pressSave();
    // The sheet closing is the sign of success. The list is already filled by then, while the card
    // gets time to appear in the panel.
    QTRY_VERIFY(!ModalSheet::top(m_root.get()));
    QCOMPARE(places()->poolList().size(), 1);
    QTRY_COMPARE(panel()->findChildren<QWidget *>(QStringLiteral("poolCard")).size(), 1);
    QWidget *card = panel()->findChild<QWidget *>(QStringLiteral("poolCard"));
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("poolValue0"))->text(), QStringLiteral("acct.1"));
    // The mask of the one-character password "x" is kept for comparison after the edit below.
    const QString mask = card->findChild<QLabel *>(QStringLiteral("poolValue4"))->text();
    QVERIFY(!mask.isEmpty() && !mask.contains(QLatin1Char('x')));

    // Edit: the preset fills the form, its name is read-only, the button reads 更改.
    QTest::mouseClick(card->findChild<QAbstractButton *>(QStringLiteral("editPool")), Qt::LeftButton);
    QTRY_VERIFY(ModalSheet::top(m_root.get()));
    QVERIFY(sheetInput(QStringLiteral("poolName"))->isReadOnly());
    QCOMPARE(sheetInput(QStringLiteral("poolWorker"))->text(), QStringLiteral("acct.1"));
    QCOMPARE(ModalSheet::top(m_root.get())->findChild<QPushButton *>(QStringLiteral("save"))->text(),
             QStringLiteral(u"更改"));
    // 22 characters against the earlier one. The card must still show the same mask, so that it
    // does not give away the password's length.
    type(QStringLiteral("poolPassword"), QStringLiteral("a much longer password"));
    pressSave();
    QTRY_VERIFY(!ModalSheet::top(m_root.get()));
    QCOMPARE(places()->poolList().constFirst().password, QStringLiteral("a much longer password"));
    // The card is looked up again because the panel may have rebuilt its cards after the save,
    // which would leave the earlier pointer dangling.
    card = panel()->findChild<QWidget *>(QStringLiteral("poolCard"));
    QTRY_VERIFY((card = panel()->findChild<QWidget *>(QStringLiteral("poolCard"))));
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("poolValue4"))->text(), mask);

    // The add sheet opens empty again.
    QTest::mouseClick(panel()->findChild<QPushButton *>(QStringLiteral("addPool")), Qt::LeftButton);
    QTRY_VERIFY(ModalSheet::top(m_root.get()));
    // Guards against the edit's preset leaking into the next add: the name must be both empty and
    // open to typing.
    QVERIFY(sheetInput(QStringLiteral("poolName"))->text().isEmpty());
    QVERIFY(!sheetInput(QStringLiteral("poolName"))->isReadOnly());
    ModalSheet::closeTop(m_root.get());
    QTRY_VERIFY(!ModalSheet::top(m_root.get()));

    // Copy, then delete the original after confirming.
    QTest::mouseClick(card->findChild<QAbstractButton *>(QStringLiteral("copyPool")), Qt::LeftButton);
    // Copying asks nothing and opens no sheet, so the second entry is expected right after the
    // click.
    QCOMPARE(places()->poolList().size(), 2);
    QCOMPARE(places()->poolList().at(1).name, QStringLiteral("Main"));
    QVERIFY(places()->poolList().at(1).id != places()->poolList().at(0).id);
    QTRY_COMPARE(panel()->findChildren<QWidget *>(QStringLiteral("poolCard")).size(), 2);
    // Both entries are now named "Main", so only the id can tell which one is left after the
    // deletion.
    const QString copyId = places()->poolList().at(1).id.value_or(QString());
    // The first card stands for the first entry, the original; the comparison with copyId below
    // confirms that this was the one removed.
    card = panel()->findChildren<QWidget *>(QStringLiteral("poolCard")).constFirst();
    QTest::mouseClick(card->findChild<QAbstractButton *>(QStringLiteral("deletePool")), Qt::LeftButton);
    confirmDelete();
    QTRY_COMPARE(places()->poolList().size(), 1);
    QCOMPARE(places()->poolList().constFirst().id, copyId);
    QTRY_COMPARE(panel()->findChildren<QWidget *>(QStringLiteral("poolCard")).size(), 1);
}

void TestPoolAndLoginPanels::loginCredentialsPanelRoad()
{
    openCategory(6);
    QTest::mouseClick(panel()->findChild<QPushButton *>(QStringLiteral("addLoginCredentials")), Qt::LeftButton);
    QTRY_VERIFY(ModalSheet::top(m_root.get()));
    QCOMPARE(sheetInput(QStringLiteral("password"))->echoMode(), QLineEdit::Password);
    // Required fields.
    pressSave();
    // Nothing has been typed yet, so the save must leave the sheet open with a message on both
    // fields.
    ModalSheet *sheet = ModalSheet::top(m_root.get());
    QVERIFY(sheet);
    QCOMPARE(sheet->findChild<SettingTextField *>(QStringLiteral("username"))->message(),
             QStringLiteral("This field is required"));
    QCOMPARE(sheet->findChild<SettingTextField *>(QStringLiteral("password"))->message(),
             QStringLiteral("This field is required"));

    // The password can be shown on demand.
    QLineEdit *password = sheetInput(QStringLiteral("password"));
    password->findChild<QAction *>(QStringLiteral("showPassword"))->trigger();
    QCOMPARE(password->echoMode(), QLineEdit::Normal);

    auto *machineType = sheet->findChild<QComboBox *>(QStringLiteral("machineType"));
    QCOMPARE(machineType->itemText(1), QStringLiteral("Antminer"));
    machineType->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user. It is emitted by hand so that handlers connected to it run.
    emit machineType->activated(1);
    type(QStringLiteral("username"), QStringLiteral("root"));
    type(QStringLiteral("password"), QStringLiteral("pw"));
    pressSave();
    QTRY_VERIFY(!ModalSheet::top(m_root.get()));
    QTableWidget *table = nullptr;
    // Waits for the row as well as the table, since the table could be there before its data. The
    // null check comes first, so rowCount is not called on a missing table.
    QTRY_VERIFY((table = panel()->findChild<QTableWidget *>(QStringLiteral("loginCredentialsTable")))
                && table->rowCount() == 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Antminer"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("root"));
    // The non-empty test matters: a blank cell would also not contain "pw".
    QVERIFY(!table->item(0, 2)->text().isEmpty() && !table->item(0, 2)->text().contains(QStringLiteral("pw")));
    // The four columns share the width: the delete button stands inside the table.
    QTRY_COMPARE(table->columnViewportPosition(3) + table->columnWidth(3) <= table->viewport()->width(), true);
    QWidget *remove = table->cellWidget(0, 3);
    // The button's right edge in the viewport's coordinates, since a cell widget could stick out
    // even where its column fits.
    QVERIFY(remove->mapTo(table->viewport(), QPoint(remove->width(), 0)).x() <= table->viewport()->width());
    // A column squeezed to nothing would pass the width check above, so it must have some width.
    QVERIFY(table->columnWidth(3) > 0);

    // The same type again only warns. The sheet's choice goes back to the first type
    // a moment after the save.
    auto *settings = ServiceRegistry::instance().find<PcSettingController>();
    QTRY_COMPARE(settings->loginCredentialsMachineType(), QStringLiteral("1"));
    QTest::mouseClick(panel()->findChild<QPushButton *>(QStringLiteral("addLoginCredentials")), Qt::LeftButton);
    QTRY_VERIFY(ModalSheet::top(m_root.get()));
    QTRY_COMPARE(ModalSheet::top(m_root.get())->findChild<QComboBox *>(QStringLiteral("machineType"))->currentIndex(), 0);
    ModalSheet::closeTop(m_root.get());
    QTRY_VERIFY(!ModalSheet::top(m_root.get()));
    // The controller's values count from 1 and the combo's indexes from 0: "1" went with index 0,
    // so "2" is index 1, Antminer, which is already stored. It is set before the sheet opens.
    settings->changeLoginCredentialsMachineTypeValue(QStringLiteral("2"));
    QTest::mouseClick(panel()->findChild<QPushButton *>(QStringLiteral("addLoginCredentials")), Qt::LeftButton);
    QTRY_VERIFY(ModalSheet::top(m_root.get()));
    // Username and password are left empty on purpose. The alert appears and the username shows no
    // message, so the duplicate check comes before the required fields.
    pressSave();
    QMessageBox *alert = nullptr;
    QTRY_VERIFY((alert = m_root->findChild<QMessageBox *>(QStringLiteral("settingAlert"))));
    QCOMPARE(alert->informativeText(), QStringLiteral("The machine type already exists"));
    QVERIFY(ModalSheet::top(m_root.get())->findChild<SettingTextField *>(QStringLiteral("username"))->message().isEmpty());
    alert->close();
    ModalSheet::closeTop(m_root.get());
    QTRY_VERIFY(!ModalSheet::top(m_root.get()));

    // Delete after confirming.
    table = panel()->findChild<QTableWidget *>(QStringLiteral("loginCredentialsTable"));
    // In this table the cell widget is the delete button itself, so it is clicked directly.
    QTest::mouseClick(table->cellWidget(0, 3), Qt::LeftButton);
    confirmDelete();
    QTRY_COMPARE(panel()->findChild<QTableWidget *>(QStringLiteral("loginCredentialsTable"))->rowCount(), 0);
    // Read through the database layer, so that a row removed only from the view would not pass.
    QVERIFY(ServiceRegistry::instance().find<DbService>()->loginCredentialsDao().getLoginCredentialsList().value().isEmpty());
}

void TestPoolAndLoginPanels::triggerPanelRoad()
{
    Place farm;
    farm.id = QStringLiteral("farm");
    farm.placeName = QStringLiteral("My Farm");
    QVERIFY(places()->doAddPlace(farm));
    // The farm must be added and made current before the sheet opens, because the sheet's farm
    // line shows the current farm's name.
    QVERIFY(places()->changeCurrentPlace(*farm.id));
    openCategory(4);
    QTest::mouseClick(panel()->findChild<QPushButton *>(QStringLiteral("addTrigger")), Qt::LeftButton);
    QTRY_VERIFY(ModalSheet::top(m_root.get()));
    ModalSheet *sheet = ModalSheet::top(m_root.get());
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("farmLine"))->text(), QStringLiteral("Farm: My Farm"));
    QCOMPARE(sheet->findChild<QComboBox *>(QStringLiteral("condition"))->currentText(), QStringLiteral("Not equal"));
    QVERIFY(sheet->findChild<QComboBox *>(QStringLiteral("pool")));

    // The temperature attribute asks for a value, required.
    auto *attribute = sheet->findChild<QComboBox *>(QStringLiteral("attribute"));
    attribute->setCurrentIndex(1);
    // Emitted by hand for the same reason as the machine type: the index change alone does not
    // count as a user's choice.
    emit attribute->activated(1);
    // The value field comes with the temperature attribute, so it is awaited and not expected at
    // once.
    QTRY_VERIFY(sheet->findChild<SettingTextField *>(QStringLiteral("triggerValue")));
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("unit"))->text(), QStringLiteral(u"°C"));
    pressSave();
    // The sheet must outlast the refused save; the pointer taken at the start is used again just
    // below.
    QVERIFY(ModalSheet::top(m_root.get()));
    QCOMPARE(sheet->findChild<SettingTextField *>(QStringLiteral("triggerValue"))->message(),
             QStringLiteral("This field is required"));
    QVERIFY(places()->triggerList().isEmpty());

    type(QStringLiteral("triggerValue"), QStringLiteral("40"));
    pressSave();
    QTRY_VERIFY(!ModalSheet::top(m_root.get()));
    QTableWidget *table = nullptr;
    QTRY_VERIFY((table = panel()->findChild<QTableWidget *>(QStringLiteral("triggerTable"))) && table->rowCount() == 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Ambient Temperature"));
    // The text joins attribute, condition, value and unit. The condition was never touched, so its
    // default, "Not equal", went into the stored trigger.
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral(u"Ambient Temperature Not equal 40 °C"));

    // Switch off, then delete after confirming.
    table->cellWidget(0, 2)->findChild<QAbstractButton *>(QStringLiteral("enableTrigger"))->click();
    // The switch has no save step: the click itself must have changed the stored trigger.
    QCOMPARE(places()->triggerList().constFirst().enable, false);
    // Taken again in case switching the trigger rebuilt the table. Unlike the credentials table,
    // the cell here is a container with both the switch and the delete button.
    table = panel()->findChild<QTableWidget *>(QStringLiteral("triggerTable"));
    QTest::mouseClick(table->cellWidget(0, 2)->findChild<QAbstractButton *>(QStringLiteral("deleteTrigger")),
                      Qt::LeftButton);
    confirmDelete();
    QTRY_VERIFY(places()->triggerList().isEmpty());
    QTRY_COMPARE(panel()->findChild<QTableWidget *>(QStringLiteral("triggerTable"))->rowCount(), 0);
}

// Supplies main with a QApplication, which widgets need. The moc include has to follow the class,
// because a Q_OBJECT class defined in a .cpp file gets its meta-object code that way.
QTEST_MAIN(TestPoolAndLoginPanels)
#include "TestPoolAndLoginPanels.moc"
