/*
 * Builds up and tears down the process-wide services around one test round. prepareProcess() comes
 * first, then start() and stop() in pairs. The services live in the shared registry, while the
 * database connection and the settings document belong to this object.
 */
#include "settings/SettingsTestServices.h"

#include "core/cache/HiCache.h"
#include "core/constant/FarmSettingsDocument.h"
#include "core/i18n/Translator.h"
#include "core/model/Place.h"
#include "core/service/ConfigService.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/UnreadablePasswords.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"
#include "fleet/PcHomeController.h"

#include <QCoreApplication>
#include <QUrl>

bool SettingsTestServices::prepareProcess(const QString &applicationName)
{
    Timeouts::shortenForTests();
    // Set before the store is opened, because Qt derives per-application storage locations from
    // these two names.
    QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
    QCoreApplication::setApplicationName(applicationName);
    return HiCache::preInit().isOk();
}

bool SettingsTestServices::start(const QStringList &clearedKeys, bool firstFarm, const QString &databaseName)
{
    HiCache &cache = HiCache::getInstance();
    for (const QString &key : clearedKeys) {
        if (!cache.remove(key))
            return false;
    }
    // The counter gives each round of this object its own connection name: "settings-1", then
    // "settings-2". Qt would drop an existing connection if its name were reused.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("settings-%1").arg(++m_round));
    m_db.setDatabaseName(databaseName);
    if (!m_db.open())
        return false;
    ServiceRegistry &registry = ServiceRegistry::instance();
    // Registered ahead of the farm service, whose construction looks it up for ipDao().
    registry.put(std::make_unique<DbService>(m_db));
    registry.put(std::make_unique<ConfigService>(QUrl(QStringLiteral("http://127.0.0.1:9/"))));
    m_document = std::make_unique<FarmSettingsDocument>(cache, AppSettingModel());
    auto service = std::make_unique<PlaceService>(cache, *m_document, registry.find<DbService>()->ipDao());
    service->initSetting();
    // As the program's start does once the stores are open.
    UnreadablePasswords::raiseAlert(*service, &registry.find<DbService>()->loginCredentialsDao());
    // A failure in here returns with the database and configuration services already registered
    // but not the farm service; stop() takes them out.
    if (firstFarm) {
        Place first;
        first.id = QStringLiteral("first-farm");
        first.placeName = QStringLiteral("My Farm");
        if (!service->doAddPlace(first) || !service->changeCurrentPlace(*first.id))
            return false;
    }
    // Ownership moves to the registry, leaving `service` null, so this follows its last use.
    registry.put(std::move(service));
    return true;
}

// The farm service goes before the database service it was built from, and the connection closes
// only once both are gone.
void SettingsTestServices::stop()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    registry.remove<PcHomeController>();
    registry.remove<PlaceService>();
    registry.remove<DbService>();
    registry.remove<ConfigService>();
    m_db.close();
    Translator::instance().setLanguage(QStringLiteral("en"));
}
