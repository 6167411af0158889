/*
 * Sends replies full of line breaks, or 3.9 MB long, through the operations that write miner text
 * to app.log, and then examines only the bytes the log gained. Each data row pairs an operation
 * with a payload: the test builds the reply, gives it to both simulated miners and to the upload
 * route, and calls prepare(), which sets the page up and returns the size of the log. run() then
 * starts the operation and waits for its end. The order is fixed, because the size taken between
 * the two keeps the lines of the setup out of the checks.
 */
#include "AppLog.h"
#include "FleetTestServices.h"

#include "core/db/MachineLogDao.h"
#include "core/log/LogText.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/util/Timeouts.h"
#include "fleet/MachineDetailAction.h"
#include "fleet/ModeSwitchAction.h"
#include "fleet/GridRow.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "fleet/SendCommandAction.h"
#include "fleet/TextFieldController.h"
#include "fleet/UpgradeAction.h"
#include "miner/net/HttpUrl.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"
#include "support/FakeHttpServer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// This executable's block of loopback addresses (see tests/support/README.md).
const QString kBase = QStringLiteral("127.170.0.1");
// Covers the two addresses of the farm; the scan row stores just one of them under it.
const QString kSegment = QStringLiteral("127.170.0.1-2");
constexpr quint16 kWebPort = 18170;
constexpr int kTarsio = 0;
constexpr int kV410 = 1;

// What the miners put into their replies: line breaks that would start lines of their own,
// and 3.9 MB of such text (below the 4 MiB a reply may have).
QString payload(const QString &kind)
{
    // No brackets: the statistics items around the payload stay readable.
    const QString forging = QStringLiteral("1\r\nFORGED\nFORGED\r\n");
    // Mixes "\r\n" with a bare "\n" and ends in a break, so that text following the payload would
    // start a new line as well.
    if (kind == u"line breaks")
        return forging;
    // One piece is 69 characters: 60 times "x", two for the line break and seven for "FORGED "
    // with its space.
    const QString piece = QString(60, QLatin1Char('x')) + QStringLiteral("\r\nFORGED ");
    QString text;
    text.reserve(3'900'000 + piece.size());
    // Stops at the first length of at least 3,900,000: 56,522 pieces of 69 make 3,900,018
    // characters. All of them are ASCII, so that is also the size in bytes. The possible excess of
    // one piece is why the reserve adds piece.size().
    while (text.size() < 3'900'000)
        text += piece;
    return text;
}

// Confirms, picks the firmware file and records the end of each kind of operation.
class OperationView : public FakeFleetView
{
public:
    QString file;
    // run() waits for this to reach 1, which works because each data row has a view of its own
    // that starts at 0.
    int snackBars = 0;

    // Answers yes within the call, so the operation goes on without a wait of its own.
    void confirm(const QString &, const QString &, const QString &, const QString &, std::function<void(bool)> answer) override
    {
        answer(true);
    }
    void pickFile(const QString &, const QStringList &, std::function<void(const QString &)> done) override { done(file); }
    void showSnackBar(const SnackBar &) override { ++snackBars; }
};

} // namespace

