// Walks the window through every page and sheet that stands, in light and dark, English and
// Chinese, and writes a PNG of each into the folder given on the command line. A tool for
// looking, run by scripts/screenshots.sh under a virtual display; it asserts nothing.

#include "core/i18n/Translator.h"
#include "core/service/ConfigService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "compact/HomeViewModel.h"
#include "fleet/PcHomeController.h"
#include "fleet/PcNavigatorController.h"
#include "fleet/PcTableDataSource.h"
#include "fleet/RowMenuAction.h"
#include "fleet/UpgradeAction.h"
#include "settings/PcSettingController.h"
#include "support/FakeFarm.h"
#include "ui/app/MainWindow.h"
#include "ui/app/MyApp.h"
#include "ui/app/Navigator.h"
#include "ui/app/NavigatorUtil.h"
#include "ui/compact/MachineDetailPage.h"
#include "ui/compact/SettingPage.h"
#include "ui/compact/TapRow.h"
#include "ui/pc_home/CustomColumnsSheetPage.h"
#include "ui/pc_home/FleetGrid.h"
#include "ui/pc_home/PcHomePage.h"
#include "ui/dialog/AdminAccountDialog.h"
#include "ui/settings/AdminAccountSheetPage.h"
#include "ui/settings/LoginCredentialsSettingsSheetPage.h"
#include "ui/settings/PcSettingPage.h"
#include "ui/settings/PlaceSettingsSheetPage.h"
#include "ui/settings/PoolSettingsSheetPage.h"
#include "ui/settings/ScanIpSettingsSheetPage.h"
#include "ui/settings/TriggerSheetPage.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/theme/ThemeSwitcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDialog>
#include <QFile>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <functional>

namespace {

// Runs the event loop for the given time, so that painting, animations, timers and queued signals
// go on; a plain sleep would freeze them and the shots would show a half-finished window.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls the condition about every 50 ms while events are handled. It is tested before the clock,
// so one that already holds returns at once, even with a limit of 0. On a time-out it returns
// false, and callers that ignore this carry on with the window as it is.
bool waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        settle(50);
    }
    return true;
}

// Drives one window through a fixed series of shots, once for each theme and language. The steps
// depend on each other: each has to close its sheets and dialogs and undo its toggles, or the next
// shot shows the leftovers.
class Tour
{
public:
    Tour(MainWindow &window, QDir folder)
        : m_window(window)
        , m_folder(std::move(folder))
    {
    }

    // Closes what a step left open (an alert), so the next shot shows the window.
    static void closeAlerts()
    {
        // Loops because closing one dialog can uncover another. Rejecting takes the cancel path,
        // so a question left open is never answered with yes.
        while (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->done(QDialog::Rejected);
    }

    // The upgrade sheet after an empty firmware file was dropped: the reason under the button.
    void shootRefusedFirmware(PcHomeController *controller)
    {
        // Expects the upgrade sheet to be open already, as it is when run() calls this after key
        // 9.
        const QString empty = m_folder.filePath(QStringLiteral("empty.tfw"));
        // Opening for writing creates the file with no bytes in it, and the temporary QFile closes
        // it at the end of the statement.
        QFile(empty).open(QIODevice::WriteOnly);
        controller->upgradeAction()->dragUploadFile(empty, QStringLiteral("empty.tfw"));
        waitFor([controller] { return !controller->upgradeAction()->isLoading(); }, 5000);
        settle(2500); // the loading overlay goes
        shoot(QStringLiteral("sheet-upgrade-refused"));
        // The output folder is meant to hold pictures only.
        QFile::remove(empty);
    }

    void shoot(const QString &name)
    {
        // Gives a sheet or page that has just been opened time to finish appearing.
        settle(400);
        // The first shot of the first pass becomes "01-fleet-light-en.png". Two digits are the
        // minimum width, so shot 100 simply takes three.
        const QString file = m_folder.filePath(QStringLiteral("%1-%2-%3-%4.png")
                                                   .arg(m_count++, 2, 10, QLatin1Char('0'))
                                                   .arg(name, m_theme, m_language));
        // A dialog is a window of its own: the screen shows it over the window (and the
        // barrier behind it); without a screen to read it is shot alone.
        QPixmap shot;
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            const QRect area = m_window.geometry();
            if (QScreen *screen = m_window.screen())
                shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            if (shot.isNull())
                shot = dialog->grab();
        } else {
            // Renders the widget itself and needs no screen to read from.
            shot = m_window.grab();
        }
        shot.save(file);
        QTextStream(stdout) << file << '\n';
    }

