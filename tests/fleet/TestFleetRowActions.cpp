/*
 * Runs the row actions of PcHomeController against two simulated miners and MenuView, a scripted
 * page that records each request and answers at once. The farm and the test services are set up
 * once, while init() renews the tables, miner behaviours, journals, view and export folder before
 * each data row. A typical test saves a record with store(), attaches m_view to a controller of
 * its own, starts an action and lets the event loop turn until the answer arrives. It then
 * compares what is left behind: the database record, the commands in the miner's journal, the
 * steps and alerts of the view, and the files in the folder.
 */
#include "AppLog.h"
#include "FleetTestServices.h"

#include "core/db/MachineLogDao.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/util/Timeouts.h"
#include "fleet/FleetUpdateIds.h"
#include "fleet/MachineDetailAction.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "fleet/RowMenuAction.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Two expectations below spell this address out as text (the row menu's and the "silent miner"
// alert), so a change here has to be made there too.
const QString kBase = QStringLiteral("127.132.0.1");
const QString kAntminerLabel = QStringLiteral(u"蚂蚁矿机");

// Runs one refresh to its end.
std::optional<QString> refreshed(const std::function<void(MachineDetailAction::Done)> &start)
{
    // Stays without a value until the callback runs. That keeps "no answer within 30 seconds"
    // (nullopt) apart from "answered with empty text", which is how a failed refresh reports
    // itself.
    std::optional<QString> result;
    start([&result](const QString &statistics) { result = statistics; });
    // qWaitFor turns the event loop, which delivers the refresh's answer to this thread. The 30
    // seconds are only a ceiling, as the wait ends once the result is there.
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 30000))
        return std::nullopt;
    return result;
}

// A page that records the menus and sheets it was asked for and picks a fixed folder (an
// empty one cancels).
class MenuView : public FakeFleetView
{
public:
    // Grows together with positions: entry n of both lists belongs to the same call of
    // showContextMenu.
    QList<QList<MenuItem>> menus;
    QList<QPointF> positions;
    // The callback of the latest menu, which a test calls with an entry's id to play the
    // operator's choice. It is empty until a menu has been shown, and calling an empty
    // std::function throws.
    std::function<void(const QString &)> chosen;
    QList<SheetRequest> sheets;
    QString folder;
    // Counts each folder request, also one that is then cancelled, so a test can tell "asked and
    // cancelled" (1) from "never asked" (0).
    int picks = 0;
    // The loading overlay and what the page was asked for meanwhile, in order: "shown",
    // "hidden", "picked", "alert".
    QStringList steps;

    // Nothing is chosen here: the menu stays open, so to speak, until the test calls chosen. A
    // second menu overwrites the first one's callback.
    void showContextMenu(const QPointF &position, const QList<MenuItem> &items,
                         std::function<void(const QString &)> choose) override
    {
        positions.append(position);
        menus.append(items);
        chosen = std::move(choose);
    }
    void openSheet(const SheetRequest &request) override { sheets.append(request); }
    void showLoading() override { steps.append(QStringLiteral("shown")); }
    void dismissLoading(int) override { steps.append(QStringLiteral("hidden")); }
    void alert(const QString &title, const QString &message) override
    {
        // The step is noted before the base class takes the alert. A test that waits for an entry
        // in alerts therefore finds "alert" in steps already.
        steps.append(QStringLiteral("alert"));
        FakeFleetView::alert(title, message);
    }
    void pickFolder(const QString &, std::function<void(const QString &)> picked) override
    {
        steps.append(QStringLiteral("picked"));
        ++picks;
        // Cancelling means that the callback is not called at all, rather than called with an
        // empty path.
        if (!folder.isEmpty())
            picked(folder);
    }
};

} // namespace

