/*
 * Checks which address the fleet page hands to the desktop for a miner's web page, with the real
 * opener replaced by one that records. One miner has a fake web server and a stored password and
 * gets a link with a token; the other has no server and gets a local page that logs in by itself.
 * The cases build on each other: the request count of the first is used again in the second, and
 * the last searches the log written by both. The page, the server and the registered opener are
 * shared through members.
 */
#include "ui/pc_home/PcHomePage.h"

#include "fleet/FleetTestServices.h"
#include "fleet/RecordingUrlOpener.h"

#include "AppLog.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/db/LoginCredentialsDao.h"
#include "core/db/MachineLogDao.h"
#include "core/i18n/Translator.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcTableDataSource.h"
#include "miner/net/HttpUrl.h"
#include "support/FakeHttpServer.h"
#include "support/TarsioWebLogin.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/FleetGridView.h"
#include "ui/pc_home/FleetSortModel.h"
#include "ui/sheet/ModalSheet.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

const QString kV410 = QStringLiteral("127.161.0.1");
// No server is started on this address, so opening its page must succeed without an answer from
// the miner.
const QString kOther = QStringLiteral("127.161.0.2");
// The token the fake miner hands out at login; it has to turn up in the opened link in front of
// the password digest.
const QString kAuth = QStringLiteral("Gui-R0und-161");
const QString kStoredPassword = QStringLiteral("Web-Secret-160");
const QString kStoredDigest = QStringLiteral("540346b5a4057be7a4fbf5e6"); // SHA-256 of the password, first 24
const QString kUser = QStringLiteral("admin161");
const QString kAdminPassword = QStringLiteral("Adm1n-Web-161");

} // namespace

// The miner's web page from the real fleet page: the double click on a V410 row and the row
// menu's entry on another, the administrator account typed once into its dialog.
class TestWebLoginPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(FleetTestServices::setUp());
        Translator::instance().setLanguage(QStringLiteral("en"));
        QVERIFY2(m_web.start(kV410), qPrintable(m_web.error()));
        // The server's port is known once it has started, and the program's requests to miners are
        // then directed to it.
        HttpUrl::setMinerPort(m_web.port());
        TarsioWebLogin::serve(m_web, kAuth);
        auto opener = std::make_unique<RecordingUrlOpener>();
        // The plain pointer is taken before ownership moves to the registry. It stays usable until
        // cleanup removes the service.
        m_opener = opener.get();
        ServiceRegistry::instance().put<UrlOpener>(std::move(opener));
        // A stored administrator account would make the dialog unnecessary, and the case that
        // expects to be asked would fail.
        QVERIFY(HiCache::getInstance().remove(PrefKeys::adminUserKey));
        QVERIFY(HiCache::getInstance().remove(PrefKeys::adminPasswordKey));

        const QString placeId = FleetTestServices::currentPlaceId();
        MachineLogModel v410 = FleetTestServices::machine(placeId, kV410, QStringLiteral("dna-v410"));
        v410.cpu = QStringLiteral("V410");
        MachineLogModel other = FleetTestServices::machine(placeId, kOther, QStringLiteral("dna-other"));
        // Records and password are stored before the page is created, so it finds them when it
        // loads.
        QVERIFY(FleetTestServices::db().machineDao().saveBatchMachineLog({v410, other}).isOk());
        LoginCredentialsModel stored;
        stored.machineType = QStringLiteral("1");
        stored.password = kStoredPassword;
        QVERIFY(FleetTestServices::db().loginCredentialsDao().saveLoginCredentials(stored).isOk());

        m_page = std::make_unique<PcHomePage>();
        m_page->resize(1400, 900);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QTRY_COMPARE(m_page->controller()->dataSource()->rows().size(), qsizetype(2));
    }

    void cleanupTestCase()
    {
        // The page is destroyed while the opener is still registered, so it does not outlive a
        // service it uses.
        m_page.reset();
        ServiceRegistry::instance().remove<UrlOpener>();
        FleetTestServices::tearDown();
    }

    // A double click on the V410 row opens its address with the login token in the
    // browser; no dialog is asked for.
    void doubleClickOpensTheSignedAddress()
    {
        const QPoint cell = cellOf(kV410);
        FleetGridView *view = viewOfAddresses();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTRY_COMPARE(m_opener->urls.size(), 1);
        // The link is the token followed directly by the digest of the stored password. It has no
        // port, although the request for the token went to the fake server's own.
        QCOMPARE(m_opener->urls.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("http://127.161.0.1?auth=") + kAuth + kStoredDigest);
        // One double click costs the miner one request, the one that fetched the token.
        QCOMPARE(m_web.journal().size(), 1);
        QVERIFY(!ModalSheet::top(m_page.get()));
    }

    // "Open with default browser" on the other row asks for the administrator account once,
    // then hands the auto-login page to the desktop; a second opening does not ask again.
    void menuEntryAsksTheAccountOnce()
    {
        // The recorder still holds the link of the earlier case, and the counts below start from
        // zero.
        m_opener->urls.clear();
        QMenu *menu = rightClick(kOther);
        QVERIFY(menu);
        QAction *open = menu->findChild<QAction *>(QStringLiteral("rowMenuItem2"));
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Open with default browser"));
        // The action is triggered directly instead of clicking on the popup, so the menu has to be
        // closed by hand.
        open->trigger();
        menu->close();

        QPointer<ModalSheet> sheet;
        QTRY_VERIFY((sheet = ModalSheet::top(m_page.get())));
        QWidget *dialog = sheet->findChild<QWidget *>(QStringLiteral("admin_account_dialog"));
        QVERIFY(dialog);
        // The named widget is a wrapper; the keys must go to the line edit inside it.
        QTest::keyClicks(dialog->findChild<QWidget *>(QStringLiteral("adminUser"))->findChild<QLineEdit *>(), kUser);
        QTest::keyClicks(dialog->findChild<QWidget *>(QStringLiteral("adminPassword"))->findChild<QLineEdit *>(),
                         kAdminPassword);
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("adminSave")), Qt::LeftButton);

        QTRY_COMPARE(m_opener->urls.size(), 1);
        QTRY_VERIFY(!ModalSheet::top(m_page.get()));
        const QUrl url = m_opener->urls.first();
        // The desktop gets a file instead of a web address. The page is read back to see that its
        // form targets the other miner and already carries the typed name and password.
        QVERIFY(url.isLocalFile());
        QFile page(url.toLocalFile());
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        QVERIFY(html.contains(QStringLiteral("action=\"") + HttpUrl::minerUrl(kOther, QStringLiteral("/dashboard.cgi")) + u'"'));
        QVERIFY(html.contains(QStringLiteral("name=\"username\" value=\"admin161\"")));
        QVERIFY(html.contains(QStringLiteral("name=\"password\" value=\"Adm1n-Web-161\"")));

        // Opening by double click this time shows that the saved account serves both ways of
        // opening. The second entry is a local page again, and no sheet comes up.
        QTest::mouseDClick(viewOfAddresses()->viewport(), Qt::LeftButton, {}, cellOf(kOther));
        QTRY_COMPARE(m_opener->urls.size(), 2);
        QVERIFY(!ModalSheet::top(m_page.get()));
        QVERIFY(m_opener->urls.at(1).isLocalFile());
        QCOMPARE(m_web.journal().size(), 1); // the auto-login page never asks the miner
    }

    // Runs after the two opening cases, so that the log covers them. The expected entry for the
    // double click is checked first: an empty or unrelated log would contain no secret either and
    // prove nothing.
    void noSecretInTheLog()
    {
        const QString log = AppLog::settled();
        QVERIFY(log.contains(QStringLiteral(u"双击行 IP = ") + kV410));
        for (const QString &secret : {kAdminPassword, kStoredPassword, kAuth, kStoredDigest})
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }

