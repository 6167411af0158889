#include "PcSettingController.h"

#include "PcSettingShared.h"
#include "PcSettingView.h"

#include <QDir>
#include <QLocale>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/i18n/Translator.h"
#include "core/log/Logger.h"
#include "core/service/ConfigService.h"
#include "core/service/PlaceService.h"
#include "fleet/MonitorLogAction.h"
#include "fleet/PcHomeController.h"
#include "settings/SettingUpdateIds.h"

namespace {

QString themeName(ConfigService::ThemeMode mode)
{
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
    HiCache &cache = HiCache::getInstance();
    if (const auto saved = cache.get<QString>(ConfigService::themeModeKey)) {
        if (const auto mode = ConfigService::parseThemeMode(*saved))
            m_selectedTheme = themeName(*mode);
    }
    if (const auto language = cache.get<QString>(PrefKeys::i18nKey); language && !language->isEmpty())
        m_selectedLanguage = *language;
    if (const auto unit = cache.get<int>(PrefKeys::tempUnitKey)) {
        m_selectedTempUnit = *unit;
    } else {
        cache.setInt(PrefKeys::tempUnitKey, PrefKeys::tempUnitDefault);
        m_selectedTempUnit = PrefKeys::tempUnitDefault;
    }
}

QList<int> PcSettingController::autoScanList() const
{
    PlaceService *places = placeService();
    return places ? places->autoScanList() : QList<int>();
}

int PcSettingController::autoScanSelectedValue() const
{
    PlaceService *places = placeService();
    return places ? places->autoScanSelectedValue() : 0;
}

bool PcSettingController::enableScanLoop() const
{
    PlaceService *places = placeService();
    return places && places->enableScanLoop();
}

QList<int> PcSettingController::threadCountList() const
{
    PlaceService *places = placeService();
    return places ? places->threadCountList() : QList<int>();
}

int PcSettingController::threadCountSelectedValue() const
{
    PlaceService *places = placeService();
    return places ? places->threadCountSelectedValue() : 0;
}

void PcSettingController::changeAutoScan(int minutes)
{
    if (PlaceService *places = placeService())
        places->changeAutoScan(minutes);
    update({SettingUpdateIds::basicSetting});
}

void PcSettingController::switchAutoScanLoop(bool enable)
{
    if (PlaceService *places = placeService())
        places->updateScanLoop(enable);
    logger.i(QStringLiteral(u"自动扫描配置: flag: ") + (enable ? QStringLiteral("true") : QStringLiteral("false")));
    if (PcHomeController *home = homeController()) {
        if (enable)
            home->startScanTimer();
        else
            home->stopScanTimer();
    }
    update({SettingUpdateIds::basicSetting});
}

void PcSettingController::changeThreadCount(int count)
{
    if (PlaceService *places = placeService())
        places->changeAutoScanThreadCount(count);
    update({SettingUpdateIds::basicSetting});
}

void PcSettingController::changeTheme(const QString &mode)
{
    const auto parsed = ConfigService::parseThemeMode(mode.toLower());
    if (!parsed)
        return;
    if (m_view)
        m_view->applyTheme(*parsed);
    m_selectedTheme = mode;
    update({SettingUpdateIds::basicSetting});
}

void PcSettingController::changeLanguage(const QString &key)
{
    if (key == QStringLiteral("zh") || key == QStringLiteral("en")) {
        if (ConfigService *config = ConfigService::to())
            config->onLocaleUpdate(key);
    } else if (key == QStringLiteral("system")) {
        Translator::instance().setLanguage(QLocale::system().name());
        HiCache::getInstance().remove(PrefKeys::i18nKey);
    } else {
        return;
    }
    m_selectedLanguage = key;
    if (PcHomeController *home = homeController())
        home->refreshDataSource();
    update({SettingUpdateIds::pcSetting, SettingUpdateIds::leftNav, SettingUpdateIds::basicSetting});
}

void PcSettingController::changeTempUnit(int unit)
{
    if (unit != PrefKeys::tempUnitCelsius && unit != PrefKeys::tempUnitFahrenheit)
        return;
    HiCache::getInstance().setInt(PrefKeys::tempUnitKey, unit);
    m_selectedTempUnit = unit;
    if (PcHomeController *home = homeController())
        home->refreshDataSource();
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
    m_monitorLogProgress = 0;
    update({SettingUpdateIds::basicSetting});
}

void PcSettingController::openMonitorLogPath()
{
    if (m_view)
        m_view->openFolder(QDir::current().filePath(QStringLiteral("Documents/machine_logs")));
}
