/*
 * Drives the navigator page through a window with mouse clicks on the rail, the shop and help
 * buttons and the confirmation box. Web addresses handed to QDesktopServices are diverted to
 * m_urls for the whole run, so the tests compare what would have opened and no browser starts.
 * Failures to open are looked for in app.log, which the tests that read it delete first. The last
 * test needs no window: it gives the controller a view that agrees to everything but opens
 * nothing.
 */
#include "ShellFixture.h"

#include "core/i18n/Translator.h"
#include "core/service/ServiceRegistry.h"
#include "fleet/PcNavigatorController.h"
#include "fleet/PcNavigatorView.h"
#include "ui/pc_navigator/PcNavigatorPage.h"
#include "ui/settings/PcSettingPage.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Reads app.log from the current directory. A log that doesn't exist or can't be opened gives an
// empty string, so a check that some text is absent also passes when nothing was logged.
QString logText()
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Confirms a view that cannot open addresses.
class RefusingView : public PcNavigatorView
{
public:
    void showPage(int) override {}
    void confirm(const QString &, const QString &, const QString &, const QString &,
                 std::function<void(bool)> answer) override
    {
        // Answers before confirm returns, with no dialog and no click, so the controller goes
        // straight on to opening the address.
        answer(true);
    }
    bool openExternalUrl(const QUrl &) override { return false; }
};

} // namespace

// Takes the addresses that would go to the external browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, "open", so it has to stay a slot (or otherwise
    // invokable) with a single QUrl parameter. Renaming it means changing the strings in
    // initTestCase too.
    void open(const QUrl &url) { opened.append(url); }
};

class TestPcNavigatorPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ShellFixture::prepareProcess("TestPcNavigatorPage");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
    }

    void cleanupTestCase()
    {
        // QDesktopServices keeps its handlers for the whole process, so they are removed while
        // m_urls still exists.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void init()
    {
        // m_urls is shared by all tests and data rows; without this, an address opened by one row
        // would count in the next.
        m_urls.opened.clear();
        Translator::instance().setLanguage(QStringLiteral("en"));
    }

    void railSwitchesBetweenTheTwoPages()
    {
        auto window = ShellFixture::openWindow();
        QVERIFY(window);
        ShellFixture::closeAlerts(window.get());
        auto *shell = window->findChild<PcNavigatorPage *>();
        QVERIFY(shell);
        QCOMPARE(shell->currentPage()->objectName(), QStringLiteral("fleetPage"));
        // The settings page doesn't exist until its destination is first selected.
        QVERIFY(!shell->findChild<PcSettingPage *>());
        QSignalSpy announced(shell->controller(), &PcNavigatorController::updated);

        QTest::mouseClick(window->findChild<QAbstractButton *>(QStringLiteral("railDestination1")), Qt::LeftButton);
        QCOMPARE(shell->controller()->selectedIndex(), 1);
        QVERIFY(shell->currentPage());
        QCOMPARE(shell->currentPage(), shell->findChild<PcSettingPage *>());
        // takeFirst also removes the announcement of this first click, so the later size of 2
        // counts just the two clicks on railDestination0.
        QCOMPARE(announced.takeFirst().at(0).toString(), QStringLiteral("pc_navigator"));

        // The fleet page is kept, not rebuilt.
        QWidget *fleetPage = window->findChild<QWidget *>(QStringLiteral("fleetPage"));
        QTest::mouseClick(window->findChild<QAbstractButton *>(QStringLiteral("railDestination0")), Qt::LeftButton);
        QCOMPARE(shell->currentPage(), fleetPage);

        // The destination already selected keeps its page and announces again.
        QTest::mouseClick(window->findChild<QAbstractButton *>(QStringLiteral("railDestination0")), Qt::LeftButton);
        QCOMPARE(shell->currentPage(), fleetPage);
        QCOMPARE(announced.size(), 2);
        QVERIFY(window->findChild<QAbstractButton *>(QStringLiteral("railDestination0"))->isChecked());
    }

    void railLabelsFollowTheLanguage()
    {
        auto window = ShellFixture::openWindow();
        QVERIFY(window);
        ShellFixture::closeAlerts(window.get());
        auto *home = window->findChild<QAbstractButton *>(QStringLiteral("railDestination0"));
        auto *settings = window->findChild<QAbstractButton *>(QStringLiteral("railDestination1"));
        QCOMPARE(home->text(), QStringLiteral("Home"));
        QCOMPARE(settings->text(), QStringLiteral("Settings"));

        Translator::instance().setLanguage(QStringLiteral("zh"));
        QCOMPARE(home->text(), QStringLiteral(u"主页"));
        QCOMPARE(settings->text(), QStringLiteral(u"设置"));
        // Unlike the rail labels, these two tooltips stay English when the language is Chinese.
        QCOMPARE(window->findChild<QToolButton *>(QStringLiteral("shopButton"))->toolTip(), QStringLiteral("Shop"));
        QCOMPARE(window->findChild<QToolButton *>(QStringLiteral("helpButton"))->toolTip(), QStringLiteral("Help"));
    }

    void shopAndHelpOpenTheirPageAfterOk_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("opened"); // empty: nothing
        QTest::newRow("shop ok") << QStringLiteral("shopButton") << true << QStringLiteral("http://127.0.0.1:9/home");
        QTest::newRow("help ok") << QStringLiteral("helpButton") << true << QStringLiteral("http://127.0.0.1:9/help");
        QTest::newRow("shop cancel") << QStringLiteral("shopButton") << false << QString();
        QTest::newRow("help cancel") << QStringLiteral("helpButton") << false << QString();
    }

    void shopAndHelpOpenTheirPageAfterOk()
    {
        QFETCH(QString, button);
        QFETCH(bool, ok);
        QFETCH(QString, opened);
        auto window = ShellFixture::openWindow();
        QVERIFY(window);
        ShellFixture::closeAlerts(window.get());
        // Starts from an empty log, so a failure line left by an earlier test can't fail the check
        // at the end.
        QFile::remove(QStringLiteral("app.log"));

        QTest::mouseClick(window->findChild<QToolButton *>(button), Qt::LeftButton);
        QMessageBox *box = nullptr;
        // The macro evaluates the whole condition again on each try, so the lookup is repeated
        // until the box exists and is visible. The inner parentheses keep the assignment apart
        // from the && that follows.
        QTRY_VERIFY((box = window->findChild<QMessageBox *>(QStringLiteral("confirmDialog"))) && box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("confirm"));
        QCOMPARE(box->informativeText(), QStringLiteral("Open link in an external browser?"));
        auto *okButton = box->findChild<QAbstractButton *>(QStringLiteral("confirmOk"));
        auto *cancelButton = box->findChild<QAbstractButton *>(QStringLiteral("confirmCancel"));
        QCOMPARE(okButton->text(), QStringLiteral("Ok"));
        QCOMPARE(cancelButton->text(), QStringLiteral("Cancel"));
        QTest::mouseClick(ok ? okButton : cancelButton, Qt::LeftButton);

        if (opened.isEmpty()) {
            // A retrying check for an empty list would pass at once, so the test gives a wrong
            // opening 100 ms to happen before looking.
            QTest::qWait(100);
            QVERIFY(m_urls.opened.isEmpty());
        } else {
            QTRY_COMPARE(m_urls.opened.size(), 1);
            QCOMPARE(m_urls.opened.first(), QUrl(opened));
        }
        // Leaves time for a late failure line to reach the file; the absence of one proves little
        // if it is read too soon.
        QTest::qWait(250);
        QVERIFY(!logText().contains(QStringLiteral(u"失败, 无法打开")));
    }

    void anAddressThatCannotOpenIsLogged()
    {
        QFile::remove(QStringLiteral("app.log"));
        RefusingView view;
        PcNavigatorController controller;
        // The controller is given the address of a local view. The view is declared first, so it
        // is destroyed after the controller that uses it.
        controller.setView(&view);
        controller.jumpToVarnelHomePage();
        // The space after the address is part of the match: it pins the end, so a longer one such
        // as ".../homepage" wouldn't pass. The check retries because the line may not be in the
        // file yet when the call returns.
        QTRY_VERIFY(logText().contains(QStringLiteral(u"失败, 无法打开 http://127.0.0.1:9/home ")));
    }

private:
    UrlCatcher m_urls;
};

QTEST_MAIN(TestPcNavigatorPage)
#include "TestPcNavigatorPage.moc"
