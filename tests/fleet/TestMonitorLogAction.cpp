/*
 * Runs the periodic log capture of MonitorLogAction against simulated miners and reads back the
 * files it writes, with a test clock in place of real time. A test selects miners, start() saves a
 * cycle and an interval, and captureAt() moves the clock to the planned tick. The capture then
 * asks the miners, appends each reply to that miner's file of the day and moves the counter on,
 * which is what the tests wait for. Farm and clock are shared and reset by init(), which also
 * makes a new working folder, page and controller.
 */
#include "AppLog.h"
#include "FleetTestServices.h"

#include "core/cron/CronJob.h"
#include "core/model/MachineLogModel.h"
#include "core/service/PlaceService.h"
#include "core/util/Timeouts.h"
#include "fleet/MonitorLogAction.h"
#include "fleet/PcHomeController.h"
#include "fleet/TextFieldController.h"
#include "miner/worker/FanOut.h"
#include "support/FakeClock.h"
#include "support/FakeFarm.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// Two tests start a farm of their own while m_farm is still up, so each farm has its own start
// address.
const QString kBase = QStringLiteral("127.145.0.1");
const QString kLargeBase = QStringLiteral("127.145.1.1");
const QString kFiveBase = QStringLiteral("127.145.2.1");
// A fixed zone keeps the expected times and day folders independent of the machine's own zone.
const QTimeZone kZone("Europe/Berlin");
// The Chinese text and the check mark make the file comparisons cover the UTF-8 encoding too.
const QString kTarsioReply = QStringLiteral(u"STATUS=S,When=1,Code=70,Msg=温度 71 ✓|");
const QString kAntminerReply = QStringLiteral(R"({"STATUS":[{"STATUS":"S"}],"STATS":[{"type":"S19"}]})");
const QString kAntminerStats = QStringLiteral(R"({"command":"stats","new_api":true})");

QDateTime at(const char *text)
{
    // The offset in the text fixes the instant, and the conversion makes date and time read as
    // local time in kZone. The texts use +01:00, the winter offset there, so 10:00:48 stays
    // 10:00:48.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toTimeZone(kZone);
}

// One capture block as an operator reads it in the file.
QString block(const char *time, const QString &reply)
{
    // Each block holds the rule twice and ends without a line break. Consecutive blocks are joined
    // by an empty line, so a file of n captures contains the rule 2n times.
    const QString rule(59, QLatin1Char('='));
    return rule + QLatin1Char(' ') + QString::fromLatin1(time) + QLatin1Char(' ') + rule + QStringLiteral("\n\n") + reply;
}

// Times every event the loop delivers: the longest shows how long one handler held the
// loop (a wait on a miner or the disk on this thread would), without the scheduling noise
// of a busy machine that a probe timer would also measure.
class TimedApplication : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;

    static inline qint64 longestEventMs = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Worker and test-miner threads deliver their own events through here too; only the
        // window's thread is timed, and only it touches the counters.
        if (QThread::currentThread() != thread())
            return QCoreApplication::notify(receiver, event);
        // A handler that sends an event or runs a loop of its own comes back in here. Only the
        // outermost call is timed, since the inner time is already part of it.
        if (m_depth++ > 0) {
            const bool handled = QCoreApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer timer;
        timer.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        --m_depth;
        longestEventMs = std::max(longestEventMs, timer.elapsed());
        return handled;
    }

private:
    int m_depth = 0;
};

// Records what the controller asks of its page.
class RecordingView : public FakeFleetView
{
public:
    QList<double> progress;
    QStringList snackBars;
    QList<FleetView::SheetRequest> sheets;
    int closedSheets = 0;

    void showMonitorLogProgress(double percent) override { progress.append(percent); }
    void showSnackBar(const SnackBar &snackBar) override
    {
        snackBars.append(snackBar.text + u'|' + QString::number(snackBar.width));
        // Runs the callback at once, as if the message had already gone, so its effects are there
        // when the call that showed the message returns.
        if (snackBar.closed)
            snackBar.closed();
    }
    void openSheet(const SheetRequest &request) override { sheets.append(request); }
    void closeTopSheet() override { ++closedSheets; }
};

} // namespace

