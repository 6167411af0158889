/*
 * Tests how a firmware file is picked or dropped, loaded or refused, and then sent to two fake
 * miners on loopback addresses. Each case builds its own PcHomeController and drives the
 * UpgradeAction it hands out. Loading may finish after the call returns, so the cases wait with
 * the QTRY macros before they look at commands or refusals. One upgrade command stands for 1300
 * file bytes, which is how file sizes turn into expected counts. The directory, the farm, the log
 * and the translator are shared by the whole run.
 */
#include "FleetTestServices.h"

#include "AppLog.h"

#include "core/i18n/Translator.h"
#include "core/util/Timeouts.h"
#include "fleet/GridRow.h"
#include "fleet/PcHomeController.h"
#include "fleet/UpgradeAction.h"
#include "miner/worker/FanOut.h"
#include "support/FakeFarm.h"
#include "support/FirmwareReceiver.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <sys/stat.h>

namespace {

// This executable's block of loopback addresses (see tests/support/README.md).
const QString kBase = QStringLiteral("127.122.0.1");

// Answers both dialogs inside the call itself, so a test can check the outcome as soon as
// doUpgrade() or uploadFile() returns. picked is the path handed back for a pick, ok the answer to
// a confirmation, and confirms shows whether the question came up at all.
class UpgradeView : public FakeFleetView
{
public:
    QString picked;
    bool ok = true;
    int confirms = 0;

    void confirm(const QString &, const QString &, const QString &, const QString &, std::function<void(bool)> answer) override
    {
        ++confirms;
        answer(ok);
    }
    void pickFile(const QString &, const QStringList &, std::function<void(const QString &)> done) override { done(picked); }
};

// The address cell ends in "-temp", as on an alarmed row, while run() looks up the status by the
// bare address. The upgrade passes only if the suffix is dropped on the way.
GridRow row(qint64 id, const QString &ip)
{
    GridRow r;
    r.cells = {{QStringLiteral("id"), id},
               {QStringLiteral("ip"), ip + QStringLiteral("-temp")},
               {QStringLiteral("cpu"), QStringLiteral("A7")},
               {QStringLiteral("machineType"), QStringLiteral("Tarsio")}};
    return r;
}

} // namespace

