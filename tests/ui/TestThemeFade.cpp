/*
 * Switches the theme under a shown window and follows the overlay that ThemeCrossFade lays over
 * it. The new palette is in force at once beneath the overlay, which goes away when the fade ends.
 * The tests wait for the window to be exposed before switching, then look the overlay up right
 * after setThemeMode() and poll until it is gone. A final grab shows the new background.
 */
#include "ShellFixture.h"

#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeCrossFade.h"
#include "ui/theme/ThemeSwitcher.h"

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QSignalSpy>

// The theme switch's cross-fade over a real window on the offscreen platform.
class TestThemeFade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ShellFixture::prepareProcess("TestThemeFade"); }

    void switchFadesOverTheNewColours()
    {
        ThemeSwitcher switcher(ConfigService::ThemeMode::Light);
        switcher.apply();
        QWidget window;
        window.resize(200, 120);
        auto *button = new QPushButton(QStringLiteral("press"), &window);
        button->setGeometry(10, 10, 80, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Started before the switch, so the time measured can only be longer than the fade and the
        // lower bound below is sound.
        QElapsedTimer elapsed;
        elapsed.start();
        switcher.setThemeMode(ConfigService::ThemeMode::Dark);
        QWidget *overlay = ThemeCrossFade::overlayOf(&window);
        QVERIFY(overlay);
        QCOMPARE(overlay->geometry(), window.rect());
        // Underneath, the new colours are in force at once.
        QCOMPARE(QApplication::palette().color(QPalette::Window), AppTheme::darkTheme().scheme.background);
        // Input goes through the picture.
        QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);

        // Five seconds is the limit for a fade that never ends; the next line checks that it did
        // not end too early.
        QTRY_VERIFY_WITH_TIMEOUT(!ThemeCrossFade::overlayOf(&window), 5000);
        QVERIFY(elapsed.elapsed() >= Timeouts::current().themeFadeMs);
        // (150, 100) lies clear of the button, which covers x 10 to 89 and y 10 to 39.
        QCOMPARE(window.grab().toImage().pixelColor(150, 100).rgb(), AppTheme::darkTheme().scheme.background.rgb());
    }

    void secondSwitchStartsFromWhatIsShown()
    {
        ThemeSwitcher switcher(ConfigService::ThemeMode::Light);
        switcher.apply();
        QWidget window;
        window.resize(200, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        switcher.setThemeMode(ConfigService::ThemeMode::Dark);
        // A QPointer turns null when its widget is deleted, so the end of the first overlay can be
        // polled without touching freed memory.
        QPointer<QWidget> first = ThemeCrossFade::overlayOf(&window);
        QVERIFY(first);
        // Half the fade time, so the second switch arrives while the first is still running.
        QTest::qWait(Timeouts::current().themeFadeMs / 2);
        switcher.setThemeMode(ConfigService::ThemeMode::Light);
        QWidget *second = ThemeCrossFade::overlayOf(&window);
        QVERIFY(second);
        QVERIFY(second != first);
        // One picture at a time; the new one starts opaque.
        QTRY_VERIFY(!first);
        auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(second->graphicsEffect());
        QVERIFY(opacity);
        // Not compared with 1, since some of the new fade has already passed.
        QVERIFY(opacity->opacity() > 0.5);
        QTRY_VERIFY_WITH_TIMEOUT(!ThemeCrossFade::overlayOf(&window), 5000);
        QCOMPARE(window.grab().toImage().pixelColor(100, 60).rgb(), AppTheme::lightTheme().scheme.background.rgb());
    }
};

QTEST_MAIN(TestThemeFade)
#include "TestThemeFade.moc"