// Every road by which a miner's text reaches app.log: each worker, each result line, a
// parser's error and a table line. A reply with line breaks forges no line, and a reply of
// 3.9 MB adds a few kilobytes.
class TestMinerTextInLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        // Megabytes of reply on a busy machine; no miner here stays silent.
        Timeouts patient = Timeouts::current();
        // Only the two receiving limits are raised on a copy of the shortened values, and the
        // others stay short.
        patient.tcpReplyMs = 20000;
        patient.httpReceiveMs = 20000;
        Timeouts::replace(patient);
        QVERIFY(FleetTestServices::setUp());
        QVERIFY2(m_farm.start({.tarsio = 2, .antminer = 0, .base = kBase}), qPrintable(m_farm.error()));
        FakeMinerState board = m_farm.state(kV410);
        // prepare() copies this text into the stored record, and the HTTP upgrade row is the one
        // that uses this miner.
        board.cpu = QStringLiteral("V410");
        m_farm.setState(kV410, board);
        // The web server shares the miner's address and differs only in the port. The next line
        // points the program's HTTP requests to that port, so the two must name the same one.
        QVERIFY2(m_web.start(m_farm.address(kV410), kWebPort), qPrintable(m_web.error()));
        HttpUrl::setMinerPort(kWebPort);
        QVERIFY(FleetTestServices::places().changeThreadDelay(0.01));
        // The scan row waits until isScanning() turns false, so a scan must not be followed by
        // another.
        QVERIFY(FleetTestServices::places().updateScanLoop(false));
    }

    void cleanupTestCase()
    {
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void init() { FleetTestServices::clearTables(); }

    void minerTextIsBoundedInTheLog_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("shape"); // of the reply; "%1" is the payload
        QTest::addColumn<QString>("kind");  // of the payload
        // The payload sits where the operation will show it. In the scan it replaces the GHSspd
        // number, which makes the parser complain. In the detail refresh it fills Elapsed while
        // both rates stay readable, so the reply is accepted and stored.
        const std::pair<const char *, QString> operations[]{
            {"LED on", QStringLiteral("STATUS=S,When=1,Code=0,Msg=%1|")},
            {"free command", QStringLiteral("STATUS=S,When=1,Code=0,Msg=%1|")},
            {"mode switch", QStringLiteral("STATUS=S,When=1,Code=0,Msg=%1|")},
            {"upgrade over TCP", QStringLiteral("STATUS=S,When=1,Code=0,Msg=%1|")},
            {"upgrade over HTTP", QStringLiteral("%1")},
            {"scan with a parser error", QStringLiteral("STATUS=S,When=1|DNA[d1] GHSspd[%1] GHSavg[1]")},
            {"detail refresh", QStringLiteral("STATUS=S,When=1|Elapsed[%1] GHSspd[1000] GHSavg[1000]")},
            {"table line", QStringLiteral("%1")},
        };
        // Eight operations with two payloads each give 16 rows, named like "LED on, 3.9 MB".
        for (const auto &[operation, shape] : operations) {
            for (const char *kind : {"line breaks", "3.9 MB"})
                QTest::addRow("%s, %s", operation, kind) << QString::fromLatin1(operation) << shape << QString::fromLatin1(kind);
        }
    }

    void minerTextIsBoundedInTheLog()
    {
        QFETCH(QString, operation);
        QFETCH(QString, shape);
        QFETCH(QString, kind);
        // With the short payload the LED row's reply is "STATUS=S,When=1,Code=0,Msg=1", a break,
        // "FORGED", a break, "FORGED", a break and the closing "|".
        const QString reply = shape.arg(payload(kind));
        FakeMinerBehaviour fixed;
        fixed.fixedReply = reply;
        m_farm.setBehaviourAll(fixed);
        m_web.route(QStringLiteral("POST"), QStringLiteral("/upload"), FakeHttpResponse::plain(200, reply.toUtf8()));

        PcHomeController controller;
        OperationView view;
        const int miner = operation == u"upgrade over HTTP" ? kV410 : kTarsio;
        // An offset in bytes, or -1 if the setup failed, which ends the test before the operation
        // starts.
        const qint64 from = prepare(operation, controller, view, miner, reply);
        QVERIFY(from >= 0);
        run(operation, controller, view);
        // A failed check inside run() returns from run() only. Without this line the test would go
        // on to judge the log of an operation that did not finish.
        QVERIFY(!QTest::currentTestFailed());

        // Cut as UTF-8 and not as QString, because the offset counts bytes and the log may hold
        // characters of more than one byte.
        const QByteArray added = AppLog::settled().toUtf8().mid(from);
        // The word itself may appear within a line. Only a real break right before it counts,
        // which the escaped form with a backslash and a letter is not.
        QVERIFY2(!added.contains("\nFORGED") && !added.contains("\rFORGED"), "a reply forged a log line");
        static const QRegularExpression entry(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] \\[i\\] "));
        const QList<QByteArray> lines = added.split('\n');
        for (const QByteArray &line : lines) {
            if (line.isEmpty())
                continue;
            // Each line must open with a time stamp and the mark "[i]". This also catches forged
            // lines without the word FORGED, and entries with any other mark.
            QVERIFY2(entry.match(QString::fromUtf8(line)).hasMatch(), line.left(200).constData());
            // A line holds a bounded head of each text it shows.
            QVERIFY2(line.size() < 3 * LogText::maxChars, line.left(200).constData());
        }
        // The miner's text did reach the log, escaped.
        QVERIFY(added.contains("\\r\\n"));
        // The most is the upgrade's: two commands, each reply in its try's line and the worker's.
        QVERIFY2(lines.size() < 30, qPrintable(QStringLiteral("%1 lines").arg(lines.size())));
        // 24 KB are 24,576 bytes, well under one percent of the long payload, so the limit fails
        // as soon as the reply is written out whole even once.
        QVERIFY2(added.size() < 24 * 1024, qPrintable(QStringLiteral("%1 bytes").arg(added.size())));
    }

