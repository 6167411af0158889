#include "fleet/FleetTestServices.h"

#include "core/security/AdminAccount.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "fleet/UrlOpener.h"
#include "fleet/WebLoginAction.h"
#include "miner/net/HttpUrl.h"
#include "miner/web/WebLoginPages.h"
#include "support/FakeHttpServer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

#include <unistd.h>

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");
// Every character the page must escape, a space and text beyond ASCII.
const QString kUser = QStringLiteral(u"ad\"m<in> 管理");
const QString kPassword = QStringLiteral(u"Adm1n&W'e\"b<>; 密码=1+2%41");

// Hands the page to a headless Chromium of its own, as the desktop hands it to the browser.
class HeadlessChromium : public UrlOpener
{
public:
    explicit HeadlessChromium(QString program)
        : m_program(std::move(program))
    {
    }

    ~HeadlessChromium() override { stop(); }

    bool openUrl(const QUrl &url) override
    {
        if (!m_profile.isValid())
            return false;
        QStringList arguments{QStringLiteral("--headless"),
                              QStringLiteral("--disable-gpu"),
                              QStringLiteral("--disable-quic"),
                              QStringLiteral("--no-first-run"),
                              QStringLiteral("--disable-background-networking"),
                              QStringLiteral("--disable-component-update"),
                              QStringLiteral("--disable-sync"),
                              QStringLiteral("--user-data-dir=") + m_profile.path()};
        // Its sandbox refuses to start for root.
        if (::geteuid() == 0)
            arguments.append(QStringLiteral("--no-sandbox"));
        arguments.append(url.toString(QUrl::FullyEncoded));
        m_browser.setProcessChannelMode(QProcess::MergedChannels);
        m_browser.start(m_program, arguments);
        return m_browser.waitForStarted(10000);
    }

    void stop()
    {
        if (m_browser.state() == QProcess::NotRunning)
            return;
        m_browser.terminate();
        if (!m_browser.waitForFinished(10000)) {
            m_browser.kill();
            m_browser.waitForFinished(5000);
        }
    }

    QString output() { return QString::fromLocal8Bit(m_browser.readAll()); }

private:
    QString m_program;
    QTemporaryDir m_profile; // a new, empty profile for each browser
    QProcess m_browser;
};

// The fields of a form posted as application/x-www-form-urlencoded, in their order.
QList<std::pair<QString, QString>> formFields(const QByteArray &body)
{
    QString text = QString::fromUtf8(body);
    // In a form body "+" is a space; a real "+" comes as %2B.
    text.replace(u'+', u' ');
    return QUrlQuery(text).queryItems(QUrl::FullyDecoded);
}

} // namespace

// The auto-login page as the program writes it, loaded by a real browser: the miner's login
// form receives the administrator account, exactly. Everything stays on 127.0.0.1.
class TestWebLoginBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (m_chromium.isEmpty())
            QSKIP("chromium is not on PATH (scripts/install-deps.sh installs it): the page cannot be shown "
                  "to a real browser");
        Timeouts::shortenForTests();
        // The page stays for as long as the program leaves it to a browser that starts slowly.
        Timeouts longer = Timeouts::current();
        longer.webLoginPageLifetimeMs = Timeouts().webLoginPageLifetimeMs;
        Timeouts::replace(longer);
        QVERIFY(FleetTestServices::setUp());
        QVERIFY2(m_web.start(kLoopback), qPrintable(m_web.error()));
        HttpUrl::setMinerPort(m_web.port());
        QVERIFY(AdminAccountStore::save(AdminAccount{kUser, kPassword}).isOk());
    }

    void cleanupTestCase()
    {
        ServiceRegistry::instance().remove<UrlOpener>();
        FleetTestServices::tearDown();
    }

    // The page of an Antminer row (no CPU) and of a maker's miner without a V410 board.
    void loginFormReceivesTheAccount_data()
    {
        QTest::addColumn<QVariant>("cpu");
        QTest::newRow("Antminer") << QVariant();
        QTest::newRow("maker's miner") << QVariant(QStringLiteral("H6"));
    }

    void loginFormReceivesTheAccount()
    {
        QFETCH(QVariant, cpu);
        m_web.clearJournal();
        m_web.route(QStringLiteral("POST"), QStringLiteral("/dashboard.cgi"),
                    FakeHttpResponse::plain(200, "<html><body>dashboard</body></html>"));
        auto opener = std::make_unique<HeadlessChromium>(m_chromium);
        HeadlessChromium *browser = opener.get();
        ServiceRegistry::instance().put<UrlOpener>(std::move(opener));

        WebLoginAction action;
        action.openMinerByGoogle(kLoopback, cpu.isNull() ? std::nullopt : std::optional<QString>(cpu.toString()));
        QCOMPARE(action.pages().paths().size(), qsizetype(1));

        const auto posts = [this] {
            QList<FakeHttpRequest> found;
            for (const FakeHttpRequest &request : m_web.journal()) {
                if (request.method == QStringLiteral("POST"))
                    found.append(request);
            }
            return found;
        };
        const bool posted = QTest::qWaitFor([&] { return !posts().isEmpty(); }, 60000);
        browser->stop();
        QVERIFY2(posted, qPrintable(QStringLiteral("the browser posted nothing: ") + browser->output()));

        const QList<FakeHttpRequest> requests = posts();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().target, QStringLiteral("/dashboard.cgi"));
        const QList<std::pair<QString, QString>> expected{{QStringLiteral("username"), kUser},
                                                          {QStringLiteral("password"), kPassword}};
        QCOMPARE(formFields(requests.first().body), expected);
        for (const FakeHttpRequest &request : m_web.journal())
            QVERIFY2(request.method == QStringLiteral("POST") || request.target == QStringLiteral("/favicon.ico"),
                     qPrintable(request.method + u' ' + request.target));
    }

private:
    QString m_chromium;
    FakeHttpServer m_web;
};

QTEST_GUILESS_MAIN(TestWebLoginBrowser)
#include "TestWebLoginBrowser.moc"
