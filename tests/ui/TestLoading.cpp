/*
 * Checks what the static calls of Loading put on the shared LoadingOverlay and whether a click
 * still reaches the page beneath. One window, one counting button on the fleet page and the
 * overlay are set up once and shared, so init() has to clear the overlay and the count before a
 * test starts. A test then calls Loading, reads content() and text() from the overlay, and clicks
 * at the button's place to see who receives it.
 */
#include "ShellFixture.h"

#include "ui/loading/Loading.h"
#include "ui/loading/LoadingOverlay.h"

#include <QPushButton>

// The loading overlay over the real window, clicked through the window as the operator does.
class TestLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ShellFixture::prepareProcess("TestLoading");
        m_window = ShellFixture::openWindow();
        QVERIFY(m_window);
        ShellFixture::closeAlerts(m_window.get());
        QWidget *fleetPage = m_window->findChild<QWidget *>(QStringLiteral("fleetPage"));
        QVERIFY(fleetPage);
        // A child added to a page that is already visible stays hidden until it is shown itself,
        // hence the show() below.
        m_button = new QPushButton(QStringLiteral("beneath"), fleetPage);
        m_button->setGeometry(10, 10, 120, 40);
        m_button->show();
        connect(m_button, &QPushButton::clicked, this, [this]() { ++m_clicks; });
        m_overlay = LoadingOverlay::instance();
        QVERIFY(m_overlay);
    }

    // Qt Test runs this before each test function. Some tests end with the overlay still busy,
    // such as the one with its own text, so the callback is awaited before the next one starts.
    void init()
    {
        bool gone = false;
        Loading::dismiss(0, [&gone]() { gone = true; });
        QTRY_VERIFY(gone);
        m_clicks = 0;
    }

    void showBlocksClicksUntilDismissed()
    {
        Loading::show();
        QCOMPARE(m_overlay->content(), LoadingOverlay::Content::Busy);
        QCOMPARE(m_overlay->text(), QStringLiteral("Loading..."));
        clickButtonThroughTheWindow();
        QCOMPARE(m_clicks, 0);

        Loading::dismiss(0);
        QTRY_COMPARE(m_overlay->content(), LoadingOverlay::Content::None);
        QVERIFY(!m_overlay->catchesInput());
        clickButtonThroughTheWindow();
        QCOMPARE(m_clicks, 1);
    }

    void showWithTextShowsThatText()
    {
        Loading::show(0, QStringLiteral(u"指令正在执行中"));
        QCOMPARE(m_overlay->text(), QStringLiteral(u"指令正在执行中"));
    }

    void delayedShowBlocksAtOnceAndShowsLater()
    {
        // Input is blocked from the call on, while the ring appears only after the delay, so the
        // content is still None here.
        Loading::show(100);
        QVERIFY(m_overlay->isBlocking());
        QCOMPARE(m_overlay->content(), LoadingOverlay::Content::None);
        QTRY_COMPARE(m_overlay->content(), LoadingOverlay::Content::Busy);
    }

    void successWithoutShowLetsClicksThroughAndCloses()
    {
        Loading::success();
        QCOMPARE(m_overlay->content(), LoadingOverlay::Content::Success);
        QCOMPARE(m_overlay->text(), QStringLiteral("Success"));
        // The click lands while the success mark is still up, so a mark alone blocks nothing. It
        // then goes away without a dismiss.
        clickButtonThroughTheWindow();
        QCOMPARE(m_clicks, 1);
        QTRY_COMPARE(m_overlay->content(), LoadingOverlay::Content::None);
    }

    void markReplacesTheBusyRingAndLeavesNothingBlocking()
    {
        Loading::show();
        Loading::success();
        QCOMPARE(m_overlay->content(), LoadingOverlay::Content::Success);
        QTRY_COMPARE(m_overlay->content(), LoadingOverlay::Content::None);
        // Blocking is still on, but nothing is shown, so nothing blocks.
        QVERIFY(m_overlay->isBlocking());
        clickButtonThroughTheWindow();
        QCOMPARE(m_clicks, 1);
    }

    void errorShowsOnTheNextTurn()
    {
        Loading::error(QStringLiteral("<b>failed</b>"));
        // Must follow the call directly: once the event loop runs, the error may already be
        // showing.
        QCOMPARE(m_overlay->content(), LoadingOverlay::Content::None);
        QTRY_COMPARE(m_overlay->content(), LoadingOverlay::Content::Error);
        QCOMPARE(m_overlay->text(), QStringLiteral("<b>failed</b>"));
        QTRY_COMPARE(m_overlay->content(), LoadingOverlay::Content::None);
    }

    void dismissReportsWhenGone()
    {
        Loading::show();
        bool gone = false;
        Loading::dismiss(0, [&gone]() { gone = true; });
        QTRY_VERIFY(gone);
        QCOMPARE(m_overlay->content(), LoadingOverlay::Content::None);
    }

private:
    void clickButtonThroughTheWindow()
    {
        // The click goes to the native window, so Qt picks the topmost widget at that point. Sent
        // to the button itself it would bypass the overlay and count even while blocked.
        const QPoint at = m_button->mapTo(m_window.get(), m_button->rect().center());
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Owns the fleet page and with it m_button, so the plain pointer below is good only while the
    // window lives.
    std::unique_ptr<MainWindow> m_window;
    QPushButton *m_button = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    int m_clicks = 0;
};

QTEST_MAIN(TestLoading)
#include "TestLoading.moc"