private:
    // The column order decides whether the address column lies in the frozen part or the main
    // part. With frozenColumns at 2, index 1 would belong to the frozen view and index 2 to the
    // main view; clicks must go to the view that displays the cell.
    FleetGridView *viewOfAddresses() const
    {
        const int ip = static_cast<int>(m_page->controller()->columnOrder().indexOf(QStringLiteral("ip")));
        return ip < FleetGrid::frozenColumns ? m_page->grid()->frozenView() : m_page->grid()->mainView();
    }

    // The centre of the address cell of that row.
    QPoint cellOf(const QString &address) const
    {
        const int ip = static_cast<int>(m_page->controller()->columnOrder().indexOf(QStringLiteral("ip")));
        FleetSortModel *model = m_page->grid()->sortModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            // The cell may show more than the bare address, hence the comparison by its beginning.
            // The two addresses used here are not prefixes of one another. The rectangle is in
            // viewport coordinates, which the mouse calls on the viewport expect.
            if (model->index(row, ip).data().toString().startsWith(address))
                return viewOfAddresses()->visualRect(model->index(row, ip)).center();
        }
        return {};
    }

    // Opens the row menu on the address cell and waits up to five seconds for it, repeating the
    // lookup. Returns null if no menu appears, which the caller checks.
    QMenu *rightClick(const QString &address)
    {
        QTest::mouseClick(viewOfAddresses()->viewport(), Qt::RightButton, {}, cellOf(address));
        QMenu *menu = nullptr;
        if (!QTest::qWaitFor([&] { return (menu = m_page->findChild<QMenu *>(QStringLiteral("rowMenu"))); }, 5000))
            return nullptr;
        return menu;
    }

    FakeHttpServer m_web;
    // Not owned: the registry holds the object, and this pointer gives access to the recorded
    // addresses.
    RecordingUrlOpener *m_opener = nullptr;
    std::unique_ptr<PcHomePage> m_page;
};

QTEST_MAIN(TestWebLoginPage)
#include "TestWebLoginPage.moc"
