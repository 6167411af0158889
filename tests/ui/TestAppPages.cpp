/*
 * Checks the AppPages route table end to end: which names it lists, which widget class each name
 * builds, and what a build leaves in the process-wide ServiceRegistry. Setup fills that registry
 * with a database service and a place service, and every test function after it shares the same
 * registry. Qt Test runs the slots in declaration order, so registrations made by earlier page
 * builds are visible to later functions.
 */
#include "ui/ShellFixture.h"

#include "compact/HomeViewModel.h"
#include "compact/MainViewModel.h"
#include "compact/ReportViewModel.h"
#include "compact/SettingViewModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "fleet/PcReportController.h"
#include "ui/app/AppPages.h"
#include "ui/app/MainPage.h"
#include "ui/compact/HomePage.h"
#include "ui/compact/ReportPage.h"
#include "ui/compact/SettingPage.h"
#include "ui/pc_home/PcHomePage.h"
#include "ui/pc_report/PcReportPage.h"
#include "ui/settings/PcSettingPage.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSqlDatabase>

#include <memory>

// The route table: every named page, with the binding that registers its view model.
class TestAppPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ShellFixture::prepareProcess("TestAppPages");
        // A named connection leaves Qt's default one alone. The in-memory database lasts only
        // while this connection stays open.
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("app-pages"));
        connection.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(connection.open());
        DbService *db = ServiceRegistry::instance().put(std::make_unique<DbService>(connection));
        // Needs the DAO from the service above, so DbService has to be registered first.
        ServiceRegistry::instance().put(PlaceService::init(db->ipDao()));
    }

    void cleanupTestCase() { ServiceRegistry::instance().clear(); }

    void routesInOrder()
    {
        QStringList names;
        for (const AppPages::Route &route : AppPages::routes())
            names.append(route.name);
        // Compares order and length too, so a new route needs an entry here as well as a data row
        // below. The parentheses stop the macro from splitting the list at its commas.
        QCOMPARE(names, (QStringList{"/main", "/home", "/setting", "/report", "/pc_home", "/pc_report", "/pc_setting"}));
        QVERIFY(!AppPages::build(QStringLiteral("/nowhere")));
    }

    void eachRouteBuildsItsPage_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("className");
        QTest::newRow("main") << "/main" << MainPage::staticMetaObject.className();
        QTest::newRow("home") << "/home" << HomePage::staticMetaObject.className();
        QTest::newRow("setting") << "/setting" << SettingPage::staticMetaObject.className();
        QTest::newRow("report") << "/report" << ReportPage::staticMetaObject.className();
        QTest::newRow("pc_home") << "/pc_home" << PcHomePage::staticMetaObject.className();
        QTest::newRow("pc_report") << "/pc_report" << PcReportPage::staticMetaObject.className();
        QTest::newRow("pc_setting") << "/pc_setting" << PcSettingPage::staticMetaObject.className();
    }

    void eachRouteBuildsItsPage()
    {
        QFETCH(QString, route);
        QFETCH(QString, className);
        std::unique_ptr<QWidget> page(AppPages::build(route));
        QVERIFY(page);
        // metaObject() is virtual, so the QWidget pointer still yields the concrete class; a
        // subclass of the expected page would fail.
        QCOMPARE(QString::fromLatin1(page->metaObject()->className()), className);
    }

    // A compact route's binding registers its view model, once.
    void bindingsRegisterTheirViewModels()
    {
        ServiceRegistry &registry = ServiceRegistry::instance();
        // Earlier rows already built /report, so the model is dropped first to show that the build
        // brings it back.
        registry.remove<ReportViewModel>();
        QVERIFY(!registry.isRegistered<ReportViewModel>());
        std::unique_ptr<QWidget> page(AppPages::build(QStringLiteral("/report")));
        ReportViewModel *model = registry.find<ReportViewModel>();
        QVERIFY(model);
        // The second page is built before reset() deletes the first; an unchanged pointer shows
        // the model was reused.
        page.reset(AppPages::build(QStringLiteral("/report")));
        QCOMPARE(registry.find<ReportViewModel>(), model);
        // Only /report is built in this function, so these checks can lean on pages built by the
        // earlier rows.
        QVERIFY(registry.isRegistered<MainViewModel>());
        QVERIFY(registry.isRegistered<HomeViewModel>());
        QVERIFY(registry.isRegistered<SettingViewModel>());
    }

    void reportPlaceholder()
    {
        // The /pc_report row ran earlier, so this also shows that its page took the controller
        // away with it.
        QVERIFY(!ServiceRegistry::instance().isRegistered<PcReportController>());
        std::unique_ptr<QWidget> page(AppPages::build(QStringLiteral("/pc_report")));
        auto *report = qobject_cast<PcReportPage *>(page.get());
        QVERIFY(report && report->controller());
        QCOMPARE(ServiceRegistry::instance().find<PcReportController>(), report->controller());
        QCOMPARE(report->findChild<QLabel *>(QStringLiteral("pcReportTitle"))->text(), QStringLiteral("pc_report"));
        QSignalSpy updated(report->controller(), &PcReportController::updated);
        report->controller()->onReady();
        // No event loop runs in between, so the signal must arrive during onReady().
        QCOMPARE(updated.takeFirst().first().toString(), QStringLiteral("pc_report"));
        // Leaves report dangling; nothing may use it from here on.
        page.reset();
        QVERIFY(!ServiceRegistry::instance().isRegistered<PcReportController>());
    }
};

QTEST_MAIN(TestAppPages)
#include "TestAppPages.moc"
