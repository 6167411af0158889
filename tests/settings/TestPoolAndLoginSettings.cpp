/*
 * Each test gets freshly started services and a new controller wired to a fake view that records
 * screen calls as strings. A test types into the controller's text fields, runs one operation,
 * then reads the outcome back from PlaceService, the credentials DAO or HiCache. Comparing the
 * recorded calls proves the order of screen steps, and an empty record proves a silent refusal.
 * Services must be running before the controller is built, and the controller must be gone before
 * they stop.
 */
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>

#include "FakeSettingView.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/i18n/Translator.h"
#include "core/model/AppSettingModel.h"
#include "core/security/AdminAccount.h"
#include "core/security/SecretProtector.h"
#include "core/service/ConfigService.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "settings/PcSettingController.h"
#include "settings/SettingsTestServices.h"

// The pool preset and login credential operations of the settings controller against the
// real farm service and database, with a fake screen.
class TestPoolAndLoginSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before anything else; if its check fails, no test in the class is
    // run.
    void initTestCase();
    // Runs before every test function and again before every data row, so the two rows of
    // delPoolAsksFirst each start from their own empty pool list.
    void init();
    void cleanup();

    void addPoolRefusesBadFields_data();
    void addPoolRefusesBadFields();
    void addPoolStoresTextsAsTyped();
    void editPoolKeepsIdAndPosition();
    void delPoolAsksFirst_data();
    void delPoolAsksFirst();

    void startLoadsTheCredentials();
    void existingTypeIsRefusedBeforeTheForm();
    void addCredentialsListsNewestFirstAndResetsTheSheet();
    void addCredentialsNeedsBothFields();
    void delCredentialsRemovesEveryRowOfTheType();

    void adminAccountRefusesBadFields_data();
    void adminAccountRefusesBadFields();
    void adminAccountCorrectedIsStoredProtected();

private:
    // Looked up on each call because the services are restarted between tests, so a pointer kept
    // in a member could outlive its service. Callers dereference it unchecked, hence only use it
    // between init() and cleanup().
    PlaceService *places() const { return ServiceRegistry::instance().find<PlaceService>(); }
    LoginCredentialsDao &credentials() const { return ServiceRegistry::instance().find<DbService>()->loginCredentialsDao(); }
    // The defaults are valid values, so a test spells out only the fields it is about.
    void fillPool(const QString &name, const QString &worker = QStringLiteral("w.1"),
                  const QString &password = QStringLiteral("secret"));
    // QVERIFY inside a helper returns from the helper only: after a failed save the test is marked
    // as failed, yet its remaining lines still run.
    void saveCredentials(const QString &type, const QString &user, const QString &password);

    SettingsTestServices m_services;
    // Holds a plain pointer to m_view, set in init(), so it must not be used once the view is
    // gone.
    std::unique_ptr<PcSettingController> m_controller;
    // `calls` collects the screen calls in order, and `confirmAnswer` decides how a confirmation
    // question is answered.
    FakeSettingView m_view;
};

void TestPoolAndLoginSettings::initTestCase()
{
    QVERIFY(SettingsTestServices::prepareProcess(QStringLiteral("pool-login-settings")));
}

void TestPoolAndLoginSettings::init()
{
    // The tests count on nothing being left from the one before: addPoolRefusesBadFields expects
    // no pools, and adminAccountRefusesBadFields expects no entry under adminPasswordKey.
    QVERIFY(m_services.start({PrefKeys::settingKey, PrefKeys::poolSettingKey, PrefKeys::i18nKey,
                              PrefKeys::adminUserKey, PrefKeys::adminPasswordKey}));

    // Assigning a new value clears the recorded calls and the confirm answer of the previous test,
    // while the object keeps the address given to setView().
    m_view = FakeSettingView();
    m_controller = std::make_unique<PcSettingController>();
    m_controller->setView(&m_view);
    // onReady() is deliberately not called here: loading the stored credentials belongs to that
    // step, and startLoadsTheCredentials runs it by itself.
    m_controller->onInit();
}