// The monitor log over simulated miners, driven by a test clock: the sheet's checks, the
// schedule, the files the captures write, and how a run ends.
class TestMonitorLogAction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        // Miners 0 and 2 are the maker's, 1 an Antminer; 2 never answers.
        QVERIFY2(m_farm.start({.tarsio = 2, .antminer = 1, .base = kBase}), qPrintable(m_farm.error()));
        // From here the schedule follows m_clock: time stands still until a test moves it.
        FleetTestServices::places().setClock(m_clock);
    }

    void cleanupTestCase()
    {
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void init()
    {
        QVERIFY(m_root.emplace().isValid());
        // The captures write below the current folder, so it is switched to the temporary one
        // before a controller exists.
        QVERIFY(QDir::setCurrent(m_root->path()));
        FleetTestServices::clearTables();
        // No controller exists at this point, so setting the clock back disturbs no schedule.
        m_clock.setNow(at("2026-12-16T10:00:48+01:00"));
        FakeMinerBehaviour tarsio;
        tarsio.fixedReply = kTarsioReply;
        m_farm.setBehaviour(0, tarsio);
        FakeMinerBehaviour antminer;
        antminer.fixedReply = kAntminerReply;
        m_farm.setBehaviour(1, antminer);
        FakeMinerBehaviour silent;
        silent.answer = FakeMinerBehaviour::Answer::Never;
        m_farm.setBehaviour(2, silent);
        m_farm.clearJournals();
        m_view = std::make_unique<RecordingView>();
        m_controller = std::make_unique<PcHomeController>();
    }

    void cleanup()
    {
        // The controller was given a pointer to the view, so it goes first. The current folder is
        // left before it is deleted, which some platforms refuse while it is in use.
        m_controller.reset();
        m_view.reset();
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        m_root.reset();
    }

    void validateFrequency_data();
    void validateFrequency();
    void cronText_data();
    void cronText();
    void saveRefusals_data();
    void saveRefusals();
    void saveStartsARun();
    void threeCapturesWriteTheWholeFiles();
    void hostileNamesStayInsideTheFolder_data();
    void hostileNamesStayInsideTheFolder();
    void longValuesAmongFiveMinersGiveFiveFilesEachCapture_data();
    void longValuesAmongFiveMinersGiveFiveFilesEachCapture();
    void unwritableFileLeavesTheOtherMiners();
    void ticksDuringACaptureCountAsOne();
    void stopDuringACaptureLeavesTheNextRunCountingFromOne();
    void restartDuringACaptureWaitsForIt();
    void runEndsAfterItsLastCapture();
    void runOutlivesThePage();
    void twoHundredMinersWithOneSilentNeverHoldTheLoop();

private:
    MonitorLogAction *action() const { return m_controller->monitorLogAction(); }

    // Stores the three miners (dna and model per miner) and selects them in this order.
    void selectMiners(const QList<int> &order, const QStringList &dnas = {}, const QStringList &types = {})
    {
        // dnas and types go by position in the order, not by miner number: with order {1, 0} the
        // first dna belongs to miner 1. Positions without an entry get dna0, dna1 or dna2 and the
        // model of their kind.
        QList<MachineLogModel> records;
        QStringList selected;
        for (int n = 0; n < order.size(); ++n) {
            const int i = order.at(n);
            MachineLogModel record = FleetTestServices::machine(FleetTestServices::currentPlaceId(), m_farm.address(i),
                                                                dnas.value(n, QStringLiteral("dna%1").arg(i)));
            record.machineType = i == 1 ? QStringLiteral(u"蚂蚁矿机") : QStringLiteral("Tarsio");
            record.type = types.value(n, i == 1 ? QStringLiteral("S19") : QStringLiteral("T3"));
            records.append(record);
            selected.append(m_farm.address(i));
        }
        QVERIFY(FleetTestServices::openWithSelection(*m_controller, *m_view, records, selected));
    }

    // Starts a run of the count key and interval over the selection.
    void start(const QString &key, const QString &seconds)
    {
        // The key stands for a number of captures, 50 for key 1 and 9000 for key 7. An accepted
        // save puts the key back to 1 and empties the field, so both are set for each start.
        action()->changeMonitoringCycle(key);
        action()->frequencyController()->setText(seconds);
        action()->triggerMonitorLog();
        QVERIFY(action()->isMonitoring());
    }

    // A run over miner 0, which answers 400 ms late, with its first capture under way.
    void startSlowCapture()
    {
        FakeMinerBehaviour slow;
        slow.fixedReply = kTarsioReply;
        slow.delayMs = 400;
        m_farm.setBehaviour(0, slow);
        selectMiners({0});
        start(QStringLiteral("1"), QStringLiteral("5"));
        // The first multiple of 5 s after 10:00:48, so this single move brings the first tick.
        m_clock.setNow(at("2026-12-16T10:00:50+01:00"));
        // The command has arrived but the reply is still out, and that gap is where the calling
        // test does its work.
        QTRY_COMPARE(m_farm.journal(0).size(), 1);
    }

    // Moves the clock to the next planned capture and waits until that capture has ended.
    void captureAt(const char *time, int nextCounter)
    {
        // Checked before the move, so that a wrong schedule fails here and not as a time-out
        // below. The counter names the capture to come: it starts at 1 and goes up when a capture
        // ends, so the first capture leaves it at 2.
        QCOMPARE(action()->monitorCron()->nextRun(), std::optional<QDateTime>(at(time)));
        m_clock.setNow(at(time));
        QTRY_COMPARE_WITH_TIMEOUT(action()->monitorCounter(), nextCounter, 10000);
    }

    QString dayFolder(const char *day) const
    {
        return m_root->path() + QStringLiteral("/Documents/machine_logs/") + QString::fromLatin1(day);
    }

    static QString read(const QString &path)
    {
        QFile file(path);
        // Returns a text with the path in place of an empty string, so that a failed comparison
        // names the missing file.
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing ") + path + u'>';
        return QString::fromUtf8(file.readAll());
    }

    // Every file below the working folder except the program log, relative to it.
    QStringList writtenFiles() const
    {
        QStringList files;
        QDirIterator it(m_root->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(m_root->path()).relativeFilePath(it.next());
            if (path != u"app.log")
                files.append(path);
        }
        // The iterator gives no fixed order, and the tests compare whole lists.
        files.sort();
        return files;
    }

    FakeFarm m_farm;
    FakeClock m_clock{at("2026-12-16T10:00:48+01:00"), kZone};
    // Optional so that init() can build a new folder in place and cleanup() can delete the old one
    // at a chosen moment.
    std::optional<QTemporaryDir> m_root;
    std::unique_ptr<RecordingView> m_view;
    // Last member, so it is destroyed before the view, clock and farm it works with.
    std::unique_ptr<PcHomeController> m_controller;
};

