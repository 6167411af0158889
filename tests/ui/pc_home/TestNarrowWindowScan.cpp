#include "ui/pc_home/PcHomePage.h"

#include "fleet/FleetTestServices.h"
#include "support/FakeFarm.h"
#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/service/DbService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "miner/worker/FanOut.h"
#include "ui/app/ResponsiveLayout.h"

#include <QPointer>
#include <QTest>

namespace {

qsizetype storedRecords()
{
    return FleetTestServices::db().machineDao().getMachineLogList(FleetTestServices::currentPlaceId(), 1, 100).valueOr({}).size();
}

} // namespace

// The window narrows to the compact layout while a scan runs: the fleet page and its
// controller's registration go, the scan goes on and saves every answer.
class TestNarrowWindowScan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        Translator::instance().setLanguage(QStringLiteral("en"));
        QVERIFY2(m_farm.start({.tarsio = 3, .antminer = 2, .base = QStringLiteral("127.105.0.1")}), qPrintable(m_farm.error()));
    }

    void cleanupTestCase()
    {
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void scanSurvivesANarrowWindow()
    {
        FakeMinerBehaviour slow;
        slow.delayMs = 400;
        m_farm.setBehaviourAll(slow);
        FleetTestServices::clearTables();
        FleetTestServices::storeAddresses(QStringLiteral("127.105.0.1-5"), m_farm.addresses());

        ResponsiveLayout window([] { return new QWidget; }, [] { return new PcHomePage; });
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<PcHomeController> controller = ServiceRegistry::instance().find<PcHomeController>();
        QVERIFY(controller);
        controller->reScan();
        QVERIFY(controller->isScanning());

        window.resize(500, 800);
        QVERIFY(!qobject_cast<PcHomePage *>(window.currentBody()));
        QVERIFY(!ServiceRegistry::instance().find<PcHomeController>());
        QVERIFY(controller);
        QVERIFY(controller->isScanning());

        QTRY_COMPARE_WITH_TIMEOUT(storedRecords(), qsizetype(m_farm.size()), 30000);
        // Its scan over, the controller taken off the screen goes.
        QTRY_VERIFY_WITH_TIMEOUT(!controller, 10000);

        // Widened again: a new controller shows what the scan saved.
        window.resize(1200, 800);
        auto *page = qobject_cast<PcHomePage *>(window.currentBody());
        QVERIFY(page);
        QTRY_COMPARE(page->controller()->dataSource()->rows().size(), qsizetype(m_farm.size()));
        QTRY_COMPARE(page->controller()->totalCount(), qint64(m_farm.size()));
    }

private:
    FakeFarm m_farm;
};

QTEST_MAIN(TestNarrowWindowScan)
#include "TestNarrowWindowScan.moc"
