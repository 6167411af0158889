#include "ShellFixture.h"

#include "core/cache/PrefKeys.h"
#include "core/security/AdminAccount.h"
#include "core/service/ServiceRegistry.h"
#include "fleet/PcHomeController.h"
#include "fleet/UrlOpener.h"
#include "fleet/WebLoginAction.h"
#include "miner/web/WebLoginPages.h"
#include "ui/app/AppRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstring>

#include <signal.h>

namespace {

constexpr char kRunArgument[] = "--run-program";
constexpr char kName[] = "test_exit_signals";
const QString kPageLine = QStringLiteral("login page: ");

// Tells the parent where the page went instead of handing it to a browser.
class PrintingOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        std::printf("%s%s\n", qPrintable(kPageLine), qPrintable(url.toLocalFile()));
        std::fflush(stdout);
        return true;
    }
};

// Run as a second process: the program's own run on this test's profile, which opens the
// auto-login page of a miner as soon as the fleet page is up.
int runProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    Timeouts::shortenForTests();
    // The page stays until the run ends, not only for a short test lifetime.
    Timeouts longer = Timeouts::current();
    longer.webLoginPageLifetimeMs = 600000;
    Timeouts::replace(longer);
    QApplication::setOrganizationName(QStringLiteral("DorvikTest"));
    QApplication::setApplicationName(QString::fromLatin1(kName));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&poll] {
        if (auto *fleet = ServiceRegistry::instance().find<PcHomeController>()) {
            poll.stop();
            fleet->webLoginAction()->openMinerByGoogle(QStringLiteral("127.0.0.1"), std::nullopt);
        }
    });
    poll.start(50);
    return AppRun::exec(std::make_unique<PrintingOpener>());
}

// The text after `prefix` on the first line of the child's output that starts with it.
QString waitForLine(QProcess &child, const QString &prefix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QByteArray seen;
    while (!deadline.hasExpired()) {
        if (!child.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        seen += child.readAllStandardOutput();
        for (const QByteArray &line : seen.split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (text.startsWith(prefix))
                return text.mid(prefix.size());
        }
    }
    return {};
}

QString pagesIn(const QDir &folder)
{
    return folder.entryList(QDir::Files | QDir::Hidden).join(u' ');
}

} // namespace

// The program ended by the session (log-out, Ctrl+C, the terminal gone) goes through its
// normal exit: the auto-login page with the administrator password is removed and the
// preferences are written; a start removes the pages a killed run left behind.
class TestExitSignals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ShellFixture::prepareProcess(kName);
        QVERIFY(AdminAccountStore::save(AdminAccount{QStringLiteral("root"), QStringLiteral("Exit-Secret-26")}));
    }

    void signalEndsTheRunNormally_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalEndsTheRunNormally()
    {
        QFETCH(int, signal);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        QProcess child;
        start(child, temp.path());

        const QString page = waitForLine(child, kPageLine, 30000);
        QVERIFY2(!page.isEmpty(), "the program opened no login page");
        QVERIFY(QFile::exists(page));
        QCOMPARE(QFileInfo(page).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());

        QCOMPARE(::kill(pid_t(child.processId()), signal), 0);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(!QFile::exists(page), qPrintable(pagesIn(QDir(temp.path()))));
        // What the run stored at its start is in the file, and no write was cut off.
        const QSettings written(preferencesFile(), QSettings::IniFormat);
        QVERIFY(written.contains(PrefKeys::autoScanIntervalKey));
        QVERIFY(written.contains(PrefKeys::adminPasswordKey));
        QVERIFY(!QFile::exists(preferencesFile() + QStringLiteral(".lock")));
    }

    void startRemovesLeftoverPages()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QDir folder(temp.path());
        const QStringList leftovers{QStringLiteral("varnel_tarsio_miner_Z48_aB3dE9.html"),
                                    QStringLiteral("varnel_tarsio_miner_Z48.html")};
        const QString other = folder.filePath(QStringLiteral("varnel_notes.html"));
        for (const QString &name : leftovers + QStringList{QFileInfo(other).fileName()}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<input name=\"password\" value=\"left-behind\">");
        }
        QProcess child;
        start(child, temp.path());

        const QString page = waitForLine(child, kPageLine, 30000);
        QVERIFY2(!page.isEmpty(), "the program did not start");
        for (const QString &name : leftovers)
            QVERIFY2(!QFile::exists(folder.filePath(name)), qPrintable(name));
        QVERIFY(QFile::exists(other));

        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(pagesIn(folder), QFileInfo(other).fileName());
    }

private:
    static QString preferencesFile() { return HiCache::getInstance().fileName(); }

    static void start(QProcess &child, const QString &tempFolder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tempFolder);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setReadChannel(QProcess::StandardOutput);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kRunArgument)});
        QVERIFY(child.waitForStarted(10000));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kRunArgument) == 0)
        return runProgram(argc, argv);
    QApplication app(argc, argv);
    TestExitSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestExitSignals.moc"