// An empty message means accepted. The messages show the order of the checks: nothing entered, not
// a number, outside 1 to 3600, not written in plain digits. So -5 gets the range message and never
// reaches the check for a sign.
void TestMonitorLogAction::validateFrequency_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString whole = QStringLiteral("Please enter a whole number of seconds");
    QTest::newRow("empty") << QString() << QStringLiteral(u"该字段为必填项");
    QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral(u"请输入数字");
    QTest::newRow("not a number") << QStringLiteral("nan") << QStringLiteral(u"请输入数字");
    QTest::newRow("infinity") << QStringLiteral("inf") << QStringLiteral(u"请输入数字");
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral(u"请输入1-3600之间的数字");
    QTest::newRow("negative") << QStringLiteral("-5") << QStringLiteral(u"请输入1-3600之间的数字");
    QTest::newRow("above") << QStringLiteral("3601") << QStringLiteral(u"请输入1-3600之间的数字");
    QTest::newRow("lowest") << QStringLiteral("1") << QString();
    QTest::newRow("highest") << QStringLiteral("3600") << QString();
    QTest::newRow("fraction") << QStringLiteral("2.5") << whole;
    // Equal to 30 and in range, yet refused: the text decides, not its value. The same goes for
    // 1e3, which is 1000.
    QTest::newRow("whole with a point") << QStringLiteral("30.0") << whole;
    QTest::newRow("exponent") << QStringLiteral("1e3") << whole;
    QTest::newRow("blanks") << QStringLiteral(" 30") << whole;
    QTest::newRow("plus sign") << QStringLiteral("+30") << whole;
}

void TestMonitorLogAction::validateFrequency()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(MonitorLogAction::validateFrequency(text), message);
}

void TestMonitorLogAction::cronText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("cron");
    QTest::addColumn<QString>("nextAfterStart");
    // Started at 10:17:42.
    QTest::newRow("1 s") << 1 << QStringLiteral("*/1 * * * * *") << QStringLiteral("10:17:43");
    QTest::newRow("30 s: seconds 0 and 30") << 30 << QStringLiteral("*/30 * * * * *") << QStringLiteral("10:18:00");
    // A step starts over with each minute, so the gaps here alternate between 59 s and 1 s. From
    // 10:17:42 the next match is second 59 of the same minute.
    QTest::newRow("59 s: seconds 0 and 59") << 59 << QStringLiteral("*/59 * * * * *") << QStringLiteral("10:17:59");
    QTest::newRow("60 s") << 60 << QStringLiteral("42 */1 * * * *") << QStringLiteral("10:18:42");
    // Whole minutes only: 90 / 60 is 1, the same text as for 60 s. The leading 42 keeps the
    // start's second.
    QTest::newRow("90 s: every minute") << 90 << QStringLiteral("42 */1 * * * *") << QStringLiteral("10:18:42");
    // 3599 / 60 is 59, and a step of 59 matches minutes 0 and 59, so the first run comes at
    // 10:59:42.
    QTest::newRow("3599 s") << 3599 << QStringLiteral("42 */59 * * * *") << QStringLiteral("10:59:42");
    // Five fields have no seconds, so the match falls on second 0: the start's minute 17 is kept,
    // its second 42 is not.
    QTest::newRow("3600 s: five fields") << 3600 << QStringLiteral("17 */1 * * *") << QStringLiteral("11:17:00");
}

void TestMonitorLogAction::cronText()
{
    QFETCH(int, seconds);
    QFETCH(QString, cron);
    QFETCH(QString, nextAfterStart);
    const QDateTime started = at("2026-12-16T10:17:42+01:00");
    QCOMPARE(MonitorLogAction::cronText(seconds, started.time()), cron);
    const auto expression = CronExpression::parse(cron);
    QVERIFY2(expression, qPrintable(expression.error()));
    // The match has to lie after the start itself: the text for 60 s fits 10:17:42 too, but the
    // expected answer is 10:18:42.
    QCOMPARE(expression.value().nextAfter(started, kZone)->time().toString(QStringLiteral("HH:mm:ss")), nextAfterStart);
}