private:
    // Stores the miner's record and sets up what the operation needs before it starts; the
    // size of app.log at that point, or -1.
    qint64 prepare(const QString &operation, PcHomeController &controller, OperationView &view, int miner,
                   const QString &reply)
    {
        MachineLogModel record =
            FleetTestServices::machine(FleetTestServices::currentPlaceId(), m_farm.address(miner), QStringLiteral("dna"));
        record.cpu = m_farm.state(miner).cpu;
        record.elapsed = QStringLiteral("100");
        if (operation == u"table line")
            record.elapsed = reply; // as an older version may have stored it
        // No record is saved for this row, only the address: the miner's text has to come in
        // through the scan itself.
        if (operation == u"scan with a parser error") {
            FleetTestServices::storeAddresses(kSegment, {m_farm.address(miner)});
            controller.setView(&view);
            controller.onInit();
            controller.onReady();
        } else if (operation != u"table line") {
            if (!FleetTestServices::openWithSelection(controller, view, {record}, {m_farm.address(miner)}))
                return -1;
        } else if (!FleetTestServices::db().machineDao().saveMachineLog(record).isOk()) {
            return -1;
        }
        if (operation.startsWith(u"upgrade")) {
            QFile file(m_dir.filePath(QStringLiteral("fw.tfw")));
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(2600, 'f')) != 2600)
                return -1;
            // Closed before the path is handed over, so that all 2600 bytes are in the file when
            // it is read.
            file.close();
            controller.upgradeAction()->dragUploadFile(file.fileName(), QStringLiteral("fw.tfw"));
            // The commands appear some time after the file was dropped, and run() may start the
            // upgrade only once they are there.
            if (!QTest::qWaitFor([&] { return !controller.upgradeAction()->upgradeCommands().isEmpty(); }, 10000))
                return -1;
        }
        // Read after the setup is complete, so that whatever the setup logged lies before the
        // offset.
        return AppLog::settled().toUtf8().size();
    }

    // Returns nothing because the QTest macros inside leave it with a plain return; the caller
    // asks afterwards whether one of them failed.
    void run(const QString &operation, PcHomeController &controller, OperationView &view)
    {
        if (operation == u"LED on") {
            controller.onSegmentPressed(QStringLiteral("1"));
            QTRY_COMPARE_WITH_TIMEOUT(view.snackBars, 1, 30000);
        } else if (operation == u"free command") {
            SendCommandAction *action = controller.sendCommandAction();
            action->commandController()->setText(QStringLiteral("version"));
            action->sendCommand();
            QTRY_VERIFY_WITH_TIMEOUT(!action->isSendingCommand(), 30000);
        } else if (operation == u"mode switch") {
            controller.modeSwitchAction()->saveSwitchMode();
            QTRY_COMPARE_WITH_TIMEOUT(view.snackBars, 1, 30000);
        } else if (operation.startsWith(u"upgrade")) {
            controller.upgradeAction()->doUpgrade();
            QTRY_VERIFY_WITH_TIMEOUT(!controller.upgradeAction()->isUpgrading(), 30000);
            // One miner was selected, so one status is expected. The check does not ask whether
            // the upgrade succeeded, as only its log lines matter here.
            QCOMPARE(controller.upgradeAction()->upgradeStatus().size(), 1);
        } else if (operation == u"scan with a parser error") {
            controller.reScan();
            QTRY_VERIFY_WITH_TIMEOUT(!controller.isScanning(), 30000);
        } else if (operation == u"detail refresh") {
            QCOMPARE(controller.dataSource()->rows().size(), 1);
            // Reads the full record through the id of the row shown, because the refresh takes a
            // record and not a row.
            const MachineLogModel stored =
                FleetTestServices::db().machineDao().selectById(controller.dataSource()->rows().first().id()).value();
            bool done = false;
            controller.machineDetailAction()->getNewMachineDetail(stored, [&done](const QString &) { done = true; });
            QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
            const auto fresh = FleetTestServices::db().machineDao().selectById(*stored.id);
            QVERIFY(fresh.isOk());
            // The long payload must be cut on its way into the database too. The 64 extra
            // characters leave room for a note about the cut.
            QVERIFY(fresh.value().elapsed.value_or(QString()).size() <= MachineLogModel::maxTextChars + 64);
        } else {
            // The page is opened only here and not in prepare(), so the lines logged while the
            // table loads come after the offset and are examined.
            controller.setView(&view);
            controller.onInit();
            QCOMPARE(controller.dataSource()->rows().size(), 1);
        }
    }

    // Shared by all rows: each upgrade row writes the same file name again, and the folder is
    // removed with the test object.
    QTemporaryDir m_dir;
    FakeFarm m_farm;
    FakeHttpServer m_web;
};

QTEST_GUILESS_MAIN(TestMinerTextInLog)
#include "TestMinerTextInLog.moc"
