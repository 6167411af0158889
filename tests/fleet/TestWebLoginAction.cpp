/*
 * Tests how a miner's web page is opened from the fleet page, with a fake HTTP server as the miner
 * and an opener that records addresses instead of starting a browser. A CPU text containing V410
 * takes the token road: fetch a one-time value, join it with the password's digest, open the
 * address. The other CPU texts take the page road, where a local HTML form logs in by itself.
 * init() resets the stored accounts, the server, the opener and the view before each row, but the
 * log keeps growing. Failure tests therefore compare line counts, and the last case searches the
 * log of the whole run.
 */
#include "fleet/FleetTestServices.h"
#include "fleet/DamagedSecret.h"
#include "fleet/RecordingUrlOpener.h"

#include "AppLog.h"
#include "ProcStatus.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/db/LoginCredentialsDao.h"
#include "core/i18n/Translator.h"
#include "core/security/AdminAccount.h"
#include "core/service/DbService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/WebLoginAction.h"
#include "miner/net/HttpUrl.h"
#include "miner/web/WebLoginPages.h"
#include "support/FakeHttpServer.h"
#include "support/TarsioWebLogin.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>

namespace {

const QString kMiner = QStringLiteral("127.160.0.1");
const QString kSilentMiner = QStringLiteral("127.160.0.2"); // nothing listens there
const QString kAuth = QStringLiteral("R0und-7f3a");
// The user name and the administrator password contain characters that HTML must escape, so an
// unescaped value would break out of its attribute in the auto-login page.
const QString kUser = QStringLiteral("ad\"m<in");
const QString kAdminPassword = QStringLiteral("Adm1n&Web>\"160");
const QString kStoredPassword = QStringLiteral("Web-Secret-160");
// The first 24 hexadecimal characters of SHA-256 over the passwords' UTF-8 bytes.
const QString kStoredDigest = QStringLiteral("5438b3d179c2cf5024ef1206");
const QString kAdminDigest = QStringLiteral("afd23d161f2863d793eaedfd");
const QString kEmptyDigest = QStringLiteral("e3b0c44298fc1c149afbf4c8");
const QString kFailure = QStringLiteral(u"打开外部浏览器异常，ip: ");

// A page that gives the administrator account when asked and keeps the row menu's callback.
class WebLoginView : public FakeFleetView
{
public:
    // An empty account stands for a cancelled question.
    std::optional<AdminAccount> account = AdminAccount{kUser, kAdminPassword};
    int accountAsked = 0;
    // Kept so that the test can choose a menu entry after showContextMenu() has returned.
    std::function<void(const QString &)> chosen;