void TestMonitorLogAction::saveRefusals_data()
{
    // A refusal shows in one of two places: wrong seconds give a message at the field, the other
    // rows an alert of the page.
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("fieldMessage");
    QTest::addColumn<QStringList>("alerts");
    QTest::newRow("letters") << true << "1" << "abc" << false << QStringLiteral(u"请输入数字") << QStringList();
    QTest::newRow("empty") << true << "1" << "" << false << QStringLiteral(u"该字段为必填项") << QStringList();
    QTest::newRow("decimal") << true << "1" << "2.5" << false << QStringLiteral("Please enter a whole number of seconds")
                             << QStringList();
    QTest::newRow("no selection") << false << "1" << "5" << false << QString() << QStringList{QStringLiteral(u"错误|请选择机器")};
    QTest::newRow("unknown count") << true << "8" << "5" << false << QString()
                                   << QStringList{QStringLiteral("错误|Unknown number of captures: 8")};
    QTest::newRow("second start") << true << "1" << "5" << true << QString() << QStringList{QStringLiteral(u"错误|已日志监控中")};
}

// A refused Save starts nothing, keeps the sheet open and its entries as they were.
void TestMonitorLogAction::saveRefusals()
{
    QFETCH(bool, select);
    QFETCH(QString, key);
    QFETCH(QString, seconds);
    QFETCH(bool, running);
    QFETCH(QString, fieldMessage);
    QFETCH(QStringList, alerts);
    if (select) {
        selectMiners({0});
    } else {
        // Without a selection the page still has to be attached and the controller started, or the
        // alert would have nowhere to go.
        m_controller->setView(m_view.get());
        m_controller->onInit();
    }
    if (running)
        start(QStringLiteral("1"), QStringLiteral("30"));
    const CronJob *firstCron = action()->monitorCron();
    // The first start left its own message and closed its sheet. The message is dropped here,
    // while the sheet still counts below as the 1 of a running case.
    m_view->snackBars.clear();

    action()->changeMonitoringCycle(key);
    action()->frequencyController()->setText(seconds);
    action()->triggerMonitorLog();

    QCOMPARE(action()->frequencyError(), fieldMessage);
    QCOMPARE(m_view->alerts, alerts);
    QCOMPARE(action()->isMonitoring(), running);
    QCOMPARE(action()->monitorCron(), firstCron);
    QVERIFY(m_view->snackBars.isEmpty());
    QCOMPARE(m_view->closedSheets, running ? 1 : 0);
    QCOMPARE(action()->selectedCycle(), key);
    QCOMPARE(action()->frequencyController()->text(), seconds);
    QVERIFY(m_farm.journal(0).isEmpty());
}

void TestMonitorLogAction::saveStartsARun()
{
    // Miner 1 comes before miner 0, so the checks below show that the model keeps the order of the
    // selection.
    selectMiners({1, 0}, {QStringLiteral("dna-a"), QStringLiteral("dna-t")});
    m_controller->onSegmentPressed(QStringLiteral("12"));
    QCOMPARE(m_view->sheets.size(), 1);
    QCOMPARE(m_view->sheets.first().sheet, FleetView::Sheet::MonitorLog);
    QCOMPARE(m_view->sheets.first().minWidth, 900.0);
    QCOMPARE(m_view->sheets.first().maxWidth, 900.0);
    QCOMPARE(m_view->sheets.first().maxHeightShare, 0.9);
    QCOMPARE(m_view->sheets.first().minHeightShare, 0.0);

    QSignalSpy announced(m_controller.get(), &PcHomeController::updated);
    start(QStringLiteral("7"), QStringLiteral("90"));
    QVERIFY(announced.contains(QVariantList{QStringList{MonitorLogAction::updateId}}));
    QCOMPARE(m_view->snackBars, QStringList{QStringLiteral("Log monitoring has been enabled|800")});
    QCOMPARE(m_view->closedSheets, 1);
    // The accepted save has put the entries back to their defaults; the run keeps its own values
    // in the model.
    QCOMPARE(action()->selectedCycle(), QStringLiteral("1"));
    QVERIFY(action()->frequencyController()->text().isEmpty());
    QCOMPARE(m_view->progress, QList<double>{0});
    QCOMPARE(action()->monitorCounter(), 1);

    const MonitorLogModel &model = *action()->monitorLogModel();
    QCOMPARE(model.monitoringCycle, qint64(9000));
    QCOMPARE(model.executionFrequency, qint64(90));
    QCOMPARE(model.startDate, m_clock.now());
    QCOMPARE(model.selectedMachineIPs.size(), 2);
    const ScanIpModel &first = model.selectedMachineIPs.first();
    QCOMPARE(first.ip, std::optional<QString>(m_farm.address(1)));
    QCOMPARE(first.port, std::optional<qint64>(4028));
    QCOMPARE(first.machineType, std::optional<QString>(QStringLiteral(u"蚂蚁矿机")));
    QCOMPARE(first.dna, std::optional<QString>(QStringLiteral("dna-a")));
    QCOMPARE(first.type, std::optional<QString>(QStringLiteral("S19")));
    QCOMPARE(model.selectedMachineIPs.at(1).ip, std::optional<QString>(m_farm.address(0)));
    // 90 s: at the start's second of every minute; nothing is captured at once.
    QCOMPARE(action()->monitorCron()->expression().text(), QStringLiteral("48 */1 * * * *"));
    QCOMPARE(action()->monitorCron()->nextRun(), std::optional<QDateTime>(at("2026-12-16T10:01:48+01:00")));
    QVERIFY(m_farm.journal(0).isEmpty() && m_farm.journal(1).isEmpty());
}

