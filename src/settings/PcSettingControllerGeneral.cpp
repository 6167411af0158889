/*
 * Holds the general settings: theme, language, temperature unit, automatic scan, thread count and
 * the monitor log. onInit copies the stored theme, language and unit into the m_selected members,
 * which the change methods later replace, while scan and thread values are read from Preferences
 * on request. Scan and thread changes go to PlaceService, wrapped in _storeChoice. An accepted
 * change ends with update() and the ids of the views to redraw; language and unit also name the
 * navigation and the page as a whole.
 */
#include "PcSettingController.h"

#include "PcSettingShared.h"
#include "PcSettingView.h"

#include <QDir>
#include <QLocale>

#include "core/cache/PrefKeys.h"
#include "core/cache/Preferences.h"
#include "core/i18n/Translator.h"
#include "core/log/Logger.h"
#include "core/service/ConfigService.h"
#include "core/service/PlaceService.h"
#include "fleet/MonitorLogAction.h"
#include "fleet/PcHomeController.h"
#include "miner/worker/WorkerStarter.h"
#include "settings/SettingUpdateIds.h"

namespace {

QString themeName(ConfigService::ThemeMode mode)
{
    // There is no default label, so a compiler that checks enum switches can report a mode added
    // later. System leaves the switch and shares the final return with any value outside the enum.
    switch (mode) {
    case ConfigService::ThemeMode::Light:
        return QStringLiteral("Light");
    case ConfigService::ThemeMode::Dark:
        return QStringLiteral("Dark");
    case ConfigService::ThemeMode::System:
        break;
    }
    return QStringLiteral("System");
}

} // namespace

using PcSettingShared::homeController;

void PcSettingController::onInit()
{
    Preferences &prefs = Preferences::instance();
    // Without a stored mode m_selectedTheme keeps the value it already had.
    if (const auto mode = prefs.themeMode())
        m_selectedTheme = themeName(*mode);
    // An empty stored language stands for following the system, as written by changeLanguage, so
    // the member is left as it is.
    if (const QString language = prefs.language(); !language.isEmpty())
        m_selectedLanguage = language;
    // On the first run the unit in effect is written out, so the key exists from then on. A failed
    // write is logged and does not stop the start.
    if (!prefs.contains(PrefKeys::tempUnitKey)) {
        if (const Result<void> stored = prefs.setTempUnit(prefs.tempUnit()); !stored)
            logger.i(QStringLiteral(u"温度单位保存失败 - ") + stored.error());
    }
    m_selectedTempUnit = int(prefs.tempUnit());
}

QList<int> PcSettingController::autoScanList() const
{
    PlaceService *places = placeService();
    return places ? places->autoScanList() : QList<int>();
}

int PcSettingController::autoScanSelectedValue() const
{
    return Preferences::instance().autoScanInterval();
}

bool PcSettingController::enableScanLoop() const
{
    return Preferences::instance().scanLoop();
}

QList<int> PcSettingController::threadCountList() const
{
    PlaceService *places = placeService();
    return places ? places->threadCountList() : QList<int>();
}

int PcSettingController::threadCountSelectedValue() const
{
    return Preferences::instance().threadCount();
}

void PcSettingController::changeAutoScan(int minutes)
{
    if (PlaceService *places = placeService()) {
        // The lambda captures minutes and places by reference, so it is valid only while this call
        // runs and must not be kept for later.
        _storeChoice([&] { return places->changeAutoScan(minutes); });
    }
    update({SettingUpdateIds::basicSetting});
}

void PcSettingController::switchAutoScanLoop(bool enable)
{
    if (PlaceService *places = placeService()) {
        _storeChoice([&] { return places->updateScanLoop(enable); });
    }
    // The fleet page starts or stops its scan timer when the switch is stored.
    logger.i(QStringLiteral(u"自动扫描配置: flag: ") + (enable ? QStringLiteral("true") : QStringLiteral("false")));
    update({SettingUpdateIds::basicSetting});
}

void PcSettingController::changeThreadCount(int count)
{
    if (PlaceService *places = placeService()) {
        _storeChoice([&] { return places->changeAutoScanThreadCount(count); });
        // The next batch finds its threads started.
        WorkerStarter::reserve(PlaceService::defaultThreadCount());
    }
    update({SettingUpdateIds::basicSetting});
}

void PcSettingController::changeTheme(const QString &mode)
{
    // Parsing works on the lower-case text, so "Dark" and "dark" are both looked up as "dark". An
    // unknown mode changes nothing.
    const auto parsed = Preferences::parseThemeMode(mode.toLower());
    if (!parsed)
        return;
    if (m_view)
        m_view->applyTheme(*parsed);
    // Keeps the caller's spelling, while onInit uses the capitalised names from themeName.
    m_selectedTheme = mode;
    update({SettingUpdateIds::basicSetting});
}

void PcSettingController::changeLanguage(const QString &key)
{
    if (key == QStringLiteral("zh") || key == QStringLiteral("en")) {
        if (ConfigService *config = ConfigService::to())
            config->onLocaleUpdate(key);
    } else if (key == QStringLiteral("system")) {
        // The translator gets the actual system locale, but an empty string is stored, so the
        // preference does not pin the locale found today.
        Translator::instance().setLanguage(QLocale::system().name());
        _storeChoice([] { return Preferences::instance().setLanguage(QString()); });
    } else {
        return;
    }
    m_selectedLanguage = key;
    update({SettingUpdateIds::pcSetting, SettingUpdateIds::leftNav, SettingUpdateIds::basicSetting});
}

void PcSettingController::changeTempUnit(int unit)
{
    using TempUnit = Preferences::TempUnit;
    // Checked before the cast to TempUnit below, so no value outside the two units reaches the
    // preferences.
    if (unit != int(TempUnit::Celsius) && unit != int(TempUnit::Fahrenheit))
        return;
    // The fleet page follows the stored unit by itself.
    if (!_storeChoice([unit] { return Preferences::instance().setTempUnit(TempUnit(unit)); })) {
        // m_selectedTempUnit still has the old unit here, so the redraw puts the control back to
        // it.
        update({SettingUpdateIds::basicSetting});
        return;
    }
    m_selectedTempUnit = unit;
    update({SettingUpdateIds::pcSetting, SettingUpdateIds::leftNav, SettingUpdateIds::basicSetting});
}

bool PcSettingController::isMonitoring() const
{
    const PcHomeController *home = homeController();
    return home && home->isMonitoring();
}

void PcSettingController::stopMonitorLog()
{
    if (PcHomeController *home = homeController())
        home->monitorLogAction()->stopMonitorLog();
    // The progress is reset even when there is no home controller to stop.
    m_monitorLogProgress = 0;
    update({SettingUpdateIds::basicSetting});
}

void PcSettingController::openMonitorLogPath()
{
    // The path is built from the process's working directory; it is neither created nor checked
    // for existence here.
    if (m_view)
        m_view->openFolder(QDir::current().filePath(QStringLiteral("Documents/machine_logs")));
}