// The fleet page's row actions over simulated miners and a fake page: the single-machine
// refresh, the row menu and the log export.
class TestFleetRowActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Some tests sit through a miner's whole reply time-out, so the limits are shortened
        // before the services and the farm start.
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        // Gives the indices used throughout: miner 0 is the Tarsio one, miner 1 the Antminer.
        QVERIFY2(m_farm.start({.tarsio = 1, .antminer = 1, .base = kBase}), qPrintable(m_farm.error()));
    }

    void cleanupTestCase()
    {
        // The workers end before the services go, so that none of them is still running when the
        // database is closed.
        QVERIFY(FanOut::endAllWorkers(10000));
        FleetTestServices::tearDown();
    }

    void init()
    {
        // Qt Test calls init() before each data row, not just before each test function, so a row
        // never sees the records or files of the row before it.
        FleetTestServices::clearTables();
        for (int i = 0; i < m_farm.size(); ++i)
            m_farm.setBehaviour(i, FakeMinerBehaviour());
        // Several tests read entry 0 of a journal as the first command of their own action, which
        // holds only if the earlier commands are gone.
        m_farm.clearJournals();
        m_view = MenuView();
        // Replacing the pointer destroys the previous QTemporaryDir, which deletes its folder
        // together with the files exported into it.
        m_dir = std::make_unique<QTemporaryDir>();
        // Has to follow the assignment of a new MenuView, which leaves the folder empty, and an
        // empty folder would cancel the exports.
        m_view.folder = m_dir->path();
    }

    // Each family's road replaces the stored record in place, keeps its id, farm and machine
    // type (also when the current farm is another), reloads the page shown and
    // announces the detail sheet, the table and the pager. The maker's entry point hands an
    // Antminer row to the Antminer road.
    void refreshReplacesTheRecord_data()
    {
        QTest::addColumn<int>("miner");
        QTest::addColumn<QString>("machineType");
        QTest::addColumn<bool>("antminerEntry");
        QTest::addColumn<QString>("firstCommand");
        QTest::newRow("maker's miner") << 0 << QStringLiteral("Tarsio") << false << QStringLiteral("estats");
        // store() turns the empty text into a record without any machine type. Such a row is
        // expected to take the same road as the maker's own, with "estats" as its first command.
        QTest::newRow("no machine type") << 0 << QString() << false << QStringLiteral("estats");
        // This row and the next differ only in the method called. Both must send the same first
        // command, which shows that the general entry point chose the Antminer road by the
        // record's machine type.
        QTest::newRow("antminer by the maker's entry")
            << 1 << kAntminerLabel << false << QStringLiteral(R"({"command":"stats","new_api":true})");
        QTest::newRow("antminer entry") << 1 << kAntminerLabel << true
                                        << QStringLiteral(R"({"command":"stats","new_api":true})");
    }

    void refreshReplacesTheRecord()
    {
        QFETCH(int, miner);
        QFETCH(QString, machineType);
        QFETCH(bool, antminerEntry);
        QFETCH(QString, firstCommand);
        PcHomeController controller;
        controller.setView(&m_view);
        // The record belongs to a farm other than the current one, so a refresh that filled in the
        // current farm's id would be caught by the placeId check below.
        const MachineLogModel stored = store(m_farm.address(miner), machineType, QStringLiteral("other-farm"));
        controller.onInit();
        controller.onSubmitted(QStringLiteral("no-such-address"));
        // The page starts out empty, so the same check at the end shows whether the refresh pulled
        // the other farm's record into it.
        QVERIFY(controller.dataSource()->rows().isEmpty());

        // Created after the page was opened and searched, so the signals it holds come from the
        // refresh and not from those loads.
        QSignalSpy updates(&controller, &PcHomeController::updated);
        MachineDetailAction *detail = controller.machineDetailAction();
        const auto statistics = refreshed([&](MachineDetailAction::Done done) {
            if (antminerEntry)
                detail->getNewMachineDetailAntminer(stored, done);
            else
                detail->getNewMachineDetail(stored, done);
        });
        // Two separate failures: no value means the callback never came, and an empty text means
        // the refresh reported that it failed.
        QVERIFY(statistics);
        QVERIFY(!statistics->isEmpty());
        // value(0) gives an empty string for an empty journal, so a miner that was never asked
        // fails the comparison instead of stopping the run on an index out of range.
        QCOMPARE(m_farm.journal(miner).value(0), firstCommand);

        const auto record = FleetTestServices::db().machineDao().selectById(*stored.id);
        QVERIFY2(record.isOk(), qPrintable(record.error()));
        QCOMPARE(record.value().placeId, std::optional<QString>(QStringLiteral("other-farm")));
        QCOMPARE(record.value().machineType, stored.machineType);
        QCOMPARE(record.value().ip, stored.ip);
        QVERIFY(record.value().updateAt.has_value());
        // The record was stored with "stored-dna", so a DNA that begins with the simulated miner's
        // can only come from the new reply.
        QVERIFY(record.value().dna.value_or(QString()).startsWith(m_farm.state(miner).dna));
        // Together with the lookup by the old id this proves an update in place, since an inserted
        // copy would make the count 2.
        QCOMPARE(FleetTestServices::db().machineDao().selectCount().value(), 1);
        // contains() compares whole argument lists: one signal must carry exactly these three ids
        // in this order. Three signals with one id each would not pass.
        QVERIFY(updates.contains(QVariantList{QStringList{MachineDetailAction::detailUpdateId,
                                                          FleetUpdateIds::dataTable, FleetUpdateIds::dataPager}}));
        // The page is the current farm's: this record is elsewhere.
        QVERIFY(controller.dataSource()->rows().isEmpty());
    }

    // A miner that does not answer, or whose statistics cannot be read, changes nothing.
    void unusableRefreshChangesNothing_data()
    {
        // The enum travels through the table as an int and is cast back in the test.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("fixedReply");
        QTest::newRow("silent") << int(FakeMinerBehaviour::Answer::Never) << QString();
        QTest::newRow("no GHSspd") << int(FakeMinerBehaviour::Answer::Normal) << QStringLiteral("STATUS=S|GHSavg[2]");
    }

    void unusableRefreshChangesNothing()
    {
        QFETCH(int, answer);
        QFETCH(QString, fixedReply);
        FakeMinerBehaviour behaviour;
        behaviour.answer = FakeMinerBehaviour::Answer(answer);
        if (!fixedReply.isEmpty())
            behaviour.fixedReply = fixedReply;
        m_farm.setBehaviour(0, behaviour);
        PcHomeController controller;
        controller.setView(&m_view);
        const MachineLogModel stored = store(m_farm.address(0), QStringLiteral("Tarsio"), FleetTestServices::currentPlaceId());
        QSignalSpy updates(&controller, &PcHomeController::updated);

        const auto statistics = refreshed(
            [&](MachineDetailAction::Done done) { controller.machineDetailAction()->getNewMachineDetail(stored, done); });
        // The expected value is an optional that holds an empty text: the callback must have run,
        // even for the silent miner. A nullopt, meaning that it never ran, fails here.
        QCOMPARE(statistics, std::optional<QString>(QString()));
        // Compares the whole record. store() returned it as read back from the database, so both
        // sides went through the same conversion and any difference is a real change.
        QCOMPARE(FleetTestServices::db().machineDao().selectById(*stored.id).value(), stored);
        QVERIFY(updates.isEmpty());
    }

    // The database file deleted while the program runs: the refreshed record is not saved
    // into a file nobody reads again; the refresh fails with the reason and announces nothing.
    void refreshSaveIsRefusedOnceTheDatabaseFileIsGone()
    {
        // As the program's connection runs: with the write-ahead log, where SQLite itself does
        // not notice the file has gone.
        QVERIFY(QSqlQuery(QStringLiteral("PRAGMA journal_mode=WAL"), QSqlDatabase::database(QStringLiteral("fleet-test"))).next());
        PcHomeController controller;
        controller.setView(&m_view);
        const MachineLogModel stored = store(m_farm.address(0), QStringLiteral("Tarsio"), FleetTestServices::currentPlaceId());
        // The record is saved first and the file removed afterwards. The open connection keeps its
        // handle on the removed file, so a plain write through it could still appear to succeed.
        QVERIFY(QFile::remove(FleetTestServices::databasePath()));
        QSignalSpy updates(&controller, &PcHomeController::updated);

        const auto statistics = refreshed(
            [&](MachineDetailAction::Done done) { controller.machineDetailAction()->getNewMachineDetail(stored, done); });
        QCOMPARE(statistics, std::optional<QString>(QString()));
        // The miner was asked before the refresh failed, which places the failure at the save and
        // not at the network.
        QVERIFY(m_farm.journal(0).contains(QStringLiteral("estats")));
        QVERIFY(updates.isEmpty());
        QVERIFY(AppLog::settled().contains(QStringLiteral("the database file %1 was deleted or replaced while the program ran")
                                               .arg(FleetTestServices::databasePath())));

        // A fresh file for the tests after this one.
        FleetTestServices::tearDown();
        // The write-ahead log and its index belong to the deleted database. They are removed after
        // the connection has closed and before setUp() makes a new file of the same name, which
        // must not meet a stale log. The results are ignored because the files may be gone
        // already.
        for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(FleetTestServices::databasePath() + suffix);
        QVERIFY(FleetTestServices::setUp());
    }

    // The menu at the pointer with its three entries; "0" opens the detail sheet of the
    // record, "2" the web page of the address without its alarm suffix; no choice does nothing.
    void menuEntriesAndTheirActions()
    {
        QList<std::pair<QString, std::optional<QString>>> opened;
        PcHomeController controller;
        // The callback takes the place of the browser: it notes the address and the cpu text it
        // was given, so that no web page is opened.
        RowMenuAction menu(controller, [&opened](const QString &ip, const std::optional<QString> &cpu) {
            opened.append({ip, cpu});
        });
        menu.setView(&m_view);

        // No record with id 7 exists, as init() emptied the table. The menu must work from the
        // values handed to it, and the sheet request simply carries the id on.
        menu.showContextMenu(QPointF(30, 40), 7, QStringLiteral("127.132.0.1-temp"), QStringLiteral("V410"));
        QCOMPARE(m_view.positions, QList<QPointF>{QPointF(30, 40)});
        const QList<FleetView::MenuItem> expected{{QStringLiteral("0"), QStringLiteral(u"详情")},
                                                  {QStringLiteral("1"), QStringLiteral(u"导出日志")},
                                                  {QStringLiteral("2"), QStringLiteral(u"使用浏览器打开")}};
        QCOMPARE(m_view.menus.value(0), expected);

        // The choice is passed as the entry's id, not as its position or label.
        m_view.chosen(QStringLiteral("0"));
        QCOMPARE(m_view.sheets.size(), 1);
        const FleetView::SheetRequest &sheet = m_view.sheets.first();
        QCOMPARE(sheet.sheet, FleetView::Sheet::MachineDetail);
        QCOMPARE(sheet.recordId, 7);
        // The largest and the smallest value are equal for the width and also for the height
        // share, which leaves the sheet no room to vary in size.
        QCOMPARE(sheet.maxWidth, 700.0);
        QCOMPARE(sheet.minWidth, 700.0);
        QCOMPARE(sheet.maxHeightShare, 0.9);
        QCOMPARE(sheet.minHeightShare, 0.9);

        m_view.chosen(QStringLiteral("2"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first, QStringLiteral("127.132.0.1"));
        QCOMPARE(opened.first().second, std::optional<QString>(QStringLiteral("V410")));

        menu.showContextMenu(QPointF(1, 2), 8, QStringLiteral("127.132.0.2-pool"), std::nullopt);
        m_view.chosen(QStringLiteral("2"));
        QCOMPARE(opened.last().first, QStringLiteral("127.132.0.2"));
        QCOMPARE(opened.last().second, std::nullopt);
        // Still the one sheet from choice "0", and no folder request: opening the web page twice
        // touched neither of the other actions.
        QCOMPARE(m_view.sheets.size(), 1);
        QCOMPARE(m_view.picks, 0);
    }

    // "导出日志" refreshes the machine by its family's road, then asks for the folder and
    // writes the statistics reply into TarsioMinerLog_<ip>_<dna>_<ms>.txt.
    void logExportWritesTheFreshReply_data()
    {
        QTest::addColumn<int>("miner");
        QTest::addColumn<QString>("machineType");
        QTest::addColumn<QString>("firstCommand");
        QTest::newRow("maker's miner") << 0 << QStringLiteral("Tarsio") << QStringLiteral("estats");
        QTest::newRow("antminer") << 1 << kAntminerLabel << QStringLiteral(R"({"command":"stats","new_api":true})");
    }

    void logExportWritesTheFreshReply()
    {
        QFETCH(int, miner);
        QFETCH(QString, machineType);
        QFETCH(QString, firstCommand);
        PcHomeController controller;
        controller.setView(&m_view);
        const MachineLogModel stored = store(m_farm.address(miner), machineType, FleetTestServices::currentPlaceId());
        // Taken before the export starts, so that the time in the file name can be bracketed
        // between this moment and the check.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();

        // The call returns while the miner is still being asked. The alert is the last step of an
        // export, so once it is there the file can be examined.
        controller.rowMenuAction()->_exportLog(*stored.id);
        QTRY_COMPARE_WITH_TIMEOUT(m_view.alerts.size(), 1, 30000);
        QCOMPARE(m_farm.journal(miner).value(0), firstCommand);
        QCOMPARE(m_view.picks, 1);
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // The name carries "stored-dna" although the refresh has replaced the DNA by then: it is
        // built from the record as it was before the refresh, while the content is the new reply.
        const QString prefix = QStringLiteral("TarsioMinerLog_") + m_farm.address(miner) + QStringLiteral("_stored-dna_");
        QVERIFY2(files.first().startsWith(prefix) && files.first().endsWith(QStringLiteral(".txt")),
                 qPrintable(files.first()));
        // Cuts the prefix from the front and the four characters of ".txt" from the end: a rest of
        // "5.txt" would give 5. Text that is no number converts to 0 and fails the lower bound.
        const qint64 stamp = files.first().mid(prefix.size()).chopped(4).toLongLong();
        QVERIFY(stamp >= before && stamp <= QDateTime::currentMSecsSinceEpoch());
        const QString path = QDir(m_dir->path()).filePath(files.first());
        QCOMPARE(m_view.alerts.first(), QStringLiteral(u"导出成功|File Path: ") + path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(file.readAll());
        QVERIFY(content.contains(m_farm.state(miner).dna));
        // The refresh stored the fresh record before the export.
        QVERIFY(FleetTestServices::db().machineDao().selectById(*stored.id).value().dna
                    .value_or(QString()).startsWith(m_farm.state(miner).dna));
    }

    // The operator searched for one machine and looked at it: the table the refresh reloads is
    // still the search's, by the detail sheet's refresh and by the log export alike.
    void refreshKeepsTheActiveSearch_data()
    {
        QTest::addColumn<bool>("exportLog");
        QTest::newRow("detail") << false;
        QTest::newRow("export log") << true;
    }

    void refreshKeepsTheActiveSearch()
    {
        QFETCH(bool, exportLog);
        PcHomeController controller;
        controller.setView(&m_view);
        const MachineLogModel searched = store(m_farm.address(0), QStringLiteral("Tarsio"),
                                               FleetTestServices::currentPlaceId());
        // A second record of the current farm with another address. Without it a reload that lost
        // the search would also show one row and pass unnoticed.
        MachineLogModel other = FleetTestServices::machine(FleetTestServices::currentPlaceId(),
                                                           QStringLiteral("127.132.9.9"), QStringLiteral("other-dna"));
        QVERIFY(FleetTestServices::db().machineDao().saveMachineLog(other));
        controller.onInit();
        // Both records are listed before the search, which shows that the single row afterwards is
        // the search's doing.
        QCOMPARE(controller.dataSource()->rows().size(), 2);
        controller.onSubmitted(m_farm.address(0));
        QCOMPARE(controller.dataSource()->rows().size(), 1);

        if (exportLog) {
            controller.rowMenuAction()->_exportLog(*searched.id);
            QTRY_COMPARE_WITH_TIMEOUT(m_view.alerts.size(), 1, 30000);
        } else {
            // value_or() folds a missing answer into the empty text of a failed refresh, so either
            // one fails this check.
            QVERIFY(refreshed([&](MachineDetailAction::Done done) {
                controller.machineDetailAction()->getNewMachineDetail(searched, done);
            }).value_or(QString()).size() > 0);
        }
        // A reload that dropped the search would bring the count back to 2.
        QCOMPARE(controller.dataSource()->rows().size(), 1);
        QCOMPARE(controller.shownSearch(), m_farm.address(0));
    }

    // What the export does when something is missing or fails: a record gone since the menu
    // opened, a cancelled folder, a silent miner (no file, and a failure, not a success), a
    // folder that cannot be written (an error, never success).
    void logExportFailures_data()
    {
        QTest::addColumn<QString>("the_case");
        QTest::addColumn<int>("picks");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("alert"); // its start; empty: none
        // The picks column tells how far each export got: 0 means it ended before the folder was
        // asked for, 1 means the failure or the cancelling came after that.
        QTest::newRow("record gone") << "gone" << 0 << 0 << QStringLiteral(u"错误|请重新扫描之后在尝试设置");
        QTest::newRow("cancelled") << "cancel" << 1 << 0 << QString();
        QTest::newRow("silent miner") << "silent" << 0 << 0
                                      << QStringLiteral(u"错误|Export failed, no usable reply from the miner: 127.132.0.1");
        QTest::newRow("unwritable folder") << "unwritable" << 1 << 0 << QStringLiteral(u"错误|Export failed, file path: ");
    }

    void logExportFailures()
    {
        QFETCH(QString, the_case);
        QFETCH(int, picks);
        QFETCH(int, files);
        QFETCH(QString, alert);
        PcHomeController controller;
        controller.setView(&m_view);
        const MachineLogModel stored = store(m_farm.address(0), QStringLiteral("Tarsio"), FleetTestServices::currentPlaceId());
        qint64 id = *stored.id;
        // The table holds just the one record stored above, so an id 1000 higher finds nothing.
        if (the_case == u"gone")
            id += 1000;
        if (the_case == u"cancel")
            m_view.folder.clear();
        if (the_case == u"silent") {
            FakeMinerBehaviour silent;
            // Here the miner closes the connection. A miner that keeps it open and says nothing is
            // covered by the overlay test below.
            silent.answer = FakeMinerBehaviour::Answer::CloseAtOnce;
            m_farm.setBehaviour(0, silent);
        }
        // The folder does not exist, so creating a file in it fails for every user, also for a
        // superuser whom permission bits would not stop.
        if (the_case == u"unwritable")
            m_view.folder = QDir(m_dir->path()).filePath(QStringLiteral("missing/folder"));

        controller.rowMenuAction()->_exportLog(id);
        // For the rows that expect 0 this passes at once, and it is the alert below that is waited
        // for.
        QTRY_COMPARE_WITH_TIMEOUT(m_view.picks, picks, 30000);
        if (!alert.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(m_view.alerts.size(), 1, 30000);
            QVERIFY2(m_view.alerts.first().startsWith(alert), qPrintable(m_view.alerts.first()));
        } else {
            // An alert that must not come cannot be waited for, so the loop turns a little longer
            // to let a late one show up.
            QTest::qWait(100);
            QVERIFY(m_view.alerts.isEmpty());
        }
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), files);
    }

    // The loading overlay covers a log export from its start until its miner has answered or
    // failed to, also a silent miner's whole reply time-out; a page that goes meanwhile takes
    // it with it.
    void logExportShowsTheOverlayWhileItWaits_data()
    {
        QTest::addColumn<QString>("the_case");
        QTest::addColumn<QStringList>("steps");
        // The order matters: the overlay has to be gone before the folder is asked for, or it
        // would cover that request. A silent miner skips "picked", and a page that has gone
        // receives nothing after "hidden".
        QTest::newRow("answering miner") << "answers" << QStringList{"shown", "hidden", "picked", "alert"};
        QTest::newRow("silent miner") << "silent" << QStringList{"shown", "hidden", "alert"};
        QTest::newRow("page gone meanwhile") << "gone" << QStringList{"shown", "hidden"};
    }

    void logExportShowsTheOverlayWhileItWaits()
    {
        QFETCH(QString, the_case);
        QFETCH(QStringList, steps);
        FakeMinerBehaviour slow;
        // The reply is held back for 300 ms, so the check made 100 ms after the command reached
        // the miner still falls into the wait.
        slow.delayMs = 300;
        if (the_case == u"silent")
            slow.answer = FakeMinerBehaviour::Answer::Never;
        m_farm.setBehaviour(0, slow);
        PcHomeController controller;
        controller.setView(&m_view);
        const MachineLogModel stored = store(m_farm.address(0), QStringLiteral("Tarsio"), FleetTestServices::currentPlaceId());

        controller.rowMenuAction()->_exportLog(*stored.id);
        // No event loop has turned since the call, so the overlay must have been shown within
        // _exportLog() itself.
        QCOMPARE(m_view.steps, QStringList{"shown"});
        QTRY_VERIFY(!m_farm.journal(0).isEmpty());
        QTest::qWait(100);
        // Still waiting for the miner: nothing else yet.
        QCOMPARE(m_view.steps, QStringList{"shown"});
        if (the_case == u"gone") {
            // The controller lets go of the page, but m_view lives on and would still record a
            // late step. Twice the reply time-out leaves room for the miner's answer to arrive and
            // be dropped.
            controller.setView(nullptr);
            QTest::qWait(Timeouts::current().tcpReplyMs * 2);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(m_view.steps.contains(QStringLiteral("alert")), 30000);
        }
        QCOMPARE(m_view.steps, steps);
    }

    // A DNA of 300 characters (what a miner reported) is exported under a shortened name.
    void logExportOfALongDna()
    {
        PcHomeController controller;
        controller.setView(&m_view);
        // The export names its file after the stored DNA, so the long value goes into the record
        // and not into the simulated miner. store() would have set its own short DNA.
        MachineLogModel record = FleetTestServices::machine(FleetTestServices::currentPlaceId(), m_farm.address(0),
                                                            QString(300, QLatin1Char('d')));
        record.machineType = QStringLiteral("Tarsio");
        const auto id = FleetTestServices::db().machineDao().saveMachineLog(record);
        QVERIFY(id.isOk());

        controller.rowMenuAction()->_exportLog(id.value());
        QTRY_COMPARE_WITH_TIMEOUT(m_view.alerts.size(), 1, 30000);
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY2(m_view.alerts.first().startsWith(QStringLiteral(u"导出成功|File Path: ")), qPrintable(m_view.alerts.first()));
        QVERIFY(files.first().startsWith(QStringLiteral("TarsioMinerLog_") + m_farm.address(0) + QStringLiteral("_ddd")));
        // Measured in UTF-8 bytes, because the usual limit of 255 for a file name counts bytes and
        // not characters.
        QVERIFY(files.first().toUtf8().size() <= 255);
    }

    void logFileNameStaysInsideTheFolder_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("dna");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "127.0.0.9" << "ab12" << "TarsioMinerLog_127.0.0.9_ab12_5.txt";
        // Each slash, backslash and colon becomes one underscore: "../../etc" turns into
        // ".._.._etc" and a/b\c:d into "a_b_c_d". The dots may stay, since ".." leads upwards only
        // as a path part of its own.
        QTest::newRow("separators") << "../../etc" << "a/b\\c:d" << "TarsioMinerLog_.._.._etc_a_b_c_d_5.txt";
        // The place of an empty DNA is kept, hence the two underscores in a row.
        QTest::newRow("no dna") << "127.0.0.9" << "" << "TarsioMinerLog_127.0.0.9__5.txt";
    }

    void logFileNameStaysInsideTheFolder()
    {
        QFETCH(QString, ip);
        QFETCH(QString, dna);
        QFETCH(QString, expected);
        const QString name = RowMenuAction::logFileName(ip, dna, 5);
        QCOMPARE(name, expected);
        const QDir folder(m_dir->path());
        // A separator left in the name would add to the folder part of the path, and the two
        // folders would differ.
        QCOMPARE(QFileInfo(folder.filePath(name)).absolutePath(), folder.absolutePath());
    }

    // Long values (300 characters, also of three-byte characters) give names a file system
    // takes, inside the folder, the same at every call, and apart where the values differ
    // only at their end.
    void longValuesGiveShortUniqueNames_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("dna");
        QTest::newRow("long dna") << "127.0.0.9" << QString(300, QLatin1Char('d'));
        QTest::newRow("long address") << QString(300, QLatin1Char('1')) << "ab12";
        // This character takes three bytes in UTF-8, so the 300 characters are 900 bytes. A cut
        // that counted characters could pass the row above and fail here.
        QTest::newRow("long dna of Chinese letters") << "127.0.0.9" << QString(300, QChar(0x77ff));
        QTest::newRow("long dna of separators") << "127.0.0.9" << QString(300, QLatin1Char('/'));
    }

    void longValuesGiveShortUniqueNames()
    {
        QFETCH(QString, ip);
        QFETCH(QString, dna);
        const QString name = RowMenuAction::logFileName(ip, dna, 5);
        QVERIFY2(name.toUtf8().size() <= 255, qPrintable(name));
        QVERIFY(name.startsWith(QStringLiteral("TarsioMinerLog_")));
        QVERIFY(name.endsWith(QStringLiteral("_5.txt")));
        // The second call must give the same text, which rules out a random or counted part in the
        // name.
        QCOMPARE(RowMenuAction::logFileName(ip, dna, 5), name);
        // Changes the last character of whichever value is long: 300 times "1" becomes 299 times
        // "1" and a "2". A name made from the head of the value alone would be equal for both and
        // fail the check.
        const QString otherIp = ip.size() > 100 ? ip.chopped(1) + u'2' : ip;
        const QString otherDna = ip.size() > 100 ? dna : dna.chopped(1) + u'e';
        QVERIFY(RowMenuAction::logFileName(otherIp, otherDna, 5) != name);
        const QDir folder(m_dir->path());
        QCOMPARE(QFileInfo(folder.filePath(name)).absolutePath(), folder.absolutePath());
        // Creates the file for real, so the file system itself judges the name. It goes away with
        // the temporary folder.
        QFile file(folder.filePath(name));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    }

private:
    // Returns the record as the database gives it back, with its id set, so callers can
    // dereference the id and compare whole records later.
    MachineLogModel store(const QString &ip, const QString &machineType, const QString &placeId)
    {
        MachineLogModel record = FleetTestServices::machine(placeId, ip, QStringLiteral("stored-dna"));
        if (machineType.isEmpty())
            record.machineType.reset();
        else
            record.machineType = machineType;
        record.ver = QStringLiteral("old");
        const auto id = FleetTestServices::db().machineDao().saveMachineLog(record);
        // QVERIFY leaves the function with a plain return, which a function that returns a record
        // does not allow. A failed save therefore ends the whole run.
        if (!id)
            qFatal("%s", qPrintable(id.error()));
        return FleetTestServices::db().machineDao().selectById(id.value()).value();
    }

    FakeFarm m_farm;
    // A member, so that it outlives the controllers, which are local to the tests and keep a
    // pointer to it.
    MenuView m_view;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs without a display but with a core application, whose event loop all the waits above depend
// on.
QTEST_GUILESS_MAIN(TestFleetRowActions)
#include "TestFleetRowActions.moc"