// Three captures, the third after midnight: each miner's blocks in its own file per day,
// the unanswered miner's as "null", and the progress shown before each capture.
void TestMonitorLogAction::threeCapturesWriteTheWholeFiles()
{
    // The three ticks of a 5 s interval fall at 50, 55 and 0 seconds, so a start 12 s before
    // midnight puts the third into the next day.
    m_clock.setNow(at("2026-12-16T23:59:48+01:00"));
    selectMiners({0, 1, 2});
    start(QStringLiteral("1"), QStringLiteral("5"));
    captureAt("2026-12-16T23:59:50+01:00", 2);
    captureAt("2026-12-16T23:59:55+01:00", 3);
    captureAt("2026-12-17T00:00:00+01:00", 4);

    const QString day1 = dayFolder("2026-12-16");
    const QString day2 = dayFolder("2026-12-17");
    const QString tarsio = QStringLiteral("/TarsioMinerLog_%1_dna0_T3.txt").arg(m_farm.address(0));
    const QString antminer = QStringLiteral("/TarsioMinerLog_%1_dna1_S19.txt").arg(m_farm.address(1));
    const QString silent = QStringLiteral("/TarsioMinerLog_%1_dna2_T3.txt").arg(m_farm.address(2));
    QCOMPARE(read(day1 + tarsio), block("2026-12-16 23:59:50", kTarsioReply) + QStringLiteral("\n\n")
                                       + block("2026-12-16 23:59:55", kTarsioReply));
    QCOMPARE(read(day1 + antminer), block("2026-12-16 23:59:50", kAntminerReply) + QStringLiteral("\n\n")
                                         + block("2026-12-16 23:59:55", kAntminerReply));
    // The silent miner holds each capture until its reply time-out, and captureAt() waits for
    // that.
    QCOMPARE(read(day1 + silent), block("2026-12-16 23:59:50", QStringLiteral("null")) + QStringLiteral("\n\n")
                                       + block("2026-12-16 23:59:55", QStringLiteral("null")));
    QCOMPARE(read(day2 + tarsio), block("2026-12-17 00:00:00", kTarsioReply));
    QCOMPARE(read(day2 + antminer), block("2026-12-17 00:00:00", kAntminerReply));
    QCOMPARE(read(day2 + silent), block("2026-12-17 00:00:00", QStringLiteral("null")));
    QCOMPARE(writtenFiles().size(), 6);

    QCOMPARE(m_farm.journal(0), QStringList(3, QStringLiteral("estats")));
    QCOMPARE(m_farm.journal(1), QStringList(3, kAntminerStats));
    // Key 1 means 50 captures, so each is 2 percent. The 0 comes from the start, and 2, 4 and 6 as
    // the captures begin.
    QCOMPARE(m_view->progress, (QList<double>{0, 2, 4, 6}));
    QVERIFY(action()->isMonitoring());
}

void TestMonitorLogAction::hostileNamesStayInsideTheFolder_data()
{
    QTest::addColumn<QString>("dna");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("fileName");
    // A slash, a backslash, a colon and a control character each become one underscore, while dots
    // stay: ../../x turns into .._.._x, which is a single name and no path.
    QTest::newRow("parent folders") << "../../x" << "T3" << "TarsioMinerLog_%1_.._.._x_T3.txt";
    QTest::newRow("sub folder") << "a/b" << "T3" << "TarsioMinerLog_%1_a_b_T3.txt";
    QTest::newRow("back slashes and a drive") << "..\\..\\w" << "C:\\t" << "TarsioMinerLog_%1_.._.._w_C__t.txt";
    QTest::newRow("control characters") << "d\nn\ta" << "T\x01" << "TarsioMinerLog_%1_d_n_a_T_.txt";
    QTest::newRow("absolute path") << "/etc/passwd" << "" << "TarsioMinerLog_%1__etc_passwd_.txt";
}

void TestMonitorLogAction::hostileNamesStayInsideTheFolder()
{
    QFETCH(QString, dna);
    QFETCH(QString, type);
    QFETCH(QString, fileName);
    selectMiners({0}, {dna}, {type});
    start(QStringLiteral("1"), QStringLiteral("5"));
    captureAt("2026-12-16T10:00:50+01:00", 2);
    const QString expected = QStringLiteral("Documents/machine_logs/2026-12-16/") + fileName.arg(m_farm.address(0));
    // Compares the complete list, so a file that landed elsewhere below the working folder would
    // show up.
    QCOMPARE(writtenFiles(), QStringList{expected});
    QCOMPARE(read(m_root->filePath(expected)), block("2026-12-16 10:00:50", kTarsioReply));
}