class TestUpgradeAction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Time-outs are shortened before the services and the farm start, so nothing begins with
        // the long ones. A failed check here ends the function, and Qt Test then runs none of the
        // cases.
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_farm.start({.tarsio = 2, .antminer = 0, .base = kBase}), qPrintable(m_farm.error()));
    }

    void cleanupTestCase()
    {
        // Workers end before the services go down; in the other order a worker still running would
        // outlive them.
        FanOut::endAllWorkers(5000);
        FleetTestServices::tearDown();
    }

    // A wrong extension is refused for a pick and a drop alike; the case does not matter.
    void extensions_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("drop TFW") << true << QStringLiteral("fw.TFW") << true;
        QTest::newRow("drop bmu") << true << QStringLiteral("fw.bmu") << true;
        QTest::newRow("drop bin") << true << QStringLiteral("fw.bin") << false;
        QTest::newRow("pick zip") << false << QStringLiteral("image.zip") << false;
        QTest::newRow("pick tfw") << false << QStringLiteral("a.b.tfw") << true;
    }
    // A drop passes path and name directly, while a pick gets its path from view.picked through
    // pickFile(); both must then behave alike.
    void extensions()
    {
        QFETCH(bool, drop);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        PcHomeController controller;
        UpgradeView view;
        controller.setView(&view);
        UpgradeAction &action = *controller.upgradeAction();
        const QString path = writeFile(name, 2600);
        view.picked = path;
        if (drop)
            action.dragUploadFile(path, name);
        else
            action.uploadFile();
        if (accepted) {
            // 2600 bytes are two packets of 1300, so two commands show that the whole file was
            // loaded.
            QTRY_COMPARE(action.upgradeCommands().size(), 2);
            QCOMPARE(action.upgradeFileName(), name);
            QVERIFY(view.alerts.isEmpty());
            action.removeUploadFile();
            QVERIFY(action.upgradeCommands().isEmpty());
            QVERIFY(action.upgradeFileName().isEmpty());
        } else {
            // Checked without a wait: a wrong extension is refused inside the call, before any
            // loading starts.
            QCOMPARE(view.alerts, QStringList{QStringLiteral(u"错误|升级文件类型有误")});
            QVERIFY(!action.isLoading());
        }
    }

    // Only a regular file of one byte or more loads, and a refusal comes at once, with its
    // reason for the sheet; a file loaded before is gone too.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QStringLiteral("empty") << QStringLiteral("The firmware file is empty");
        QTest::newRow("fifo") << QStringLiteral("fifo") << QStringLiteral("The firmware file is not a regular file");
        QTest::newRow("link to /dev/zero") << QStringLiteral("zero") << QStringLiteral("The firmware file is not a regular file");
        QTest::newRow("directory") << QStringLiteral("directory") << QStringLiteral("The firmware file is not a regular file");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("The firmware file cannot be read");
    }
    // Every name ends in .tfw, so the extension check passes and the refusal concerns the file
    // itself. That is why it shows up in upgradeFileRefusal() and not as an alert. The "missing"
    // kind has no branch below, so nothing exists at its path.
    void refusedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath(kind + QStringLiteral(".tfw"));
        // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero has no
        // end. A loader that opened or read before checking the file type would hang on these
        // rows.
        if (kind == QLatin1String("empty"))
            writeFile(kind + QStringLiteral(".tfw"), 0);
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == QLatin1String("directory"))
            QVERIFY(QDir(m_dir.path()).mkdir(kind + QStringLiteral(".tfw")));
        PcHomeController controller;
        UpgradeView view;
        controller.setView(&view);
        UpgradeAction &action = *controller.upgradeAction();
        // A good file comes first, because the empty command list and name checked later prove
        // something only if they were filled before.
        action.dragUploadFile(writeFile(QStringLiteral("before.tfw"), 1300), QStringLiteral("before.tfw"));
        QTRY_COMPARE(action.upgradeCommands().size(), 1);
        QVERIFY(action.upgradeFileRefusal().isEmpty());
        action.dragUploadFile(path, kind + QStringLiteral(".tfw"));
        QTRY_VERIFY(!action.isLoading());
        QCOMPARE(action.upgradeFileRefusal(), reason);
        QVERIFY(action.upgradeCommands().isEmpty());
        QVERIFY(action.upgradeFileName().isEmpty());
        QVERIFY(view.alerts.isEmpty());
        action.removeUploadFile();
        QVERIFY(action.upgradeFileRefusal().isEmpty());
    }

    // The reason is in the sheet's language, the size refusal in MB.
    void refusalTexts()
    {
        // open() creates the file and gives it its name. resize() then makes it one byte longer
        // than the limit without the test having to write that much content.
        QTemporaryFile large(m_dir.filePath(QStringLiteral("XXXXXX.tfw")));
        QVERIFY(large.open());
        QVERIFY(large.resize(FirmwarePackets::maxFileSize + 1));
        PcHomeController controller;
        UpgradeAction &action = *controller.upgradeAction();
        action.dragUploadFile(large.fileName(), QStringLiteral("large.tfw"));
        QTRY_VERIFY(!action.isLoading());
        QCOMPARE(action.upgradeFileRefusal(), QStringLiteral("The firmware file is larger than 81.2 MB"));
        // The same refusal is read again with no new load, so its text must be made when it is
        // read, not when the file was refused. English is put back because the translator is
        // shared by the whole run.
        Translator::instance().setLanguage(QStringLiteral("zh"));
        QCOMPARE(action.upgradeFileRefusal(), QStringLiteral(u"固件文件大于 81.2 MB"));
        Translator::instance().setLanguage(QStringLiteral("en"));
    }

    // A run: both miners get the file, reboot once, and show their last-packet reply; a
    // second Upgrade while it runs is refused.
    void run()
    {
        PcHomeController controller;
        UpgradeView view;
        controller.setView(&view);
        controller.handleTableListCheckBox({row(1, m_farm.address(0)), row(2, m_farm.address(1))}, {});
        UpgradeAction &action = *controller.upgradeAction();
        // 64 * 1300 = 83200 bytes, so exactly 64 full packets and 64 commands.
        const QByteArray bytes = content(64 * 1300);
        const QString path = writeFile(QStringLiteral("fw.tfw"), bytes);
        action.dragUploadFile(path, QStringLiteral("fw.tfw"));
        QTRY_COMPARE(action.upgradeCommands().size(), 64);
        // The view confirms within the call, so the run has started when doUpgrade() returns. The
        // second call is refused before the question is put, which is why confirms stays at 1.
        action.doUpgrade();
        QVERIFY(action.isUpgrading());
        action.doUpgrade();
        QCOMPARE(view.alerts, QStringList{QStringLiteral(u"错误|指令正在执行中")});
        QCOMPARE(view.confirms, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!action.isUpgrading(), 60000);
        QCOMPARE(action.upgradeStatus().size(), 2);
        for (int i = 0; i < 2; ++i) {
            // The two shards run at once: the order of the addresses is theirs.
            const auto status = std::find_if(action.upgradeStatus().cbegin(), action.upgradeStatus().cend(),
                                             [&](const auto &entry) { return entry.key == m_farm.address(i); });
            QVERIFY(status != action.upgradeStatus().cend());
            QVERIFY2(status->value.contains(QLatin1String("upgrade image")), qPrintable(status->value));
            // The checksum covers the whole image, so a lost or altered packet would show here
            // even when the status text looks right.
            QCOMPARE(m_farm.state(i).received.imageChecksum, FirmwareReceiver::checksum(bytes));
            QCOMPARE(m_farm.state(i).reboots, 1);
        }
        controller.closeDialog();
        QVERIFY(action.upgradeStatus().isEmpty());
        QVERIFY(action.upgradeCommands().isEmpty());
    }

    // A file name with a line break is escaped in the program's log: it forges no line.
    void fileNameWithLineBreakIsEscapedInTheLog()
    {
        PcHomeController controller;
        UpgradeView view;
        controller.setView(&view);
        UpgradeAction &action = *controller.upgradeAction();
        // The name holds a real line break followed by text shaped like a log line. The escaped
        // form below has a backslash and the letter n in its place, two characters on one line.
        const QString name = QStringLiteral("fw\n[2026-01-01 00:00:00.000] [i] forged.tfw");
        const QString path = writeFile(name, 1300);
        action.dragUploadFile(path, name);
        QTRY_COMPARE(action.upgradeCommands().size(), 1);
        const QString escapedName = QStringLiteral("fw\\n[2026-01-01 00:00:00.000] [i] forged.tfw");
        const QString escapedPath = m_dir.path() + QLatin1Char('/') + escapedName;
        const QString log = AppLog::settled();
        QVERIFY2(log.contains(QStringLiteral(u"] [i] 文件读取完毕: \nfile path : ") + escapedPath
                              + QStringLiteral("\nfile name : ") + escapedName + QStringLiteral(",  \n")),
                 qPrintable(log.right(2000)));
        QVERIFY(!log.contains(QStringLiteral("\n[2026-01-01 00:00:00.000] [i] forged")));
    }

    // An entry that cannot be read is logged, and the entries after it still set their status.
    void undecodableResultEntryIsLoggedAndTheBatchGoesOn()
    {
        PcHomeController controller;
        UpgradeAction &action = *controller.upgradeAction();
        // The signal is emitted by hand, so no miner and no run is needed. In the first entry the
        // key is a number and the value is absent, so one status, from the second entry, is
        // expected.
        FanOut *fanOut = action.findChild<FanOut *>();
        QVERIFY(fanOut);
        const QString later = m_farm.address(1);
        emit fanOut->resultsReceived(1, QStringList{QStringLiteral("{\"key\": 7}"),
                                                    QStringLiteral(R"({"key":"%1","value":"Success"})").arg(later)});
        QCOMPARE(action.upgradeStatus().size(), 1);
        QCOMPARE(action.upgradeStatus().first().key, later);
        QCOMPARE(action.upgradeStatus().first().value, QStringLiteral("Success"));
        QVERIFY(AppLog::settled().contains(QStringLiteral(u"] [i] 解析返回值失败: ")));
    }

private:
    static QByteArray content(qsizetype size)
    {
        // 253 does not divide 1300, so neighbouring packets differ: the second one starts at 1300
        // % 253 = 35, not at 0. Swapped or repeated packets therefore change the content.
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i % 253);
        return bytes;
    }
    QString writeFile(const QString &name, qsizetype size) { return writeFile(name, content(size)); }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // WriteOnly empties an existing file, so a name can be used again by later rows. The file
        // is closed when the function returns, so the bytes are written out before the caller uses
        // the path.
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir m_dir;
    FakeFarm m_farm;
};

// Runs on a QCoreApplication, without a display. The moc output is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestUpgradeAction)
#include "TestUpgradeAction.moc"
