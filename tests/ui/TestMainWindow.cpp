/*
 * Drives the real main window through start-up, the change between compact and desktop layout,
 * page routes and closing. Most tests open a fresh window through ShellFixture and look at the
 * result in the widget tree, the service registry or the navigator; the start-up test goes through
 * MyApp::launch instead and also reads the log. The close tests put a MyWindowListener on the
 * window themselves, because without one a close simply ends it. Layout changes and deletions
 * arrive through the event loop, so they are polled.
 */
#include "ShellFixture.h"

#include "core/service/ServiceRegistry.h"
#include "fleet/PcNavigatorController.h"
#include "ui/app/AppRoot.h"
#include "ui/app/MyWindowListener.h"
#include "ui/app/Navigator.h"
#include "ui/app/NavigatorUtil.h"
#include "ui/pc_navigator/PcNavigatorPage.h"

#include <QFile>
#include <QLabel>
#include <QWindowStateChangeEvent>

namespace {

// Reads from the working directory. A file that cannot be opened gives an empty text, so a caller
// can poll before the log exists.
QString logText()
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the window manager sends when the operator brings the window back from the taskbar.
void restoreFromTaskbar(QWidget *window)
{
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(window, &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window, &activate);
}

} // namespace

// Each test has a window of its own that goes when the test ends, so no layout, route or minimised
// state carries over to the next.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ShellFixture::prepareProcess("TestMainWindow"); }

    void startUpShowsTheTitledWindowAndLogsAppStarted()
    {
        // Lines left by an earlier run would satisfy the log checks below.
        QFile::remove(QStringLiteral("app.log"));
        MainWindow window;
        MyApp::launch(window);

        QTRY_VERIFY(window.isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("Dorvik"));
        QCOMPARE(window.size(), QSize(1400, 900));
        // The home page check fails on the closed port, start-up goes on.
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<PcNavigatorPage *>(), 10000);
        QTRY_VERIFY(logText().contains(QStringLiteral("App started")));
        QVERIFY(logText().contains(QStringLiteral(u"请求网络失败:http://127.0.0.1:9/home ")));
        // From now on a close only minimises.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
    }

    void widthSwitchesTheLayout_data()
    {
        // The line lies between 600 and 601: 600 is still compact, 601 is the first desktop width.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("desktop");
        QTest::newRow("599 compact") << 599 << false;
        QTest::newRow("600 compact") << 600 << false;
        QTest::newRow("601 desktop") << 601 << true;
        QTest::newRow("1400 desktop") << 1400 << true;
    }

    void widthSwitchesTheLayout()
    {
        QFETCH(int, width);
        QFETCH(bool, desktop);
        // Start on the other side of the line, so the switch itself is exercised.
        auto window = ShellFixture::openWindow(desktop ? 500 : 1400, 900);
        QVERIFY(window);
        window->resize(width, 900);

        // Just one of the two navigators may exist. The wait covers the switch, after which the
        // other one is checked at once.
        QTRY_COMPARE(window->findChild<QWidget *>(QStringLiteral("pcNavigatorPage")) != nullptr, desktop);
        QCOMPARE(window->findChild<QWidget *>(QStringLiteral("bottomNavigator")) != nullptr, !desktop);
    }

    void narrowingDropsTheShellAndWideningBuildsANewOne()
    {
        auto window = ShellFixture::openWindow(1400, 900);
        QVERIFY(window);
        auto *controller = ServiceRegistry::instance().find<PcNavigatorController>();
        QVERIFY(controller);
        // Moves the selection off the first page, so a controller that survived the narrowing
        // would give itself away in the index check at the end.
        controller->handleScreenChanged(PcNavigatorPage::settingsPageIndex);

        window->resize(599, 900);
        QTRY_VERIFY(!window->findChild<PcNavigatorPage *>());
        QVERIFY(!ServiceRegistry::instance().isRegistered<PcNavigatorController>());

        window->resize(1400, 900);
        QTRY_VERIFY(window->findChild<PcNavigatorPage *>());
        auto *fresh = ServiceRegistry::instance().find<PcNavigatorController>();
        QVERIFY(fresh);
        QCOMPARE(fresh->selectedIndex(), 0);
        QCOMPARE(window->findChild<PcNavigatorPage *>()->currentPage()->objectName(), QStringLiteral("fleetPage"));
    }

    void pushOpensAPageAboveTheFirstRoute()
    {
        auto window = ShellFixture::openWindow();
        QVERIFY(window);
        Navigator *navigator = window->root()->navigator();
        QCOMPARE(navigator->topRouteName(), QStringLiteral("/main"));

        // The route is named after the page's class, which gives "/QLabel". The second label has
        // the same class and therefore counts as the same page.
        QPointer<QWidget> page = new QLabel(QStringLiteral("pushed"));
        NavigatorUtil::push(page);
        QCOMPARE(navigator->topRouteName(), QStringLiteral("/QLabel"));
        QTRY_COMPARE(page->geometry(), navigator->rect());

        // The same page on top again is refused.
        QPointer<QWidget> again = new QLabel(QStringLiteral("again"));
        NavigatorUtil::push(again);
        // The refused page is deleted within push() itself, so there is no wait, unlike for the
        // popped page below.
        QVERIFY(!again);
        QCOMPARE(navigator->depth(), 2);

        navigator->pop();
        QCOMPARE(navigator->topRouteName(), QStringLiteral("/main"));
        QTRY_VERIFY(!page);
        // The first route is never popped: at depth 1 the call changes nothing.
        navigator->pop();
        QCOMPARE(navigator->depth(), 1);
    }

    void closeMinimisesAndASecondCloseEnds()
    {
        auto window = ShellFixture::openWindow();
        QVERIFY(window);
        auto *listener = new MyWindowListener(window.get());

        // close() returns false when the close is refused. The listener minimises instead, and
        // since the window then counts as minimised, the next close goes through.
        QVERIFY(!window->close());
        QVERIFY(listener->isMinimized());
        QVERIFY(window->isVisible());

        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
    }

    void closeAfterARestoreMinimisesAgain()
    {
        auto window = ShellFixture::openWindow();
        QVERIFY(window);
        auto *listener = new MyWindowListener(window.get());
        QVERIFY(!window->close());

        // Losing and regaining activation clears the minimised mark, so the following close is
        // again a first one.
        restoreFromTaskbar(window.get());
        QVERIFY(!listener->isMinimized());

        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QVERIFY(listener->isMinimized());
    }

    void minimiseReportedByTheWindowManagerCounts()
    {
        auto window = ShellFixture::openWindow();
        QVERIFY(window);
        auto *listener = new MyWindowListener(window.get());
        // The state is set directly, without a close before it. The listener must pick it up, so
        // the very first close already ends the window.
        window->setWindowState(Qt::WindowMinimized);
        QVERIFY(listener->isMinimized());
        QVERIFY(window->close());
    }

    void spuriousNormalStateAfterMinimiseIsNoRestore()
    {
        // Wayland answers our minimise with a "normal" state it never leaves.
        auto window = ShellFixture::openWindow();
        QVERIFY(window);
        new MyWindowListener(window.get());
        QVERIFY(!window->close());
        window->setWindowState(Qt::WindowNoState);
        // The event carries the old state, so together with the window's present normal state it
        // reads like a restore. The listener must stay minimised all the same, or the close below
        // would be refused.
        QWindowStateChangeEvent change(Qt::WindowMinimized);
        QCoreApplication::sendEvent(window.get(), &change);

        QVERIFY(window->close());
    }

    void closesNormallyBeforeInterceptionIsOn()
    {
        auto window = ShellFixture::openWindow();
        QVERIFY(window);
        // No listener is installed here, so the first close is accepted.
        QVERIFY(window->close());
    }
};

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
