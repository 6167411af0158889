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
        if (const Result<void> stored = cache.setInt(PrefKeys::tempUnitKey, PrefKeys::tempUnitDefault); !stored)
            logger.i(QStringLiteral(u"温度单位保存失败 - ") + stored.error());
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
    update({QStringLiteral("basic_setting")});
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
    update({QStringLiteral("basic_setting")});
}

void PcSettingController::changeThreadCount(int count)
{
    if (PlaceService *places = placeService())
        places->changeAutoScanThreadCount(count);
    update({QStringLiteral("basic_setting")});
}

void PcSettingController::changeTheme(const QString &mode)
{
    const auto parsed = ConfigService::parseThemeMode(mode.toLower());
    if (!parsed)
        return;
    if (m_view)
        m_view->applyTheme(*parsed);
    m_selectedTheme = mode;
    update({QStringLiteral("basic_setting")});
}

void PcSettingController::changeLanguage(const QString &key)
{
    if (key == QStringLiteral("zh") || key == QStringLiteral("en")) {
        if (ConfigService *config = ConfigService::to())
            config->onLocaleUpdate(key);
    } else if (key == QStringLiteral("system")) {
        Translator::instance().setLanguage(QLocale::system().name());
        if (const Result<void> removed = HiCache::getInstance().remove(PrefKeys::i18nKey); !removed)
            logger.i(QStringLiteral(u"语言保存失败 - ") + removed.error());
    } else {
        return;
    }
    m_selectedLanguage = key;
    if (PcHomeController *home = homeController())
        home->refreshDataSource();
    update({QStringLiteral("pc_setting"), QStringLiteral("left_nav"), QStringLiteral("basic_setting")});
}

void PcSettingController::changeTempUnit(int unit)
{
    if (unit != PrefKeys::tempUnitCelsius && unit != PrefKeys::tempUnitFahrenheit)
        return;
    if (const Result<void> stored = HiCache::getInstance().setInt(PrefKeys::tempUnitKey, unit); !stored)
        logger.i(QStringLiteral(u"温度单位保存失败 - ") + stored.error());
    m_selectedTempUnit = unit;
    if (PcHomeController *home = homeController())
        home->refreshDataSource();
    update({QStringLiteral("pc_setting"), QStringLiteral("left_nav"), QStringLiteral("basic_setting")});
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
    update({QStringLiteral("basic_setting")});
}

void PcSettingController::openMonitorLogPath()
{
    if (m_view)
        m_view->openFolder(QDir::current().filePath(QStringLiteral("Documents/machine_logs")));
}