// A DNA, model or address of 300 characters (two of them, apart only at their end) among five
// miners: every capture writes one file per miner, the long ones under shortened names that
// stay the same from capture to capture.
void TestMonitorLogAction::longValuesAmongFiveMinersGiveFiveFilesEachCapture_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("dna") << "dna";
    QTest::newRow("model") << "type";
    QTest::newRow("address") << "ip";
}

void TestMonitorLogAction::longValuesAmongFiveMinersGiveFiveFilesEachCapture()
{
    QFETCH(QString, field);
    FakeFarm five;
    QVERIFY2(five.start({.tarsio = 5, .antminer = 0, .base = kFiveBase}), qPrintable(five.error()));
    FakeMinerBehaviour fixed;
    fixed.fixedReply = kTarsioReply;
    five.setBehaviourAll(fixed);
    QList<MachineLogModel> records;
    QStringList selected;
    for (int i = 0; i < five.size(); ++i) {
        MachineLogModel record =
            FleetTestServices::machine(FleetTestServices::currentPlaceId(), five.address(i), QStringLiteral("d%1").arg(i));
        record.type = QStringLiteral("T3");
        if (i == 1 || i == 3) {
            // 299 ones and the miner's number make 300 characters, with 1 or 3 at the end. A name
            // that was only cut short would be the same for both, and two miners would share one
            // file.
            const QString longValue = QString(299, QLatin1Char('1')) + QString::number(i);
            if (field == u"dna")
                record.dna = longValue;
            else if (field == u"type")
                record.type = longValue;
            else
                record.ip = longValue;
        }
        records.append(record);
        // The record's address and not the farm's, since in the address row the two differ for
        // miners 1 and 3.
        selected.append(record.ip.value());
    }
    QVERIFY(FleetTestServices::openWithSelection(*m_controller, *m_view, records, selected));
    start(QStringLiteral("1"), QStringLiteral("5"));

    captureAt("2026-12-16T10:00:50+01:00", 2);
    const QStringList first = writtenFiles();
    QCOMPARE(first.size(), 5);
    captureAt("2026-12-16T10:00:55+01:00", 3);
    // No new names: the second capture went into the files of the first.
    QCOMPARE(writtenFiles(), first);
    for (const QString &file : first) {
        // Common file systems limit a name to 255, counted by many of them in bytes, so the UTF-8
        // size is measured and not the number of characters.
        QVERIFY2(QFileInfo(file).fileName().toUtf8().size() <= 255, qPrintable(file));
        QVERIFY2(read(m_root->filePath(file)).count(QString(59, QLatin1Char('='))) == 4, qPrintable(file));
    }
    // Miner 4 comes after both long ones and was still asked twice.
    QCOMPARE(five.journal(4), QStringList(2, QStringLiteral("estats")));
    // The controller and the workers have to be gone before the local farm is destroyed at the end
    // of this test.
    m_controller.reset();
    QVERIFY(FanOut::endAllWorkers(10000));
}

// A miner whose file cannot be written costs only its own block: the miners after it in the
// selection still get theirs, and the capture counts.
void TestMonitorLogAction::unwritableFileLeavesTheOtherMiners()
{
    selectMiners({0, 1, 2});
    const QString blocked =
        dayFolder("2026-12-16") + QStringLiteral("/TarsioMinerLog_%1_dna1_S19.txt").arg(m_farm.address(1));
    QVERIFY(QDir().mkpath(blocked)); // a folder where the file would go
    start(QStringLiteral("1"), QStringLiteral("5"));
    captureAt("2026-12-16T10:00:50+01:00", 2);

    const QString folder = QStringLiteral("Documents/machine_logs/2026-12-16/");
    QCOMPARE(writtenFiles(), (QStringList{folder + QStringLiteral("TarsioMinerLog_%1_dna0_T3.txt").arg(m_farm.address(0)),
                                          folder + QStringLiteral("TarsioMinerLog_%1_dna2_T3.txt").arg(m_farm.address(2))}));
    QCOMPARE(read(m_root->filePath(folder + QStringLiteral("TarsioMinerLog_%1_dna2_T3.txt").arg(m_farm.address(2)))),
             block("2026-12-16 10:00:50", QStringLiteral("null")));
    const QString log = AppLog::settled();
    QVERIFY(log.contains(QStringLiteral(u"准备创建日志数据解析失败 - ")));
    QVERIFY(log.contains(QStringLiteral(u"成功生成日志文件: ")));
}

// Ticks that come while a slow capture runs are held as one, run when it ends.
void TestMonitorLogAction::ticksDuringACaptureCountAsOne()
{
    startSlowCapture();
    // Two ticks come due while the first reply is still out.
    m_clock.setNow(at("2026-12-16T10:00:55+01:00"));
    m_clock.setNow(at("2026-12-16T10:01:00+01:00"));
    QCOMPARE(action()->monitorCounter(), 1);

    // The first capture ends, the held tick makes the second, then nothing until the next match.
    QTRY_COMPARE_WITH_TIMEOUT(action()->monitorCounter(), 3, 10000);
    // Longer than the 400 ms reply, so a third capture started by the second tick would have shown
    // by now.
    QTest::qWait(600);
    QCOMPARE(action()->monitorCounter(), 3);
    QCOMPARE(m_farm.journal(0).size(), 2);
    QCOMPARE(m_view->progress, (QList<double>{0, 2, 4}));
    // A block shows the time its reply came: both came after the clock's last move.
    QCOMPARE(read(dayFolder("2026-12-16") + QStringLiteral("/TarsioMinerLog_%1_dna0_T3.txt").arg(m_farm.address(0))),
             block("2026-12-16 10:01:00", kTarsioReply) + QStringLiteral("\n\n")
                 + block("2026-12-16 10:01:00", kTarsioReply));
    // The held tick has not shifted the schedule: the next match is still a multiple of 5 s.
    captureAt("2026-12-16T10:01:05+01:00", 4);
}