    // Makes one full pass: fleet page, batch sheets, machine detail, settings with its sheets,
    // then the compact layout. It returns early if the fleet page or the settings page is not
    // found, leaving the rest of that pass unshot.
    void run(const QString &theme, const QString &language)
    {
        m_theme = theme;
        m_language = language;
        // Any theme other than "dark" counts as light. Theme and language are set before the first
        // shot, as both also go into the file names.
        ServiceRegistry::instance().find<ThemeSwitcher>()->setThemeMode(theme == u"dark" ? ConfigService::ThemeMode::Dark
                                                                                        : ConfigService::ThemeMode::Light);
        Translator::instance().setLanguage(language);
        m_window.resize(1400, 900);
        closeAlerts();
        home();
        // Looked up after home(), which has brought the fleet page forward.
        auto *fleet = m_window.findChild<PcHomePage *>();
        if (!fleet)
            return;
        PcHomeController *controller = fleet->controller();
        shoot(QStringLiteral("fleet"));

        // The selection made here stays on for the batch operations below; the second click on the
        // same box, after them, takes it off again.
        fleet->grid()->selectAllBox()->click();
        shoot(QStringLiteral("fleet-selected"));
        CustomColumnsSheetPage::open(fleet, controller);
        shoot(QStringLiteral("sheet-columns"));
        ModalSheet::closeTop(fleet);
        // The batch operations that open a sheet (or ask first), in the order of the bar.
        const QList<std::pair<QString, QString>> batchSheets = {
            {QStringLiteral("7"), QStringLiteral("sheet-pool-change")},  {QStringLiteral("9"), QStringLiteral("sheet-upgrade")},
            {QStringLiteral("4"), QStringLiteral("sheet-change-ip")},    {QStringLiteral("5"), QStringLiteral("sheet-switch-mode")},
            {QStringLiteral("12"), QStringLiteral("sheet-monitor-log")}, {QStringLiteral("6"), QStringLiteral("sheet-command")},
        };
        // Each key is handed to the controller as if its button in the bar had been pressed; the
        // name only labels the picture.
        for (const auto &[key, name] : batchSheets) {
            controller->onSegmentPressed(key);
            shoot(name);
            // Has to come before the clean-up below, while the upgrade sheet is still up.
            if (key == QLatin1String("9"))
                shootRefusedFirmware(controller);
            // Cleans up from the top down: modal alerts first, then the controller's dialog, then
            // whatever sheets are still stacked. The next key thus starts from the bare fleet
            // page.
            closeAlerts();
            controller->closeDialog();
            while (ModalSheet::top(fleet))
                ModalSheet::closeTop(fleet);
        }
        fleet->grid()->selectAllBox()->click();
        // An id of -1 means that the table has no rows, and the detail sheet is then left out.
        if (const qint64 id = firstRowId(controller); id >= 0) {
            controller->rowMenuAction()->_buildMachineDetailDialog(id);
            shoot(QStringLiteral("sheet-machine-detail"));
            controller->closeDialog();
            while (ModalSheet::top(fleet))
                ModalSheet::closeTop(fleet);
        }

        // The settings page and its controller are looked up only after this, since they may not
        // exist until the page has been visited.
        settings();
        auto *page = m_window.findChild<PcSettingPage *>();
        auto *settingsController = ServiceRegistry::instance().find<PcSettingController>();
        if (!page || !settingsController)
            return;
        // The buttons are named category0 to category6. If one is missing, the shot is still taken
        // and shows the category before it.
        for (int category = 0; category < 7; ++category) {
            if (auto *button = page->findChild<QAbstractButton *>(QStringLiteral("category%1").arg(category)))
                button->click();
            shoot(QStringLiteral("settings-%1").arg(category));
        }
        // The lambdas capture local variables by reference, which holds because they are all
        // called in the loop below, before this function returns.
        const QList<std::pair<QString, std::function<void()>>> sheets = {
            {QStringLiteral("sheet-farm"), [&] { PlaceSettingsSheetPage::open(page, settingsController); }},
            {QStringLiteral("sheet-segment"), [&] { ScanIpSettingsSheetPage::open(page, settingsController); }},
            {QStringLiteral("sheet-pool"), [&] { PoolSettingsSheetPage::open(page, settingsController, std::nullopt); }},
            {QStringLiteral("sheet-trigger"), [&] { TriggerSheetPage::open(page, settingsController); }},
            {QStringLiteral("sheet-login"), [&] { LoginCredentialsSettingsSheetPage::open(page, settingsController); }},
            {QStringLiteral("sheet-admin-account"), [&] {
                 // Preparation comes before opening, so that the sheet finds the controller ready.
                 settingsController->prepareAdminAccountSheet();
                 AdminAccountSheetPage::open(page, settingsController);
             }},
            // As a pool change or a web login asks for it.
            {QStringLiteral("sheet-admin-account-asked"), [&] { AdminAccountDialog::open(page, [](std::optional<AdminAccount>) {}); }},
        };
        for (const auto &[name, open] : sheets) {
            open();
            shoot(name);
            // The form's messages, as after a Save with empty fields.
            if (ModalSheet *sheet = ModalSheet::top(page)) {
                if (auto *save = sheet->findChild<QAbstractButton *>(QStringLiteral("save")))
                    save->click();
                shoot(name + QStringLiteral("-messages"));
                sheet->close();
            }
        }
        // The loop above ended on the last category; the delete button looked for next is reached
        // through this one.
        if (auto *button = page->findChild<QAbstractButton *>(QStringLiteral("category1")))
            button->click();
        settle(200);
        if (auto *remove = page->findChild<QAbstractButton *>(QStringLiteral("deletePlace"))) {
            remove->click();
            settle(300);
            shoot(QStringLiteral("confirm-delete"));
            // Turning the question down keeps the farm entry, which the later passes still need.
            closeAlerts();
        }

        compact();
        // compact() leaves the window narrow. The width is restored first because home() looks for
        // the rail's buttons, whereas the compact layout is driven by its own navigation buttons.
        m_window.resize(1400, 900);
        home();
    }

private:
    // The compact layout: cards, their bars and the table, a machine's detail, the report
    // and the settings page.
    void compact()
    {
        // The width is what brings up the compact layout; the pause lets the window rearrange
        // itself before any of its buttons is looked for.
        m_window.resize(500, 900);
        settle(300);
        if (auto *homeModel = ServiceRegistry::instance().find<HomeViewModel>())
            homeModel->doInit();
        shoot(QStringLiteral("compact"));
        // Each toggle is pressed once to switch it on and again after its shot, so the next
        // picture starts from the plain layout.
        press(QStringLiteral("multipleToggle"));
        shoot(QStringLiteral("compact-multiple"));
        press(QStringLiteral("multipleToggle"));
        press(QStringLiteral("searchToggle"));
        shoot(QStringLiteral("compact-search"));
        press(QStringLiteral("searchToggle"));
        // The table view and the filter are both on for one shot, then undone in reverse order.
        press(QStringLiteral("viewToggle"));
        press(QStringLiteral("filterToggle"));
        shoot(QStringLiteral("compact-table"));
        press(QStringLiteral("filterToggle"));
        press(QStringLiteral("viewToggle"));
        const auto *homeModel = ServiceRegistry::instance().find<HomeViewModel>();
        // A detail page needs a machine, so an empty list leaves this shot out.
        if (homeModel && !homeModel->machineList().isEmpty()) {
            NavigatorUtil::push(new MachineDetailPage(homeModel->machineList().first()));
            shoot(QStringLiteral("compact-detail"));
            // Takes the detail page off again, or it would cover the pages the navigation buttons
            // lead to.
            if (Navigator *navigator = Navigator::instance())
                navigator->pop();
        }
        press(QStringLiteral("navReport"));
        shoot(QStringLiteral("compact-report"));
        press(QStringLiteral("navSetting"));
        shoot(QStringLiteral("compact-settings"));
        // The pages the settings push, with their dialogs.
        const QList<std::pair<QString, QString>> pushed = {
            {QStringLiteral("currentPlaceRow"), QStringLiteral("compact-farms")},
            {QStringLiteral("segmentRow"), QStringLiteral("compact-segments")},
        };
        for (const auto &[row, name] : pushed) {
            auto *tapRow = m_window.findChild<SettingPage *>()->findChild<TapRow *>(row);
            Navigator *navigator = Navigator::instance();
            // A row that is absent or hidden is skipped, and so are its pictures.
            if (!tapRow || !tapRow->isVisible() || !navigator)
                continue;
            tapRow->tap();
            settle(400);
            shoot(name);
            // All three names are tried on both pages and the absent ones passed over. A hit adds
            // the button's name to the picture's, as in "compact-farms-addAction".
            for (const QString &button : {QStringLiteral("addAction"), QStringLiteral("placeDelete"), QStringLiteral("segmentDelete")}) {
                if (auto *target = navigator->topPage()->findChild<QAbstractButton *>(button)) {
                    target->click();
                    shoot(name + u'-' + button);
                    // Closing the dialog by rejection means the delete buttons remove nothing.
                    closeAlerts();
                }
            }
            // Back to the settings page, where the next row is looked for.
            navigator->pop();
            settle(300);
        }
        press(QStringLiteral("navHome"));
    }