void TestPoolAndLoginSettings::cleanup()
{
    // The controller works on the services, so it is destroyed while they still exist.
    m_controller.reset();
    m_services.stop();
}

// Only fills the form; nothing is stored until addPool() or editPool() reads these fields.
void TestPoolAndLoginSettings::fillPool(const QString &name, const QString &worker, const QString &password)
{
    m_controller->poolNameController().setText(name);
    m_controller->poolWorkerController().setText(worker);
    // The three pool addresses are the same well-formed values in every test, so a refusal can
    // only come from the name, worker or password.
    m_controller->pool1Controller().setText(QStringLiteral("stratum+tcp://127.0.0.1:3333"));
    m_controller->pool2Controller().setText(QStringLiteral("stratum+tcp://127.0.0.1:3334"));
    m_controller->pool3Controller().setText(QStringLiteral("stratum+tcp://127.0.0.1:3335"));
    m_controller->poolPasswordController().setText(password);
}

void TestPoolAndLoginSettings::saveCredentials(const QString &type, const QString &user, const QString &password)
{
    m_controller->changeLoginCredentialsMachineTypeValue(type);
    m_controller->usernameController().setText(user);
    m_controller->passwordController().setText(password);
    QVERIFY(m_controller->doAddLoginCredentials());
}

// Every row spoils exactly one field and keeps the other two valid, which ties the refusal to that
// field.
void TestPoolAndLoginSettings::addPoolRefusesBadFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("worker");
    QTest::addColumn<QString>("password");
    QTest::newRow("empty name") << QString() << "w.1" << "x";
    QTest::newRow("comma in worker") << "Main" << "w,1" << "x";
    QTest::newRow("bar in password") << "Main" << "w.1" << "a|b";
    QTest::newRow("empty password") << "Main" << "w.1" << QString();
}

void TestPoolAndLoginSettings::addPoolRefusesBadFields()
{
    QFETCH(QString, name);
    QFETCH(QString, worker);
    QFETCH(QString, password);
    fillPool(name, worker, password);
    QVERIFY(!m_controller->addPool());
    QVERIFY(places()->poolList().isEmpty());
    QVERIFY(m_view.calls.isEmpty()); // no overlay, the sheet stays
    // The typed name must survive the refusal. In the "empty name" row a null QString is compared
    // with the field's text, which works because Qt treats null and empty strings as equal.
    QCOMPARE(m_controller->poolNameController().text(), name);
}

void TestPoolAndLoginSettings::addPoolStoresTextsAsTyped()
{
    // The message follows the language set at the time of the call: English before the switch,
    // Chinese after it.
    QCOMPARE(PcSettingController::validatePoolField(QStringLiteral("a,b")), QStringLiteral("Must not contain \",\" or \"|\""));
    Translator::instance().setLanguage(QStringLiteral("zh"));
    QCOMPARE(PcSettingController::validatePoolField(QStringLiteral("a|b")), QStringLiteral(u"不能包含 \",\" 或 \"|\""));

    // Created just before the save, so the count of one below covers addPool() alone.
    QSignalSpy updates(m_controller.get(), &PcSettingController::updated);
    // Two blanks pass as a name although an empty one is refused: the check looks for emptiness
    // and does not trim. The blanks around the worker must likewise reach the store.
    fillPool(QStringLiteral("  "), QStringLiteral(" w.1 "));
    QVERIFY(m_controller->addPool());
    QCOMPARE(places()->poolList().size(), 1);
    const PoolModel stored = places()->poolList().constFirst();
    QCOMPARE(stored.name, QStringLiteral("  "));
    QCOMPARE(stored.worker, QStringLiteral(" w.1 "));
    QCOMPARE(stored.password, QStringLiteral("secret"));
    // The id is optional. A missing one becomes an empty string, which fails the pattern for 32
    // lower-case hex digits instead of throwing.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(stored.id.value_or(QString())).hasMatch());
    // Here success is reported before the sheet closes; saving credentials does it the other way
    // round.
    QCOMPARE(m_view.calls, QStringList({QStringLiteral("loading"), QStringLiteral("success:0"),
                                        QStringLiteral("closeSheet"), QStringLiteral("dismiss:0")}));
    // The size is tested first so that at(0) is not reached on an empty spy. The signal's first
    // argument is the list of screen parts to refresh.
    QVERIFY(updates.size() == 1 && updates.at(0).at(0).toStringList().contains(QStringLiteral("pool_setting")));
    QVERIFY(m_controller->poolNameController().text().isEmpty());
    QVERIFY(m_controller->poolPasswordController().text().isEmpty());
    // Stored, but the password not in the clear.
    const QString document = HiCache::getInstance().get<QString>(PrefKeys::poolSettingKey).value_or(QString());
    // Finding the worker proves that the right, non-empty document was read; without this, the
    // password check below would also pass on an empty string.
    QVERIFY(document.contains(QStringLiteral(" w.1 ")));
    QVERIFY(!document.contains(QStringLiteral("secret")));
}