// A stop while a capture is under way: that capture completes, but the next run starts
// from capture 1 and counts its own captures only.
void TestMonitorLogAction::stopDuringACaptureLeavesTheNextRunCountingFromOne()
{
    startSlowCapture();

    action()->stopMonitorLog();
    QVERIFY(!action()->isMonitoring());
    QCOMPARE(action()->monitorCounter(), 1);
    QVERIFY(action()->monitorCron()->isClosed());
    QVERIFY(!action()->monitorCron()->nextRun());

    // With 1 s the next tick is 10:00:51. The clock stands at 10:00:50, so the new run cannot
    // capture while the old capture finishes.
    start(QStringLiteral("1"), QStringLiteral("1"));
    const QString file =
        dayFolder("2026-12-16") + QStringLiteral("/TarsioMinerLog_%1_dna0_T3.txt").arg(m_farm.address(0));
    QTRY_COMPARE_WITH_TIMEOUT(read(file), block("2026-12-16 10:00:50", kTarsioReply), 10000);
    // The block above came from the old run, and its end has not moved the new run's counter.
    QCOMPARE(action()->monitorCounter(), 1);

    captureAt("2026-12-16T10:00:51+01:00", 2);
    QCOMPARE(m_view->progress, (QList<double>{0, 2, 0, 2}));
    QCOMPARE(read(file), block("2026-12-16 10:00:50", kTarsioReply) + QStringLiteral("\n\n")
                             + block("2026-12-16 10:00:51", kTarsioReply));
}