    void askAdminAccount(std::function<void(std::optional<AdminAccount>)> answer) override
    {
        ++accountAsked;
        answer(account);
    }
    void showContextMenu(const QPointF &, const QList<MenuItem> &, std::function<void(const QString &)> choose) override
    {
        chosen = std::move(choose);
    }
};

// Collects the failure lines of the entire run, oldest first. Callers take the size before an
// opening and expect it to grow by a known number, then read the newest with last().
QStringList failureLines()
{
    QStringList lines;
    for (const QString &line : AppLog::settled().split(u'\n'))
        if (line.contains(kFailure))
            lines.append(line);
    return lines;
}

std::optional<QString> optionalText(const QVariant &value)
{
    // In Qt 6 a variant holding a null QString is not null itself. QVariant(QString()) thus
    // becomes an empty text and QVariant() becomes nullopt, which keeps "empty password" and "no
    // password" apart in the data rows.
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// Stores the web login of the maker's miners.
bool storeLogin(const std::optional<QString> &password)
{
    LoginCredentialsModel record;
    record.machineType = QStringLiteral("1");
    record.username = QStringLiteral("root");
    record.password = password;
    return FleetTestServices::db().loginCredentialsDao().saveLoginCredentials(record).isOk();
}

} // namespace

// The miner's web page opened in the browser, over the test miner's web-login endpoint, a
// fake page and a browser that only records.
class TestWebLoginAction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        QVERIFY2(m_web.start(kMiner), qPrintable(m_web.error()));
        // The port is known after start() has succeeded, so this must follow it. From here on,
        // requests to a miner's address reach the fake server.
        HttpUrl::setMinerPort(m_web.port());
        auto opener = std::make_unique<RecordingUrlOpener>();
        // The plain pointer is taken before the move, since the unique_ptr is empty afterwards.
        // The registry owns the opener, and m_opener must not be used once cleanupTestCase() has
        // removed it.
        m_opener = opener.get();
        ServiceRegistry::instance().put<UrlOpener>(std::move(opener));
    }

    void cleanupTestCase()
    {
        ServiceRegistry::instance().remove<UrlOpener>();
        FleetTestServices::tearDown();
    }

    // Qt Test calls this before every data row. An account kept from an earlier row would be used
    // without a question and spoil the accountAsked counts.
    void init()
    {
        QVERIFY(HiCache::getInstance().remove(PrefKeys::adminUserKey));
        QVERIFY(HiCache::getInstance().remove(PrefKeys::adminPasswordKey));
        // Must also succeed when nothing is stored, as after a row that saved no login.
        QVERIFY(FleetTestServices::db().loginCredentialsDao().delLoginCredentials(QStringLiteral("1")).isOk());
        m_web.clearRoutes();
        m_web.clearJournal();
        // Comes after clearRoutes(), which would otherwise take the working web-login endpoint
        // away again.
        TarsioWebLogin::serve(m_web, kAuth);
        m_opener->urls.clear();
        m_opener->answer = true;
        // Assigning a fresh view clears the counter, the kept callback and the alerts, and puts
        // the account back. The object's address stays the same; the controllers holding it are
        // local to their cases and already gone.
        m_view = WebLoginView();
    }

    // A V410 board: one GET of the one-time value with the time and no credentials, then the
    // browser gets the address with the token: the value and the password's digest. A stored
    // password, even an empty one, is used; a stored record without one, or none, falls back
    // to the administrator account, asked for once. The alarm suffix is dropped.
    void tokenRoad_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("cpu");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QVariant>("storedPassword");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<int>("asked");
        QTest::newRow("stored password") << kMiner << QStringLiteral("V410") << true << QVariant(kStoredPassword)
                                         << kStoredDigest << 0;
        // The CPU text merely contains V410, and the address still has its alarm suffix; both must
        // lead to the same request and digest as the plain row.
        QTest::newRow("alarm suffix, longer CPU text")
            << kMiner + QStringLiteral("-temp") << QStringLiteral("BM-V410-B") << true << QVariant(kStoredPassword)
            << kStoredDigest << 0;
        QTest::newRow("empty stored password") << kMiner << QStringLiteral("V410") << true << QVariant(QString())
                                               << kEmptyDigest << 0;
        QTest::newRow("stored record without password")
            << kMiner << QStringLiteral("V410") << true << QVariant() << kAdminDigest << 1;
        QTest::newRow("nothing stored") << kMiner << QStringLiteral("V410") << false << QVariant() << kAdminDigest << 1;
    }

    void tokenRoad()
    {
        QFETCH(QString, cell);
        QFETCH(QString, cpu);
        QFETCH(bool, stored);
        QFETCH(QVariant, storedPassword);
        QFETCH(QString, digest);
        QFETCH(int, asked);
        if (stored) {
            QVERIFY(storeLogin(optionalText(storedPassword)));
        }

        PcHomeController controller;
        controller.setView(&m_view);
        // Taken just before and just after the opening, the two times enclose the moment of the
        // request. The num parameter must lie between them, which shows that it is the current
        // time in milliseconds and not a fixed number.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        controller.openMinerByGoogle(cell, cpu);
        QTRY_COMPARE(m_opener->urls.size(), 1);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        // The token is the value and the digest with nothing between them: 10 + 24 = 34
        // characters. The address has no port, although the request for the value went to the fake
        // server's port.
        QCOMPARE(m_opener->urls.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("http://127.160.0.1?auth=") + kAuth + digest);
        const QList<FakeHttpRequest> journal = m_web.journal();
        QCOMPARE(journal.size(), 1);
        QCOMPARE(journal.first().method, QStringLiteral("GET"));
        QCOMPARE(journal.first().path, QStringLiteral("/get_auth.cgi"));
        // One query item means that num is the sole thing sent; a user name or password in the
        // query would raise the count.
        QCOMPARE(journal.first().query.queryItems().size(), 1);
        const QString num = journal.first().query.queryItemValue(QStringLiteral("num"));
        bool isNumber = false;
        const qint64 sent = num.toLongLong(&isNumber);
        QVERIFY2(isNumber && sent >= before && sent <= after, qPrintable(num));
        QVERIFY(journal.first().header("Authorization").isEmpty());
        QVERIFY(journal.first().header("Cookie").isEmpty());
        QCOMPARE(m_view.accountAsked, asked);

        // A second opening asks again for a new value and never for the account.
        controller.openMinerByGoogle(cell, cpu);
        // The account given the first time has been kept, so asked holds for both openings
        // together. The one-time value is fetched afresh, which makes two requests. The token road
        // leaves no page file behind.
        QTRY_COMPARE(m_opener->urls.size(), 2);
        QCOMPARE(m_web.journal().size(), 2);
        QCOMPARE(m_view.accountAsked, asked);
        QVERIFY(controller.webLoginAction()->pages().paths().isEmpty());
    }

    // Whatever goes wrong with the one-time value, the browser is not opened and one log line
    // gives the reason.
    void tokenRoadFailures_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("reason");
        // The enum travels through the data table as an int and is turned back in the test. Where
        // the reason is just the prefix, the detail after it is left open.
        const int normal = int(FakeHttpResponse::Answer::Normal);
        const QString prefix = QStringLiteral(u"获取随机数时发生错误: ");
        // The body is a valid one, so this row fails on the status alone.
        QTest::newRow("status 500") << kMiner << 500 << TarsioWebLogin::authBody(kAuth) << normal
                                    << prefix + QStringLiteral(u"获取随机数失败，状态码: 500");
        QTest::newRow("no object") << kMiner << 200 << QByteArray("auth=R0und") << normal << prefix;
        QTest::newRow("code absent") << kMiner << 200 << QByteArray("x{\"auth\":\"R0und\"}y") << normal << prefix;
        // Both fields must be JSON strings; the number 0 does not pass for the text "0", nor does
        // a number pass as the value in the row below.
        QTest::newRow("code a number") << kMiner << 200 << QByteArray("{\"auth\":\"R0und\",\"code\":0}") << normal
                                       << prefix;
        QTest::newRow("auth a number") << kMiner << 200 << QByteArray("{\"auth\":7,\"code\":\"0\"}") << normal << prefix;
        QTest::newRow("never answers") << kMiner << 200 << QByteArray() << int(FakeHttpResponse::Answer::Never)
                                       << prefix;
        QTest::newRow("closed at once") << kMiner << 200 << QByteArray()
                                        << int(FakeHttpResponse::Answer::CloseAtOnce) << prefix;
        QTest::newRow("nothing listening") << kSilentMiner << 200 << QByteArray() << normal << prefix;
        // Bounded while they arrive: the request ends at the bound, with little memory.
        QTest::newRow("endless chunks") << kMiner << 200 << QByteArray() << int(FakeHttpResponse::Answer::EndlessChunks)
                                        << prefix + QStringLiteral("Reply larger than 4194304 bytes");
        QTest::newRow("endless headers") << kMiner << 200 << QByteArray() << int(FakeHttpResponse::Answer::EndlessHeaders)
                                         << prefix + QStringLiteral("Reply headers more than 100 lines");
    }

    void tokenRoadFailures()
    {
        QFETCH(QString, address);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, answer);
        QFETCH(QString, reason);
        FakeHttpResponse response = FakeHttpResponse::plain(status, body);
        response.answer = FakeHttpResponse::Answer(answer);
        // Takes the place of the working endpoint from init(). It has no effect on the row with
        // the silent address, where no server answers.
        m_web.route(QStringLiteral("GET"), QStringLiteral("/get_auth.cgi"), response);
        // With a password stored no account is asked for, so the one-time value is the one thing
        // that can fail.
        QVERIFY(storeLogin(kStoredPassword));
        const qsizetype before = failureLines().size();
        // VmHWM is the peak resident memory of the process on Linux, in kB. It does not fall when
        // memory is freed, so even a short burst during the request shows up in the difference
        // below.
        const qint64 peakBefore = ProcStatus::value("VmHWM");
        // Megabytes on a busy machine: a request time-out of their own, so they end at the bound.
        const Timeouts saved = Timeouts::current();
        const bool endless = response.answer == FakeHttpResponse::Answer::EndlessChunks
            || response.answer == FakeHttpResponse::Answer::EndlessHeaders;
        if (endless) {
            // 20 s leaves a busy machine time to reach the size or line bound, and is still
            // shorter than the 30 s wait below. With the short time-out the request could end for
            // the wrong reason.
            Timeouts patient = saved;
            patient.webLoginRequestMs = 20000;
            Timeouts::replace(patient);
        }

        PcHomeController controller;
        controller.setView(&m_view);
        controller.openMinerByGoogle(address, QStringLiteral("V410"));
        QTRY_COMPARE_WITH_TIMEOUT(failureLines().size(), before + 1, 30000);
        // Put back at once, since the time-outs are shared and the following rows rely on the
        // short ones.
        Timeouts::replace(saved);
        // The bound is 50 * 1024 = 51200 kB, or 50 MB. A reply gathered without limit would pass
        // it.
        QVERIFY(ProcStatus::value("VmHWM") - peakBefore < 50 * 1024);

        const QString line = failureLines().last();
        QVERIFY2(line.contains(kFailure + address + QStringLiteral(u"  异常信息: ") + reason), qPrintable(line));
        QVERIFY(m_opener->urls.isEmpty());
    }

    // When the desktop cannot open the signed address, that is logged, without the address's token.
    void browserRefusal()
    {
        // The opener records the address and then reports failure, so urls holds one entry
        // although nothing was opened.
        m_opener->answer = false;
        QVERIFY(storeLogin(kStoredPassword));
        const qsizetype before = failureLines().size();

        PcHomeController controller;
        controller.openMinerByGoogle(kMiner, QStringLiteral("V410"));
        QTRY_COMPARE(failureLines().size(), before + 1);
        QCOMPARE(m_opener->urls.size(), 1);
        const QString refused = QStringLiteral(u"无法打开 ") + kMiner;
        // endsWith() makes the bare address the last thing on the line, so no query with the token
        // can follow it.
        QVERIFY(failureLines().last().endsWith(QStringLiteral(u"  异常信息: ") + refused));
        // The refusal text must stand in at least one log line besides the failure line.
        QVERIFY(AppLog::settled().split(u'\n').filter(refused).size() >= 2);
    }

    // Every other miner (no CPU text, an empty one, any other, an Antminer's) gets the
    // auto-login page: a new owner-only file with the form, the escaped account and the
    // 50 ms submission, handed over as a file URL and removed after a while. The miner is
    // not contacted.
    void autoLoginPage_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QVariant>("cpu");
        QTest::newRow("no CPU") << kMiner << QVariant();
        QTest::newRow("empty CPU (an Antminer)") << kMiner << QVariant(QString());
        QTest::newRow("another CPU, alarm suffix") << kMiner + QStringLiteral("-pool") << QVariant(QStringLiteral("H6"));
    }

    // No login is stored here, so the page must carry the administrator account from the view,
    // asked for once.
    void autoLoginPage()
    {
        QFETCH(QString, cell);
        QFETCH(QVariant, cpu);
        PcHomeController controller;
        controller.setView(&m_view);
        controller.openMinerByGoogle(cell, optionalText(cpu));

        // Compared without a wait: this road needs no network, so the page is written and handed
        // over before the call returns.
        QCOMPARE(m_opener->urls.size(), 1);
        QCOMPARE(m_view.accountAsked, 1);
        const QUrl url = m_opener->urls.first();
        QVERIFY(url.isLocalFile());
        const QString path = url.toLocalFile();
        QCOMPARE(controller.webLoginAction()->pages().paths(), QStringList{path});
        const QFileInfo info(path);
        QCOMPARE(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QVERIFY(info.fileName().startsWith(QStringLiteral("varnel_tarsio_miner_Z48_")));
        QVERIFY(info.fileName().endsWith(QStringLiteral(".html")));
        // The page holds the password in readable form, so every permission bit for the group and
        // for others must be off.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(info.permissions() & others, QFile::Permissions());
        QVERIFY(info.permissions().testFlag(QFile::ReadOwner));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(file.readAll());
        file.close();
        // The form's target is the bare address in each row, so the suffix "-pool" must be gone by
        // the time the page is written.
        QVERIFY(page.contains(QStringLiteral("<form id=\"autoLoginForm\" action=\"")
                              + HttpUrl::minerUrl(QStringLiteral("127.160.0.1"), QStringLiteral("/dashboard.cgi"))
                              + QStringLiteral("\" method=\"post\">")));
        QVERIFY(page.contains(QStringLiteral("<input type=\"hidden\" name=\"username\" value=\"ad&quot;m&lt;in\">")));
        QVERIFY(page.contains(
            QStringLiteral("<input type=\"hidden\" name=\"password\" value=\"Adm1n&amp;Web&gt;&quot;160\">")));
        // The raw password contains & and > and a quote, all of which change when escaped, so
        // finding it unchanged would mean one place was not escaped.
        QVERIFY(!page.contains(kAdminPassword));
        QVERIFY(page.contains(QStringLiteral("document.getElementById(\"autoLoginForm\").submit(); }, 50);")));
        QVERIFY(m_web.journal().isEmpty());

        // Removal happens some time after the opening, within the shortened time-outs, so it is
        // waited for. Once the file is gone its path must also leave the list, or the list would
        // grow with every opening.
        QTRY_VERIFY(!QFile::exists(path));
        QVERIFY(controller.webLoginAction()->pages().paths().isEmpty());
    }

    // The account is asked for once and kept; each opening writes a page of its own, and the
    // pages go with their owner. Cancelling the question opens nothing.
    void autoLoginAccountAskedOnce()
    {
        QStringList paths;
        {
            // The inner block ends the controller's life while its two pages still exist. Nothing
            // in the block waits for the delayed removal, so the files must go with the
            // controller.
            PcHomeController controller;
            controller.setView(&m_view);
            controller.openMinerByGoogle(kMiner, std::nullopt);
            controller.openMinerByGoogle(kMiner, std::nullopt);
            QCOMPARE(m_view.accountAsked, 1);
            QCOMPARE(m_opener->urls.size(), 2);
            QVERIFY(m_opener->urls.at(0) != m_opener->urls.at(1));
            paths = controller.webLoginAction()->pages().paths();
            QCOMPARE(paths.size(), 2);
        }
        for (const QString &path : std::as_const(paths))
            QVERIFY2(!QFile::exists(path), qPrintable(path));

        // The kept account is removed first, or the question would not come up again and there
        // would be nothing to cancel.
        QVERIFY(HiCache::getInstance().remove(PrefKeys::adminUserKey));
        QVERIFY(HiCache::getInstance().remove(PrefKeys::adminPasswordKey));
        m_view.account.reset();
        m_opener->urls.clear();
        PcHomeController controller;
        controller.setView(&m_view);
        controller.openMinerByGoogle(kMiner, std::nullopt);
        controller.openMinerByGoogle(kMiner, QStringLiteral("V410"));
        // Something that does not happen cannot be waited for, so the test gives a late opening or
        // request 200 ms to show itself.
        QTest::qWait(200);
        // One question from the first part and one for each of the two openings here. A cancelled
        // answer is not kept, so the second opening asks again. The empty journal shows that the
        // token road asks for the account before it contacts the miner.
        QCOMPARE(m_view.accountAsked, 3);
        QVERIFY(m_opener->urls.isEmpty());
        QVERIFY(controller.webLoginAction()->pages().paths().isEmpty());
        QVERIFY(m_web.journal().isEmpty());
    }

    // A stored password that cannot be read (its sealed text damaged) is never replaced by
    // another: nothing is asked of the miner, no page is written, and the page says why, in
    // the interface language.
    void unreadablePasswordRefusesTheOpening_data()
    {
        QTest::addColumn<QString>("cpu");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("refusal");
        const QString login = QStringLiteral("The miner's web page was not opened: the password of the stored login "
                                             "credentials could not be read. Restore the key file, or enter the login "
                                             "credentials again in Settings.");
        const QString admin = QStringLiteral("Nothing was sent: the password of the administrator account could not "
                                             "be read. Restore the key file, or enter the account again in Settings.");
        // The cpu column also selects what is damaged: "V410" the stored login's password, "H6"
        // the administrator's, and "V410 table" makes the login table unavailable.
        QTest::newRow("login credentials, English") << "V410" << "en" << login;
        QTest::newRow("login credentials, Chinese")
            << "V410" << "zh"
            << u"未打开矿机网页: 已保存的登录凭据的密码无法读取。请恢复密钥文件, 或在设置中重新输入登录凭据。"_qs;
        QTest::newRow("administrator account, English") << "H6" << "en" << admin;
        QTest::newRow("administrator account, Chinese")
            << "H6" << "zh" << u"未发送任何指令: 管理员账户的密码无法读取。请恢复密钥文件, 或在设置中重新输入管理员账户。"_qs;
        // A login table that cannot be read may hold the password as well.
        const QString table = QStringLiteral("The miner's web page was not opened: the stored login credentials could "
                                             "not be read. The reason is in the program log (app.log).");
        QTest::newRow("login table, English") << "V410 table" << "en" << table;
        QTest::newRow("login table, Chinese")
            << "V410 table" << "zh" << u"未打开矿机网页: 已保存的登录凭据无法读取。原因见程序日志 (app.log)。"_qs;
    }

    void unreadablePasswordRefusesTheOpening()
    {
        QFETCH(QString, cpu);
        QFETCH(QString, language);
        QFETCH(QString, refusal);
        // Both accounts are stored in good order and then one is spoiled. The other stays usable,
        // so an opening that wrongly fell back to it would succeed and be noticed.
        QVERIFY(storeLogin(kStoredPassword));
        QVERIFY(AdminAccountStore::save(AdminAccount{QStringLiteral("root"), kAdminPassword}));
        QSqlQuery tableAway(FleetTestServices::database());
        // Runs on every way out, including a failed check, because init() needs the table for the
        // next row. In rows that did not rename the table the statement fails and changes nothing.
        // tableAway is declared first, so it still exists when the guard runs.
        const auto tableBack = qScopeGuard([&tableAway] {
            tableAway.exec(QStringLiteral("ALTER TABLE tb_login_credentials_away RENAME TO tb_login_credentials"));
        });
        if (cpu == QLatin1String("V410 table")) {
            QVERIFY(tableAway.exec(QStringLiteral("ALTER TABLE tb_login_credentials RENAME TO tb_login_credentials_away")));
            // The marker has done its work; the controller gets a real CPU text that leads to the
            // token road.
            cpu = QStringLiteral("V410");
        } else if (cpu == QLatin1String("V410")) {
            QSqlQuery query(FleetTestServices::database());
            QVERIFY(query.exec(QStringLiteral("SELECT password FROM tb_login_credentials")) && query.next());
            // Copied out before the query is prepared again, which discards the result of the
            // SELECT. The UPDATE has no WHERE clause and so covers every stored login.
            const QString stored = damagedSecret(query.value(0).toString());
            QVERIFY(query.prepare(QStringLiteral("UPDATE tb_login_credentials SET password = ?")));
            query.addBindValue(stored);
            QVERIFY(query.exec());
        } else {
            HiCache &cache = HiCache::getInstance();
            // rawText() supplies the text as stored, so the damage is done to the sealed form and
            // not to the readable password.
            QVERIFY(cache.setString(PrefKeys::adminPasswordKey, damagedSecret(cache.rawText(PrefKeys::adminPasswordKey))));
        }

        PcHomeController controller;
        controller.setView(&m_view);
        // The language is switched for the call alone. The alert must therefore be worded inside
        // openMinerByGoogle(), since English is back before the wait begins.
        Translator::instance().setLanguage(language);
        controller.openMinerByGoogle(kMiner, cpu);
        Translator::instance().setLanguage(QStringLiteral("en"));
        QTest::qWait(200);

        QCOMPARE(m_view.alerts, QStringList{u"错误|"_qs + refusal});
        // No question either: asking would replace the unreadable password with another one.
        QCOMPARE(m_view.accountAsked, 0);
        QVERIFY(m_web.journal().isEmpty());
        QVERIFY(m_opener->urls.isEmpty());
        QVERIFY(controller.webLoginAction()->pages().paths().isEmpty());
    }

    // The row menu's browser entry on an alarmed row opens the bare address.
    void menuEntryOpensTheBareAddress()
    {
        QVERIFY(storeLogin(kStoredPassword));
        PcHomeController controller;
        controller.setView(&m_view);
        controller.showContextMenu(QPointF(10, 10), 1, kMiner + QStringLiteral("-temp"), QStringLiteral("V410"));
        // Calling an empty std::function throws, so the test first makes sure that the menu handed
        // one over.
        QVERIFY(m_view.chosen);
        // Entry "2" is the one that opens the browser. The expected address has neither suffix nor
        // port, as when openMinerByGoogle() is called directly.
        m_view.chosen(QStringLiteral("2"));
        QTRY_COMPARE(m_opener->urls.size(), 1);
        QCOMPARE(m_opener->urls.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("http://127.160.0.1?auth=") + kAuth + kStoredDigest);
    }

    // Only IPv4 literals are contacted: a name or a malformed address opens nothing.
    void onlyIpv4Literals_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::newRow("host name") << QStringLiteral("localhost");
        QTest::newRow("five parts") << QStringLiteral("127.160.0.1.5");
        // 256 is one above the largest octet, and the text still has four parts, so counting the
        // parts is not enough to catch it.
        QTest::newRow("octet above 255") << QStringLiteral("127.160.0.256");
    }

    void onlyIpv4Literals()
    {
        QFETCH(QString, cell);
        PcHomeController controller;
        controller.setView(&m_view);
        const qsizetype before = failureLines().size();
        // Both roads get the bad address, and each must log one failure, hence before + 2. The
        // address is checked before the account, as no question is asked.
        controller.openMinerByGoogle(cell, QStringLiteral("V410"));
        controller.openMinerByGoogle(cell, std::nullopt);
        QTRY_COMPARE(failureLines().size(), before + 2);
        QVERIFY(m_opener->urls.isEmpty());
        QVERIFY(m_web.journal().isEmpty());
        QCOMPARE(m_view.accountAsked, 0);
    }

    // After every road above, no log line holds a password, the one-time value, a digest or
    // a token.
    void noSecretInTheLog()
    {
        const QString log = AppLog::settled();
        QVERIFY(log.contains(kFailure)); // the failures above were logged
        // "auth=" is searched for as well, so a token address is found even if its value is
        // changed or cut short in the log.
        for (const QString &secret : {kAdminPassword, kStoredPassword, kAuth, kStoredDigest, kEmptyDigest, kAdminDigest,
                                      QStringLiteral("auth=")})
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }

private:
    FakeHttpServer m_web;
    // Borrowed from the ServiceRegistry, which owns it; valid from initTestCase() until
    // cleanupTestCase().
    RecordingUrlOpener *m_opener = nullptr;
    WebLoginView m_view;
};

QTEST_GUILESS_MAIN(TestWebLoginAction)
#include "TestWebLoginAction.moc"
