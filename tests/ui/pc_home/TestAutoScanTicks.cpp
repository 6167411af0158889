#include "ui/ShellFixture.h"
#include "ui/pc_home/FleetWindowFixture.h"

#include "AppLog.h"
#include "core/cache/PrefKeys.h"
#include "core/db/ScanIpDao.h"
#include "core/service/ConfigService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "miner/worker/FanOut.h"
#include "ui/theme/ThemeSwitcher.h"

#include <functional>

namespace {

const QString kSegment = QStringLiteral("127.171.0.1-4");
const QString kTimerStarted = QStringLiteral(u"定时调度间隔: ");
const QString kTickScans = QStringLiteral(u"开始重复调用扫描函数");

int linesWith(const QString &log, const QString &text)
{
    return int(log.count(text));
}

} // namespace

// The auto-scan timer of a restarted program, stored on with its interval: it is started once,
// when the fleet page first shows, and keeps its ticks one interval apart from the first
// through what follows a start (the page's first load, a theme and a language change, the
// settings page and back, a wider window, the window hidden and shown) and through ticks
// that come while a scan still runs.
class TestAutoScanTicks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ShellFixture::prepareProcess("TestAutoScanTicks");
        QVERIFY(HiCache::getInstance().setBool(PrefKeys::enableLoopKey, true));
        // Ten "minutes" of the shortened clock: a second between ticks.
        QVERIFY(HiCache::getInstance().setInt(PrefKeys::autoScanIntervalKey, 10));
        QVERIFY2(m_farm.start({.tarsio = 3, .antminer = 1, .base = QStringLiteral("127.171.0.1")}), qPrintable(m_farm.error()));
    }

    void cleanupTestCase()
    {
        QVERIFY(FanOut::endAllWorkers(10000));
        m_farm.stop();
    }

    void timerKeepsItsTicksThroughStartUp()
    {
        const int intervalMs = 10 * Timeouts::current().autoScanMinuteMs;
        const qsizetype logBefore = AppLog::settled().size();
        auto window = FleetWindowFixture::launch();
        QVERIFY(window);
        PcHomeController *controller = ServiceRegistry::instance().find<PcHomeController>();
        QVERIFY(controller && controller->hasScanTimer());
        PlaceService *places = PlaceService::to();
        QVERIFY(places->addNetworkSegment(*places->currentPlace(), kSegment, QString()));
        QList<ScanIpModel> rows;
        for (int i = 0; i < m_farm.size(); ++i) {
            ScanIpModel row;
            row.placeId = places->currentPlaceId();
            row.ipSegment = kSegment;
            row.ip = m_farm.address(i);
            row.port = 4028;
            rows.append(row);
        }
        QVERIFY(DbService::to()->ipDao().saveBatchScanIp(rows));
        // Slow miners: the scans outlast a tick, which must neither start a second scan nor
        // move the ticks after it.
        FakeMinerBehaviour slow;
        slow.delayMs = intervalMs * 3 / 2;
        for (int i = 0; i < m_farm.size(); ++i)
            m_farm.setBehaviour(i, slow);
        int scans = 0;
        connect(controller, &PcHomeController::isScanningChanged, this, [&scans](bool on) { scans += on ? 1 : 0; });

        auto *navigator = window->findChild<PcNavigatorPage *>();
        const std::function<void()> steps[] = {
            [] { ServiceRegistry::instance().find<ThemeSwitcher>()->setThemeMode(ThemeSwitcher::ThemeMode::Dark); },
            [] { ConfigService::to()->onLocaleUpdate(QStringLiteral("zh")); },
            [navigator] { navigator->showPage(1); },
            [navigator] { navigator->showPage(0); },
            [&window] { window->resize(1300, 850); },
            [&window] {
                window->hide();
                window->show();
            },
        };
        for (const auto &step : steps) {
            step();
            QTest::qWait(intervalMs * 2 / 3);
        }
        QTRY_VERIFY_WITH_TIMEOUT(scans >= 2, intervalMs * 10);

        const QString log = AppLog::settled().mid(logBefore);
        QCOMPARE(linesWith(log, kTimerStarted), 1);
        QVERIFY(log.indexOf(kTimerStarted) < log.indexOf(kTickScans));
        // Every tick that found no scan running started one, and only those did.
        QVERIFY2(linesWith(log, kTickScans) == scans, qPrintable(QString::number(scans)));
        QCOMPARE(ServiceRegistry::instance().find<PcHomeController>(), controller);
        QVERIFY(controller->hasScanTimer());
        ConfigService::to()->onLocaleUpdate(QStringLiteral("en"));
    }

private:
    FakeFarm m_farm;
};

QTEST_MAIN(TestAutoScanTicks)
#include "TestAutoScanTicks.moc"
