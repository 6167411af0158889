/*
 * Checks the light and dark colour schemes as plain values, as painted controls and as a live
 * switch between themes. The value tests take colours from a ColorScheme and compute ratios, with
 * no widget involved. The painting tests put a ThemeSwitcher in force, draw one control on a
 * ground of known colour and measure its pixels against that ground. The palette in force belongs
 * to the whole application and outlives a test, so each test that paints applies its own theme
 * first. The detection table passes its hints in by hand and so gives the same result on any
 * desktop.
 */
#include "ShellFixture.h"
#include "ButtonLook.h"

#include "core/cache/PrefKeys.h"
#include "core/service/ServiceRegistry.h"
#include "ui/compact/CompactColours.h"
#include "ui/sheet/CircularIconButton.h"
#include "ui/sheet/SheetCloseButton.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppStyle.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/SystemColorScheme.h"
#include "ui/theme/ThemeSwitcher.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <QPalette>

namespace {

using ButtonLook::contrast;
using ButtonLook::luminance;

// A half-transparent colour as it shows over an opaque one.
QColor over(const QColor &top, const QColor &below)
{
    // Blends each channel as top * a + below * (1 - a). With alpha 128, a is 128/255, about 0.502,
    // so white over black comes out at about 0.502 per channel, a middle grey. The alpha of
    // `below` is ignored and the result is opaque, so `below` has to be opaque for the answer to
    // be what the eye sees.
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a), top.greenF() * a + below.greenF() * (1 - a),
                            top.blueF() * a + below.blueF() * (1 - a));
}

} // namespace