void TestPoolAndLoginSettings::editPoolKeepsIdAndPosition()
{
    fillPool(QStringLiteral("First"));
    QVERIFY(m_controller->addPool());
    fillPool(QStringLiteral("Second"));
    QVERIFY(m_controller->addPool());
    // A copy, not a reference, so the id from before the edit is still at hand for the comparison.
    const PoolModel first = places()->poolList().constFirst();

    fillPool(QStringLiteral("First"), QStringLiteral("w.2"), QStringLiteral("other"));
    // The argument says which preset to change, while the new values come from the form fields.
    QVERIFY(m_controller->editPool(first));
    QCOMPARE(places()->poolList().size(), 2);
    const PoolModel edited = places()->poolList().constFirst();
    QCOMPARE(edited.id, first.id);
    QCOMPARE(edited.worker, QStringLiteral("w.2"));
    QCOMPARE(edited.password, QStringLiteral("other"));
    // The edited preset stayed at index 0 and its neighbour at index 1, so an edit replaces in
    // place rather than removing and appending.
    QCOMPARE(places()->poolList().at(1).name, QStringLiteral("Second"));

    // A bad field leaves the preset as it was.
    fillPool(QStringLiteral("First"), QStringLiteral("w|3"));
    QVERIFY(!m_controller->editPool(edited));
    QCOMPARE(places()->poolList().constFirst(), edited);
}

void TestPoolAndLoginSettings::delPoolAsksFirst_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("cancelled") << false;
    QTest::newRow("confirmed") << true;
}

// `confirmed` is both the answer given and the expected result: true must empty the list, false
// must leave the one pool in it.
void TestPoolAndLoginSettings::delPoolAsksFirst()
{
    QFETCH(bool, confirmed);
    fillPool(QStringLiteral("Main"));
    QVERIFY(m_controller->addPool());
    // addPool() has recorded its own "loading"; left in, it would make the cancelled row fail the
    // last check.
    m_view.calls.clear();
    m_view.confirmAnswer = confirmed;
    m_controller->delPool(places()->poolList().constFirst());
    QCOMPARE(places()->poolList().isEmpty(), confirmed);
    QCOMPARE(m_view.calls.constFirst(), QStringLiteral(u"confirm:确认删除矿池吗"));
    QCOMPARE(m_view.calls.contains(QStringLiteral("loading")), confirmed);
}

void TestPoolAndLoginSettings::startLoadsTheCredentials()
{
    // Written through the DAO after onInit() has run, so the controller can only learn of the row
    // by reading the database in onReady().
    LoginCredentialsModel row;
    row.machineType = QStringLiteral("2");
    row.username = QStringLiteral("root");
    row.password = QStringLiteral("pw");
    QVERIFY(credentials().saveLoginCredentials(row));
    QSignalSpy updates(m_controller.get(), &PcSettingController::updated);
    m_controller->onReady();
    QCOMPARE(m_controller->loginCredentialsList().size(), 1);
    QCOMPARE(m_controller->loginCredentialsList().constFirst().password, QStringLiteral("pw"));
    QVERIFY(updates.at(0).at(0).toStringList().contains(QStringLiteral("login_credentials_setting")));
}