    // Returns -1 if there is no data source or no row; run() takes ids from 0 up as real.
    static qint64 firstRowId(PcHomeController *controller)
    {
        const PcTableDataSource *rows = controller->dataSource();
        return rows && !rows->rows().isEmpty() ? rows->rows().first().id() : -1;
    }

    // A button that is not found is passed over without a word, so a renamed one shows only as a
    // picture that did not change.
    void press(const QString &name)
    {
        if (auto *button = m_window.findChild<QAbstractButton *>(name))
            button->click();
        settle(300);
    }

    void home() { navigate(0); }
    void settings() { navigate(1); }
    // Index 0 is the fleet page and 1 the settings page, by the object names railDestination0 and
    // railDestination1.
    void navigate(int index)
    {
        if (auto *button = m_window.findChild<QAbstractButton *>(QStringLiteral("railDestination%1").arg(index)))
            button->click();
        settle(300);
    }

    // Held by reference: the window has to outlive the tour. main() declares it first, so it is
    // destroyed later.
    MainWindow &m_window;
    QDir m_folder;
    QString m_theme;
    QString m_language;
    // Counts on through all passes and is never reset, so no two pictures share a number.
    int m_count = 1;
};

} // namespace

// Sets up a simulated farm, the application and one scan, then makes the passes. Exit code 2 means
// a missing argument, 1 a set-up that failed.
int main(int argc, char *argv[])
{
    // Has to be set before the QApplication is constructed. It fixes the font resolution, so text
    // comes out the same size whatever the screen reports.
    QApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    // The settings and data paths that Qt derives from these names are the tour's own, so they are
    // set before the application starts.
    QApplication::setApplicationName(QStringLiteral("DorvikTour"));
    QApplication::setOrganizationName(QStringLiteral("DorvikTour"));
    if (argc < 2) {
        QTextStream(stderr) << "usage: screenshot_tour <folder> [first miner address, default 127.0.10.1]\n";
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the folder itself with any missing parents, and succeeds if it is already there.
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;

    // A small farm of simulated miners on loopback, scanned once so the table has rows.
    FakeFarm farm;
    // Another address block lets tours run side by side.
    const QString base = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("127.0.10.1");
    // 12 and 6 make 18 miners. The farm is declared before the window, so it goes on answering
    // until the window has been destroyed.
    if (!farm.start({.tarsio = 12, .antminer = 6, .base = base})) {
        QTextStream(stderr) << farm.error() << '\n';
        return 1;
    }
    MainWindow window;
    MyApp::launch(window);
    // The controller may be registered only some time after launch() returns, and everything below
    // depends on it.
    if (!waitFor([] { return ServiceRegistry::instance().find<PcHomeController>() != nullptr; }, 20000))
        return 1;
    PlaceService *places = PlaceService::to();
    // Adds a segment only where none is enabled. One kept from an earlier run is used as it
    // stands, and without a current place there is nothing to add it to.
    if (places && places->currentEnableSegment().isEmpty() && places->currentPlace()) {
        // Through the settings console, which also stores the segment's addresses.
        if (auto *rail = window.findChild<QAbstractButton *>(QStringLiteral("railDestination1")))
            rail->click();
        // The result can be ignored, since the lookup below is tested again.
        waitFor([] { return ServiceRegistry::instance().find<PcSettingController>() != nullptr; }, 5000);
        if (auto *settings = ServiceRegistry::instance().find<PcSettingController>()) {
            const QString last = farm.address(farm.size() - 1);
            settings->segmentController().setText(farm.address(0) + QLatin1Char('-') + last.mid(last.lastIndexOf(QLatin1Char('.')) + 1));
            settings->doAddSegment();
        }
        // Leaves time for the segment to be stored before the scan reads it.
        settle(2500);
        if (auto *rail = window.findChild<QAbstractButton *>(QStringLiteral("railDestination0")))
            rail->click();
    }
    PcHomeController *controller = ServiceRegistry::instance().find<PcHomeController>();
    controller->reScan();
    // After a minute the tour goes on with whatever rows have arrived.
    waitFor([controller] { return !controller->isScanning(); }, 60000);
    // An alert left from start-up or the scan would otherwise lie over the first picture.
    Tour::closeAlerts();

    Tour tour(window, folder);
    // Four passes in the order light and dark in English, then light and dark in Chinese.
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh")}) {
        for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")})
            tour.run(theme, language);
    }
    // There is no app.exec(): the short event loops in settle() have already done all the event
    // handling.
    return 0;
}
