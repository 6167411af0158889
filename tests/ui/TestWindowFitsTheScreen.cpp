/*
 * Opens the main window on each of three simulated screens and checks that the window and the
 * fleet page's controls lie inside the available area. A screen is found by name, and the window
 * is assigned to it and moved there before the launch, so its opening size is worked out for that
 * screen. The checks then go from the window inwards: its size, its frame, and the rectangle of
 * each named control in global coordinates.
 */
#include "ShellFixture.h"

#include "ui/pc_home/PcHomePage.h"
#include "ui/pc_navigator/PcNavigatorPage.h"

#include <QScreen>
#include <QWindow>

// The window on screens of the sizes operators have (the offscreen platform shows three,
// side by side): it opens at its own size where that fits, at the screen's available area
// where it does not, and every control of the fleet page is then on the screen.
class TestWindowFitsTheScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ShellFixture::prepareProcess("TestWindowFitsTheScreen"); }

    void fleetPageIsOnTheScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("expected");
        // Only this screen is expected to give the window its own initial size.
        QTest::newRow("1920 x 1080") << "desktop" << QSize(MainWindow::initialWidth, MainWindow::initialHeight);
        // A default QSize is (-1, -1) and not valid, which makes the test skip the exact size and
        // check only that the window fits.
        QTest::newRow("1280 x 720") << "1280x720" << QSize();
        QTest::newRow("1366 x 768") << "1366x768" << QSize();
    }

    void fleetPageIsOnTheScreen()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, expected);
        QScreen *shownOn = nullptr;
        for (QScreen *candidate : QGuiApplication::screens()) {
            if (candidate->name() == screen)
                shownOn = candidate;
        }
        // The screens come from how the platform plugin was started, not from this test, so a run
        // without them stops here with a clear message.
        QVERIFY2(shownOn, "the offscreen platform was started without the test's screens");
        const QRect available = shownOn->availableGeometry();

        MainWindow window;
        window.setScreen(shownOn);
        window.move(available.topLeft());
        MyApp::launch(window);
        QTRY_VERIFY(window.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<PcHomePage *>(), 10000);
        QCOMPARE(window.screen(), shownOn);

        if (expected.isValid())
            QCOMPARE(window.size(), expected);
        // Polled, as the frame may settle only after the window is shown. The frame includes the
        // title bar and borders, which size() leaves out.
        QTRY_VERIFY2(available.contains(window.frameGeometry()),
                     qPrintable(QStringLiteral("window %1,%2 %3x%4 on %5x%6")
                                    .arg(window.frameGeometry().x())
                                    .arg(window.frameGeometry().y())
                                    .arg(window.frameGeometry().width())
                                    .arg(window.frameGeometry().height())
                                    .arg(available.width())
                                    .arg(available.height())));
        auto *page = window.findChild<PcHomePage *>();
        for (const char *name : {"rescan", "customColumns", "homeSearch", "currentPlace", "dataPager", "pagerTotal",
                                 "pagerRowsPerPage", "pagerFirst", "pagerLast"}) {
            auto *control = page->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(control, name);
            // isVisible() stays true for a control that is clipped or pushed past the edge, hence
            // the geometry check that follows.
            QVERIFY2(control->isVisible(), name);
            // A widget's own position is relative to its parent; mapping its corner to global
            // coordinates makes it comparable with the screen.
            const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
            // Both are needed: a control could be on the screen and yet outside the window that
            // should show it.
            QVERIFY2(available.contains(onScreen) && window.geometry().contains(onScreen),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                    .arg(QString::fromLatin1(name))
                                    .arg(onScreen.x())
                                    .arg(onScreen.y())
                                    .arg(onScreen.width())
                                    .arg(onScreen.height())));
        }
    }
};

QTEST_MAIN(TestWindowFitsTheScreen)
#include "TestWindowFitsTheScreen.moc"