void TestPoolAndLoginSettings::existingTypeIsRefusedBeforeTheForm()
{
    saveCredentials(QStringLiteral("1"), QStringLiteral("root"), QStringLiteral("pw"));
    m_view.calls.clear();
    // The attempt has two reasons to fail, a taken type and empty fields. Empty fields are refused
    // without any screen call, so the alert shows that the type was checked first.
    m_controller->changeLoginCredentialsMachineTypeValue(QStringLiteral("1"));
    m_controller->usernameController().clear();
    m_controller->passwordController().clear();
    QVERIFY(!m_controller->doAddLoginCredentials());
    QCOMPARE(m_view.calls, QStringList(QStringLiteral(u"alert:注意/The machine type already exists")));
    QCOMPARE(credentials().getLoginCredentialsList().value().size(), 1);
}

void TestPoolAndLoginSettings::addCredentialsListsNewestFirstAndResetsTheSheet()
{
    saveCredentials(QStringLiteral("1"), QStringLiteral(" root "), QStringLiteral(" pw "));
    // Must be compared before the second save, which appends its own calls to the same list.
    QCOMPARE(m_view.calls, QStringList({QStringLiteral("loading"), QStringLiteral("closeSheet"),
                                        QStringLiteral("success:500"), QStringLiteral("dismiss:0")}));
    saveCredentials(QStringLiteral("2"), QStringLiteral("admin"), QStringLiteral("pw2"));
    // A reference to the controller's own list, newest row first: type "2" was saved last and sits
    // at index 0.
    const QList<LoginCredentialsModel> &rows = m_controller->loginCredentialsList();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).machineType, QStringLiteral("2"));
    QCOMPARE(rows.at(1).username, QStringLiteral(" root "));
    QCOMPARE(rows.at(1).password, QStringLiteral(" pw "));
    // The sheet is reset after doAddLoginCredentials() has returned, so the check runs the event
    // loop until the value arrives. Saving type "2" last makes the return to "1" visible.
    QTRY_COMPARE(m_controller->loginCredentialsMachineType(), QStringLiteral("1"));
    QVERIFY(m_controller->usernameController().text().isEmpty());
    QVERIFY(m_controller->passwordController().text().isEmpty());
}

void TestPoolAndLoginSettings::addCredentialsNeedsBothFields()
{
    m_controller->changeLoginCredentialsMachineTypeValue(QStringLiteral("2"));
    // The password field is left alone and is empty in a new controller, so only the user name is
    // given.
    m_controller->usernameController().setText(QStringLiteral("root"));
    QVERIFY(!m_controller->doAddLoginCredentials());
    QVERIFY(m_view.calls.isEmpty());
    QVERIFY(credentials().getLoginCredentialsList().value().isEmpty());
}

void TestPoolAndLoginSettings::delCredentialsRemovesEveryRowOfTheType()
{
    // The table itself allows two rows of one type; both go.
    LoginCredentialsModel older;
    // Saved twice through the DAO, since the controller refuses a type that exists. With the "2"
    // row between them the table holds 1, 2, 1, so removing only the first or last match would be
    // noticed.
    older.machineType = QStringLiteral("1");
    older.username = QStringLiteral("old");
    older.password = QStringLiteral("p");
    QVERIFY(credentials().saveLoginCredentials(older));
    saveCredentials(QStringLiteral("2"), QStringLiteral("admin"), QStringLiteral("pw2"));
    QVERIFY(credentials().saveLoginCredentials(older));

    m_view.confirmAnswer = false;
    m_controller->doDelLoginCredentials(QStringLiteral("1"));
    // Read from the database: a declined question must leave all three rows.
    QCOMPARE(credentials().getLoginCredentialsList().value().size(), 3);

    m_view.confirmAnswer = true;
    m_controller->doDelLoginCredentials(QStringLiteral("1"));
    // Three rows less the two of type "1" leaves one.
    const QList<LoginCredentialsModel> rows = m_controller->loginCredentialsList();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.constFirst().machineType, QStringLiteral("2"));
}

