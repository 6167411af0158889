#include "ShellFixture.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/security/AdminAccount.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/ProfileMark.h"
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
constexpr char kSaveAdminArgument[] = "--save-admin";
const AdminAccount kAdmin{QStringLiteral("root"), QStringLiteral("Exit-Secret-26")};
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
    if (argc > 2 && std::strcmp(argv[2], kSaveAdminArgument) == 0 && (!HiCache::preInit() || !AdminAccountStore::save(kAdmin)))
        return 3;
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
        QVERIFY(AdminAccountStore::save(kAdmin));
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

    // The pages an earlier run of this profile left are removed; pages that are not this
    // profile's (another profile's, or of no profile known) are not.
    void startRemovesLeftoverPages()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QDir folder(temp.path());
        const QString mark = ProfileMark::current();
        const QStringList leftovers{QStringLiteral("varnel_tarsio_miner_Z48_%1_aB3dE9.html").arg(mark),
                                    QStringLiteral("varnel_tarsio_miner_Z48_%1_Zz0091.html").arg(mark)};
        const QStringList others{QStringLiteral("varnel_notes.html"),
                                 QStringLiteral("varnel_tarsio_miner_Z48_%1_aB3dE9.html").arg(ProfileMark::of(temp.path())),
                                 QStringLiteral("varnel_tarsio_miner_Z48.html")};
        for (const QString &name : leftovers + others) {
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

        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QStringList left = pagesIn(folder).split(u' ');
        QStringList expected = others;
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
    }

    // Two profiles started one after the other, each with its login page: the second's start
    // leaves the first's page, which a browser may still be loading, alone.
    void anotherProfilesLivePageSurvivesAStart()
    {
        QTemporaryDir temp;
        QTemporaryDir otherProfile;
        QVERIFY(temp.isValid() && otherProfile.isValid());
        QProcess first;
        start(first, temp.path(), otherProfile.path());
        const QString firstPage = waitForLine(first, kPageLine, 30000);
        QVERIFY2(!firstPage.isEmpty(), "the first profile opened no login page");

        QProcess second;
        start(second, temp.path());
        const QString secondPage = waitForLine(second, kPageLine, 30000);
        QVERIFY2(!secondPage.isEmpty(), "the second profile opened no login page");
        QVERIFY(secondPage != firstPage);
        QVERIFY(QFile::exists(firstPage));

        for (QProcess *child : {&second, &first}) {
            QCOMPARE(::kill(pid_t(child->processId()), SIGTERM), 0);
            QVERIFY(child->waitForFinished(30000));
            QCOMPARE(child->exitCode(), 0);
        }
        QCOMPARE(pagesIn(QDir(temp.path())), QString());
    }

private:
    static QString preferencesFile() { return HiCache::getInstance().fileName(); }

    // `profileHome`: a home of another profile, whose run stores its own administrator
    // account; empty for this test's profile.
    static void start(QProcess &child, const QString &tempFolder, const QString &profileHome = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tempFolder);
        QStringList arguments{QString::fromLatin1(kRunArgument)};
        if (!profileHome.isEmpty()) {
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), profileHome + QStringLiteral("/config"));
            env.insert(QStringLiteral("XDG_DATA_HOME"), profileHome + QStringLiteral("/data"));
            arguments.append(QString::fromLatin1(kSaveAdminArgument));
        }
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setReadChannel(QProcess::StandardOutput);
        child.start(QCoreApplication::applicationFilePath(), arguments);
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