// Stop and start again while a capture of two miners is under way: the new run's first
// capture waits until the old one has asked its last miner, so no miner is asked by both.
void TestMonitorLogAction::restartDuringACaptureWaitsForIt()
{
    FakeMinerBehaviour slow;
    slow.fixedReply = kTarsioReply;
    slow.delayMs = 300;
    m_farm.setBehaviour(0, slow);
    FakeMinerBehaviour slowAntminer = slow;
    slowAntminer.fixedReply = kAntminerReply;
    m_farm.setBehaviour(1, slowAntminer);
    selectMiners({0, 1});
    start(QStringLiteral("1"), QStringLiteral("5"));
    m_clock.setNow(at("2026-12-16T10:00:50+01:00"));
    // The old capture has asked miner 0 and waits 300 ms for its reply, with miner 1 still to
    // come.
    QTRY_COMPARE(m_farm.journal(0).size(), 1);

    action()->stopMonitorLog();
    start(QStringLiteral("1"), QStringLiteral("1"));
    m_clock.setNow(at("2026-12-16T10:00:51+01:00"));
    QTRY_COMPARE_WITH_TIMEOUT(m_farm.journal(1).size(), 1, 10000);
    // Miner 1 has its command from the old capture. A second entry for miner 0 here would mean
    // that the new capture had started beside it.
    QCOMPARE(m_farm.journal(0).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(action()->monitorCounter(), 2, 10000);
    QCOMPARE(m_farm.journal(0).size(), 2);
    QCOMPARE(m_farm.journal(1).size(), 2);
}

// The tick after the last of 50 captures ends the run: idle state, progress 0, schedule
// closed; a new Save then works.
void TestMonitorLogAction::runEndsAfterItsLastCapture()
{
    selectMiners({0});
    start(QStringLiteral("1"), QStringLiteral("1"));
    QDateTime time = at("2026-12-16T10:00:48+01:00");
    for (int capture = 1; capture <= 50; ++capture) {
        time = time.addSecs(1);
        m_clock.setNow(time);
        // Waits for each capture to end before the next second, since ticks that come in between
        // would be merged into one.
        QTRY_COMPARE_WITH_TIMEOUT(action()->monitorCounter(), capture + 1, 10000);
    }
    // The counter is at 51 and all captures are done, yet the run lasts until the next tick.
    QVERIFY(action()->isMonitoring());
    m_clock.setNow(time.addSecs(1));
    // Needs no wait: the run ends within the call that moves the clock.
    QVERIFY(!action()->isMonitoring());
    QCOMPARE(action()->monitorCounter(), 1);
    QCOMPARE(action()->monitorLogProgress(), 0.0);
    QVERIFY(action()->monitorCron()->isClosed());
    QCOMPARE(action()->monitorLogModel()->monitoringCycle, qint64(50));

    QList<double> expected{0};
    for (int capture = 1; capture <= 50; ++capture)
        expected.append(double(capture) / 50 * 100);
    // The complete list has 52 entries: 0 at the start, 2 to 100 for the captures, and 0 at the
    // end.
    expected.append(0);
    QCOMPARE(m_view->progress, expected);
    QCOMPARE(m_farm.journal(0).size(), 50);
    const QString text = read(dayFolder("2026-12-16") + QStringLiteral("/TarsioMinerLog_%1_dna0_T3.txt").arg(m_farm.address(0)));
    QCOMPARE(text.count(QString(59, QLatin1Char('='))), 2 * 50);
    QVERIFY(text.startsWith(block("2026-12-16 10:00:49", kTarsioReply) + QStringLiteral("\n\n")));
    // The start at 10:00:48 plus 50 captures a second apart gives 10:01:38 for the last.
    QVERIFY(text.endsWith(QStringLiteral("\n\n") + block("2026-12-16 10:01:38", kTarsioReply)));

    m_clock.setNow(time.addSecs(5));
    QCOMPARE(m_farm.journal(0).size(), 50);
    start(QStringLiteral("1"), QStringLiteral("1"));
    QCOMPARE(action()->monitorCounter(), 1);
}

// The fleet page leaving the screen does not end the run: its captures go on, and the page
// that comes back shows its progress.
void TestMonitorLogAction::runOutlivesThePage()
{
    selectMiners({0});
    start(QStringLiteral("1"), QStringLiteral("5"));
    m_controller->onClose();
    QVERIFY(action()->isMonitoring());
    QVERIFY(m_controller->awaitsItsPage());

    captureAt("2026-12-16T10:00:50+01:00", 2);
    captureAt("2026-12-16T10:00:55+01:00", 3);
    QCOMPARE(m_farm.journal(0).size(), 2);
    // While no page is attached the progress is not shown, so the list still has only the 0 of the
    // start.
    QCOMPARE(m_view->progress, QList<double>{0});

    m_controller->setView(m_view.get());
    m_controller->onReturn();
    // The second of 50 captures is 4 percent.
    QCOMPARE(m_view->progress.last(), 4.0);
    action()->stopMonitorLog();
    QVERIFY(!m_controller->awaitsItsPage());
}

// One capture of 200 miners, one of them silent until its reply time-out: it completes, and
// no event holds the loop for anything near that time-out meanwhile (the bound leaves room
// for a loaded machine; waiting on the silent miner would take the whole second).
void TestMonitorLogAction::twoHundredMinersWithOneSilentNeverHoldTheLoop()
{
    FakeFarm large;
    QVERIFY2(large.start({.tarsio = 100, .antminer = 100, .base = kLargeBase}), qPrintable(large.error()));
    FakeMinerBehaviour silent;
    silent.answer = FakeMinerBehaviour::Answer::Never;
    large.setBehaviour(57, silent);
    QList<MachineLogModel> records;
    for (int i = 0; i < large.size(); ++i) {
        MachineLogModel record =
            FleetTestServices::machine(FleetTestServices::currentPlaceId(), large.address(i), QStringLiteral("d%1").arg(i));
        if (i >= 100)
            record.machineType = QStringLiteral(u"蚂蚁矿机");
        records.append(record);
    }
    QVERIFY(FleetTestServices::openWithSelection(*m_controller, *m_view, records, large.addresses()));
    start(QStringLiteral("1"), QStringLiteral("5"));

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (action()->monitorCounter() == 2)
            loop.quit();
    });
    // Ends the loop even if the capture never completes, and the counter check below then fails
    // instead of the test hanging.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    poll.start();
    // The tick itself runs here, outside any event; the rest through the loop's events.
    QElapsedTimer tick;
    tick.start();
    m_clock.setNow(at("2026-12-16T10:00:50+01:00"));
    const qint64 tickMs = tick.elapsed();
    // Drops what earlier tests and the set-up have left, so that only events of the loop below are
    // measured.
    TimedApplication::longestEventMs = 0;
    loop.exec();
    const qint64 longest = std::max(tickMs, TimedApplication::longestEventMs);

    QCOMPARE(action()->monitorCounter(), 2);
    QCOMPARE(writtenFiles().size(), 200);
    QCOMPARE(read(dayFolder("2026-12-16") + QStringLiteral("/TarsioMinerLog_%1_d57_.txt").arg(large.address(57))),
             block("2026-12-16 10:00:50", QStringLiteral("null")));
    QCOMPARE(large.journal(150), QStringList{kAntminerStats});
    // Half of the reply time-out in force, so the bound follows the shortened value.
    QVERIFY2(longest < Timeouts::current().tcpReplyMs / 2, qPrintable(QStringLiteral("the event loop was held for %1 ms").arg(longest)));
    // Nothing may still be talking to the large farm when it stops.
    m_controller.reset();
    QVERIFY(FanOut::endAllWorkers(10000));
    large.stop();
}

int main(int argc, char *argv[])
{
    // Has to be this class, because notify() of the application object is where the events are
    // timed. It exists before the test object and outlives it.
    TimedApplication app(argc, argv);
    TestMonitorLogAction test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestMonitorLogAction.moc"