void TestPoolAndLoginSettings::adminAccountRefusesBadFields_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("empty user") << QString() << "pw";
    QTest::newRow("empty password") << "root" << QString();
    QTest::newRow("comma in user") << "ro,ot" << "pw";
    QTest::newRow("bar in password") << "root" << "p|w";
    // A real newline inside the text, a case the pool table above does not cover.
    QTest::newRow("line break in password") << "root" << "p\nw";
}

// The fields follow the rules of the pool commands that carry them: nothing is stored and
// the sheet stays with its input.
void TestPoolAndLoginSettings::adminAccountRefusesBadFields()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    m_controller->adminUserController().setText(user);
    m_controller->adminPasswordController().setText(password);
    QVERIFY(!m_controller->doSaveAdminAccount());
    QVERIFY(m_view.calls.isEmpty());
    // Checks for the key itself, so even an empty value stored under it would fail the test.
    QVERIFY(!HiCache::getInstance().contains(PrefKeys::adminPasswordKey));
    QCOMPARE(m_controller->adminAccountSummary().password, AdminAccountSummary::Password::None);
    QCOMPARE(m_controller->adminPasswordController().text(), password);
}

// A wrong account is replaced from the sheet: it opens on the stored user name and an empty
// password, and Save stores the new one protected, never in the clear.
void TestPoolAndLoginSettings::adminAccountCorrectedIsStoredProtected()
{
    // Stored directly, without the sheet, so the view has recorded nothing and the call list below
    // belongs to the save alone.
    QVERIFY(AdminAccountStore::save(AdminAccount{QStringLiteral("root"), QStringLiteral("wrong-pw")}));
    QCOMPARE(m_controller->adminAccountSummary().user, QStringLiteral("root"));
    // The summary gives the password only as a state, never as text.
    QCOMPARE(m_controller->adminAccountSummary().password, AdminAccountSummary::Password::Stored);

    m_controller->prepareAdminAccountSheet();
    QCOMPARE(m_controller->adminUserController().text(), QStringLiteral("root"));
    QVERIFY(m_controller->adminPasswordController().text().isEmpty());
    QSignalSpy updates(m_controller.get(), &PcSettingController::updated);
    m_controller->adminUserController().setText(QStringLiteral(" admin "));
    m_controller->adminPasswordController().setText(QStringLiteral("R1ght Pw"));
    QVERIFY(m_controller->doSaveAdminAccount());

    QCOMPARE(m_view.calls, QStringList({QStringLiteral("loading"), QStringLiteral("closeSheet"),
                                        QStringLiteral("success:500"), QStringLiteral("dismiss:0")}));
    QVERIFY(updates.at(0).at(0).toStringList().contains(QStringLiteral("login_credentials_setting")));
    const Result<std::optional<AdminAccount>> stored = AdminAccountStore::load();
    // Two layers: the load must succeed, and it must have found an account. An empty optional
    // would be a success with nothing stored.
    QVERIFY(stored && stored.value());
    QCOMPARE(stored.value()->user, QStringLiteral(" admin "));
    QCOMPARE(stored.value()->password, QStringLiteral("R1ght Pw"));
    const QString sealed = HiCache::getInstance().get<QString>(PrefKeys::adminPasswordKey).value_or(QString());
    QVERIFY(SecretProtector::isProtected(sealed));
    // Looks for a part of the password, so a value that exposes only its first word fails too.
    QVERIFY(!sealed.contains(QStringLiteral("R1ght")));
    // The fields are cleared after the save has returned, so this waits on the event loop.
    QTRY_VERIFY(m_controller->adminUserController().text().isEmpty());
}

// Starts a QCoreApplication without a GUI, which is enough because the screen is a fake.
QTEST_GUILESS_MAIN(TestPoolAndLoginSettings)
#include "TestPoolAndLoginSettings.moc"