// Has no fields: each slot builds its own switcher and widgets on the stack. What does carry over
// between slots is the application's palette and the saved theme mode, so no test may rely on the
// theme an earlier one left.
class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the process is prepared before a
    // switcher or the cache is used.
    void initTestCase() { ShellFixture::prepareProcess("TestTheme"); }

    void derivedColoursAreHalfOpaque_data()
    {
        // Name and type must match the QFETCH in the test function. The compiler does not check
        // this; a mismatch shows only when the test runs.
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void derivedColoursAreHalfOpaque()
    {
        QFETCH(bool, dark);
        const ColorScheme &scheme = dark ? AppTheme::darkTheme().scheme : AppTheme::lightTheme().scheme;

        const QColor background = AppColors::settingPageMainBackgroundColor(scheme);
        // Alpha counts from 0 to 255, so half lies between 127 and 128, and the colour is expected
        // at exactly 128.
        QCOMPARE(background.alpha(), 128);
        // rgb() reports the colour as opaque, so this compares red, green and blue alone.
        // Comparing the two QColor values would fail on the alpha checked above.
        QCOMPARE(background.rgb(), scheme.surfaceVariant.rgb());
        const QColor divider = AppColors::navigationVerticalDividerColor(scheme);
        QCOMPARE(divider.alpha(), 128);
        QCOMPARE(divider.rgb(), scheme.tertiary.rgb());
    }

    // Text reads at 4.5:1 at least and icons at 3:1 on every ground they stand on, in both
    // themes: the page, the surfaces, the panels and the sheets; the pager, the chips, the
    // compact pages and the report's white card included.
    void coloursMeetTheContrastMinimum_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("role");
        QTest::addColumn<double>("minimum");
        // Eleven text roles at 4.5 and seven icon roles at 3.0 make 18 rows a theme, 36 in all.
        for (const bool dark : {false, true}) {
            const char *theme = dark ? "dark" : "light";
            // A role added to either list needs a branch in the test function, or its row fails
            // there for want of colours.
            for (const char *role : {"text", "hint", "error text", "on variant", "tonal text", "filled text",
                                     "chip text", "muted text", "detail key", "card text", "slice title"})
                QTest::addRow("%s %s", theme, role) << dark << QString::fromLatin1(role) << 4.5;
            for (const char *role : {"error icon", "icon", "border", "chip mark", "selected destination",
                                     "toggle icon", "range mark"})
                QTest::addRow("%s %s", theme, role) << dark << QString::fromLatin1(role) << 3.0;
        }
    }

    // Turns the role into a list of foregrounds and a list of grounds, then checks every pairing
    // of the two. "slice title" is one ink on four range colours, so four ratios; "text" is one
    // colour on the four default grounds, also four.
    void coloursMeetTheContrastMinimum()
    {
        QFETCH(bool, dark);
        QFETCH(QString, role);
        QFETCH(double, minimum);
        const ColorScheme &s = dark ? AppTheme::darkTheme().scheme : AppTheme::lightTheme().scheme;
        // The panel's colour is half transparent and has no contrast of its own; it is flattened
        // over the page first.
        const QColor panel = over(AppColors::settingPageMainBackgroundColor(s), s.background);
        const QList<QColor> pages{s.background, s.surface};
        const QList<QColor> ranges{CompactColours::range(0), CompactColours::range(1), CompactColours::range(2),
                                   CompactColours::range(3)};
        // The default grounds, kept by the text, hint, border, icon and error roles. The other
        // branches replace the list with the grounds their colour is paired with.
        QList<QColor> grounds{s.background, s.surface, s.dialog, panel};
        QList<QColor> colours;
        // Roles that share a colour differ in the minimum their row brings: onSurface has to reach
        // 4.5 as text and 3.0 as an icon.
        if (role == u"text" || role == u"icon") {
            colours = {s.onSurface};
        } else if (role == u"hint" || role == u"border") {
            colours = {s.outline};
        } else if (role == u"error text") {
            colours = {s.errorText};
        } else if (role == u"error icon") {
            colours = {s.error};
        } else if (role == u"on variant") {
            colours = {s.onSurfaceVariant};
            // Replaces the default grounds, as this colour is paired with surfaceVariant and not
            // with the page.
            grounds = {s.surfaceVariant};
        } else if (role == u"tonal text") {
            colours = {AppStyle::onTonal(s)};
            grounds = {AppStyle::tonal(s)};
        } else if (role == u"filled text") {
            // Filled buttons and the pager's current page.
            colours = {AppStyle::onFilled(s)};
            grounds = {AppStyle::filled(s)};
        } else if (role == u"chip text" || role == u"chip mark") {
            // A chip that is on, with its tick; one that is off is hint text on the surface.
            colours = {s.onPrimary};
            grounds = {s.primary};
        } else if (role == u"muted text") {
            // The bottom bar's other destinations, the cards' chevrons, the search icon.
            colours = {s.onSurfaceVariant};
            grounds = pages;
        } else if (role == u"selected destination") {
            // The filled colour is the foreground here, while "filled text" uses it as the ground.
            // A change to it therefore has to satisfy both roles.
            colours = {AppStyle::filled(s)};
            grounds = pages;
        } else if (role == u"toggle icon") {
            colours = {s.onSecondaryContainer};
            grounds = pages;
        } else if (role == u"detail key") {
            colours = {AppColors::detailKeyColor(s)};
            grounds = pages;
        } else if (role == u"card text") {
            // The report card and the load-more bar are white in both themes.
            colours = {CompactColours::ink()};
            grounds = {Qt::white};
        } else if (role == u"slice title") {
            colours = {CompactColours::ink()};
            grounds = ranges;
        } else if (role == u"range mark") {
            // The reverse of "slice title": the four range colours are drawn on white here and lie
            // under the ink there. Each has to be dark enough for 3:1 against white and still
            // light enough for 4.5:1 under the ink.
            colours = ranges;
            grounds = {Qt::white};
        }
        // Guards against a role that matched no branch: with an empty list the loops below would
        // pass without comparing anything.
        QVERIFY(!colours.isEmpty());
        for (const QColor &colour : std::as_const(colours)) {
            // The minimum holds for the worst pairing, not for an average, so one poor ground
            // fails the row. The message names the pair and its ratio.
            for (const QColor &ground : std::as_const(grounds)) {
                const double ratio = contrast(colour, ground);
                QVERIFY2(ratio >= minimum,
                         qPrintable(QStringLiteral("%1 on %2: %3").arg(colour.name(), ground.name()).arg(ratio)));
            }
        }
        // The strong colours and what is drawn on them.
        QVERIFY(contrast(s.onPrimary, s.primary) >= 4.5);
        // These two checks do not look at the role and so run in each of a theme's 18 rows. A poor
        // onPrimary or onTertiary fails all of them, not just the chip rows.
        QVERIFY(contrast(s.onTertiary, s.tertiary) >= 4.5);
    }

    // Check boxes and radio buttons, ticked or not, stand out from the surface at 3:1.
    void indicatorsMeetTheContrastMinimum_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("radio");
        QTest::addColumn<bool>("checked");
        // Two themes, two kinds of button and two states give 2 * 2 * 2 = 8 rows.
        for (const bool dark : {false, true}) {
            for (const bool radio : {false, true}) {
                for (const bool checked : {false, true})
                    QTest::addRow("%s %s %s", dark ? "dark" : "light", radio ? "radio" : "check box",
                                  checked ? "on" : "off")
                        << dark << radio << checked;
            }
        }
    }

    // Paints one indicator on a ground of the surface colour and looks for the pixel that differs
    // most from it. It measures what the style really draws, which the scheme's values alone would
    // not show.
    void indicatorsMeetTheContrastMinimum()
    {
        QFETCH(bool, dark);
        QFETCH(bool, radio);
        QFETCH(bool, checked);
        ThemeSwitcher switcher(dark ? ConfigService::ThemeMode::Dark : ConfigService::ThemeMode::Light);
        // The theme has to be in force before the grab, since the indicator is painted with the
        // application's palette and style of that moment.
        switcher.apply();
        const ColorScheme &s = switcher.theme().scheme;
        QWidget ground;
        ground.setAutoFillBackground(true);
        QPalette palette = ground.palette();
        // Window is the role a widget's background is filled with. Set to the surface colour, it
        // makes a bare ground pixel equal to the colour measured against, so only the indicator
        // can raise the ratio.
        palette.setColor(QPalette::Window, s.surface);
        ground.setPalette(palette);
        // Created without text, so that a label's pixels cannot be taken for the indicator's. The
        // button is a child of `ground` and is deleted with it.
        QAbstractButton *button = radio ? static_cast<QAbstractButton *>(new QRadioButton(&ground))
                                        : static_cast<QAbstractButton *>(new QCheckBox(&ground));
        button->setChecked(checked);
        button->adjustSize();
        // Eight pixels more each way, with the button moved to (4, 4), leave a margin of four on
        // every side.
        ground.resize(button->size() + QSize(8, 8));
        button->move(4, 4);
        // grab() renders a widget that was never shown, so this test needs no wait for an exposed
        // window.
        const QImage image = ground.grab().toImage();
        // Starting from 0 makes an empty image fail the check below.
        double strongest = 0;
        for (int y = 0; y < image.height(); ++y) {
            // One pixel at 3:1 is enough to pass. Smoothed edges blend into the ground and have
            // lower ratios, so an average would understate the outline or the tick.
            for (int x = 0; x < image.width(); ++x)
                strongest = std::max(strongest, contrast(image.pixelColor(x, y), s.surface));
        }
        QVERIFY2(strongest >= 3.0, qPrintable(QString::number(strongest)));
    }

    // Pins a few scheme values exactly, so that a change of them is a deliberate one made here as
    // well.
    void keyColoursOfEachTheme()
    {
        const ColorScheme &light = AppTheme::lightTheme().scheme;
        const ColorScheme &dark = AppTheme::darkTheme().scheme;
        // QColor built from a 32-bit value ignores its top byte and is opaque, so the leading FF
        // has no effect on the comparison.
        QCOMPARE(light.primary, QColor(0xFFDDDCE9u));
        QCOMPARE(light.tertiary, QColor(0xFF333333u));
        QCOMPARE(dark.primary, QColor(0xFF9FC9FFu));
        QCOMPARE(dark.error, QColor(0xFFCF6679u));
        // Text stays readable on the page in both.
        QVERIFY(light.onSurface.lightnessF() < 0.3 && light.surface.lightnessF() > 0.8);
        // Mirrors the light theme's bounds. On the scale from 0 to 1, text above 0.7 on a surface
        // below 0.2 leaves a gap of more than 0.5, as does text below 0.3 on a surface above 0.8.
        QVERIFY(dark.onSurface.lightnessF() > 0.7 && dark.surface.lightnessF() < 0.2);
    }

    // The buttons that end a form, and the tonal ones beside them, stand out from their sheet
    // (3:1, by their fill or their edge) and their text from the button (4.5:1), in both
    // themes, as the program's style sheet draws them.
    void formButtonsStandOutAndReadWell_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("name");
        for (const bool dark : {false, true}) {
            // These are object names. Eleven of them in two themes give 22 rows.
            for (const char *name : {"monitorLogSave", "upgradeButton", "switchModeSave", "changePoolSave", "changeIpSave",
                                     "adminSave", "save", "sendButton", "uploadFile", "confirmCancel", "alertOk"})
                QTest::addRow("%s %s", dark ? "dark" : "light", name) << dark << QString::fromLatin1(name);
        }
    }

    // Builds a stand-alone sheet with one button instead of opening the real forms. The button
    // gets the name of a form's button, so the style rules for that name apply to it.
    void formButtonsStandOutAndReadWell()
    {
        QFETCH(bool, dark);
        QFETCH(QString, name);
        ThemeSwitcher switcher(dark ? ConfigService::ThemeMode::Dark : ConfigService::ThemeMode::Light);
        switcher.apply();
        const ColorScheme &s = switcher.theme().scheme;
        QWidget sheet;
        // The #sheet selector keeps the background on this widget. A rule without a selector would
        // be inherited by the button and change the fill being measured.
        sheet.setStyleSheet(QStringLiteral("QWidget#sheet { background: %1; }").arg(s.dialog.name()));
        sheet.setObjectName(QStringLiteral("sheet"));
        auto *button = new QPushButton(QStringLiteral("Save"), &sheet);
        button->setObjectName(name);
        // Sized after it is named, because a style rule chosen by name may change the padding and
        // with it the size hint.
        button->adjustSize();
        // Twenty pixels more, with the button at (10, 10), leave ten pixels of sheet on each side
        // to measure the button against.
        sheet.resize(button->width() + 20, button->height() + 20);
        button->move(10, 10);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const ButtonLook::Look look = ButtonLook::measure(button);
        // Checks the measurement itself first: if the surround were not the sheet's colour, the
        // ratios below would be taken against the wrong ground.
        QCOMPARE(look.surround, s.dialog);
        QVERIFY2(look.standsOut >= 3.0 && look.text >= 4.5, qPrintable(ButtonLook::describe(name, look)));
    }

    // The sheets' round close button stands out from the sheet by its fill or its edge (3:1)
    // in both themes.
    void sheetCloseButtonStandsOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void sheetCloseButtonStandsOut()
    {
        QFETCH(bool, dark);
        ThemeSwitcher switcher(dark ? ConfigService::ThemeMode::Dark : ConfigService::ThemeMode::Light);
        switcher.apply();
        const ColorScheme &s = switcher.theme().scheme;
        QWidget sheet;
        sheet.setObjectName(QStringLiteral("sheet"));
        sheet.setStyleSheet(QStringLiteral("QWidget#sheet { background: %1; }").arg(s.dialog.name()));
        // A plain QWidget accepts no focus by default. With this policy the sheet can take it from
        // the button further down.
        sheet.setFocusPolicy(Qt::StrongFocus);
        auto *close = new SheetCloseButton({}, &sheet);
        close->adjustSize();
        close->move(10, 10);
        sheet.resize(close->width() + 20, close->height() + 20);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // The round button inside is measured, not the SheetCloseButton that holds it.
        CircularIconButton *button = close->button();
        // Its look at rest: a focus ring would stand out on its own.
        sheet.setFocus();
        QTRY_VERIFY(!button->hasFocus());
        const ButtonLook::Look look = ButtonLook::measure(button);
        QCOMPARE(look.surround, s.dialog);
        // Only the shape is held to a minimum here; unlike the form buttons, no text ratio is
        // asked for.
        QVERIFY2(look.standsOut >= 3.0, qPrintable(ButtonLook::describe(QStringLiteral("sheetCloseButton"), look)));
    }

    void switchingTheThemeChangesTheColoursInForce()
    {
        ThemeSwitcher switcher(ConfigService::ThemeMode::Light);
        switcher.apply();
        QCOMPARE(QApplication::palette().color(QPalette::Window), AppTheme::lightTheme().scheme.background);

        // No second apply() follows, and the next line compares without waiting: setThemeMode()
        // has to change the palette before it returns.
        switcher.setThemeMode(ConfigService::ThemeMode::Dark);
        QCOMPARE(QApplication::palette().color(QPalette::Window), AppTheme::darkTheme().scheme.background);
        QCOMPARE(switcher.theme().scheme.surfaceVariant, AppTheme::darkTheme().scheme.surfaceVariant);
        // Saved for the next start.
        QCOMPARE(HiCache::getInstance().get<QString>(PrefKeys::themeModeKey).value_or(QString()),
                 QStringLiteral("dark"));
    }

    // The style sheet names a palette role instead of a colour, so one unchanged string has to
    // give two different backgrounds as the theme changes.
    void styledWidgetsFollowTheSwitch()
    {
        ThemeSwitcher switcher(ConfigService::ThemeMode::Light);
        switcher.apply();
        QFrame panel;
        panel.setObjectName(QStringLiteral("panel"));
        panel.setStyleSheet(QStringLiteral("#panel { background-color: palette(alternate-base); }"));
        panel.resize(40, 40);
        // Grabs afresh on each call, so the second use sees the repainted panel. The point (20,
        // 20) is the middle of the 40 by 40 panel.
        const auto centre = [&panel] { return panel.grab().toImage().pixelColor(20, 20).rgb(); };
        QCOMPARE(centre(), AppTheme::lightTheme().scheme.surfaceVariant.rgb());

        switcher.setThemeMode(ConfigService::ThemeMode::Dark);
        QCOMPARE(centre(), AppTheme::darkTheme().scheme.surfaceVariant.rgb());
    }

    void noSavedModeFollowsTheSystem()
    {
        // std::nullopt stands for no saved choice. apply() is not called, so the palette in force
        // is left alone.
        const ThemeSwitcher switcher(std::nullopt);
        QCOMPARE(switcher.mode(), ConfigService::ThemeMode::System);
        // Compared with the live detection instead of a fixed value, so the test holds on a light
        // desktop and on a dark one.
        QCOMPARE(switcher.isDark(), SystemColorScheme::isDark());
    }

    // Most rows give a single hint and show what it means by itself. The rows that add a black
    // palette to another hint show which of the two wins.
    void systemDarkDetection_data()
    {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("gtkEnv");
        QTest::addColumn<QString>("gtkIni");
        QTest::addColumn<QString>("kde");
        QTest::addColumn<QColor>("palette");
        QTest::addColumn<bool>("dark");

        // A default-constructed QColor is invalid, which stands for a platform palette that is not
        // known.
        const QColor none;
        QTest::newRow("nothing known: light") << QString() << QString() << QString() << QString() << none << false;
        // The hint is text, not a number: "0" gives dark here and "1" gives light in the next row.
        QTest::newRow("windows apps dark") << QStringLiteral("0") << QString() << QString() << QString() << none << true;
        QTest::newRow("windows apps light wins over a dark palette")
            << QStringLiteral("1") << QString() << QString() << QString() << QColor(Qt::black) << false;
        QTest::newRow("GTK_THEME variant") << QString() << QStringLiteral("Adwaita:dark") << QString() << QString()
                                           << none << true;
        // A GTK_THEME without a dark variant settles the matter as light; the black palette, dark
        // on its own, is not consulted.
        QTest::newRow("GTK_THEME light") << QString() << QStringLiteral("Adwaita") << QString() << QString()
                                         << QColor(Qt::black) << false;
        QTest::newRow("gtk prefers dark") << QString() << QString()
                                          << QStringLiteral("[Settings]\ngtk-application-prefer-dark-theme=1\n")
                                          << QString() << none << true;
        QTest::newRow("gtk theme name") << QString() << QString()
                                        << QStringLiteral("[Settings]\ngtk-theme-name=Yaru-dark\n") << QString()
                                        << none << true;
        // With channels of 35, 38 and 41 out of 255 the lightness is about 0.15, so the window
        // colour alone makes the desktop dark.
        QTest::newRow("kde window colour") << QString() << QString() << QString()
                                           << QStringLiteral("[Colors:Window]\nBackgroundNormal=35,38,41\n") << none
                                           << true;
        // No window colour is given, so the decision has to come from the scheme's name.
        QTest::newRow("kde scheme name") << QString() << QString() << QString()
                                         << QStringLiteral("[General]\nColorScheme=BreezeLight\n") << none << false;
        // Three channels of 0x20, or 32 of 255, are a lightness of about 0.13; the next row's
        // 0xEF, or 239, is about 0.94.
        QTest::newRow("dark platform palette") << QString() << QString() << QString() << QString()
                                               << QColor(0x20, 0x20, 0x20) << true;
        QTest::newRow("light platform palette") << QString() << QString() << QString() << QString()
                                                << QColor(0xEF, 0xEF, 0xEF) << false;
    }

    void systemDarkDetection()
    {
        QFETCH(QString, windows);
        QFETCH(QString, gtkEnv);
        QFETCH(QString, gtkIni);
        QFETCH(QString, kde);
        QFETCH(QColor, palette);
        QFETCH(bool, dark);
        // Filled by position. The first four members all take a QString, so two swapped arguments
        // would still compile and would test the wrong source.
        const SystemColorScheme::Hints hints{windows, gtkEnv, gtkIni, kde, palette};
        QCOMPARE(SystemColorScheme::isDark(hints), dark);
    }
};

// Supplies main() and a QApplication, which widgets need. The .moc include below belongs to it, as
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestTheme)
#include "TestTheme.moc"
