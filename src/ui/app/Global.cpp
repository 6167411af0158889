#include "Global.h"

#include "core/cache/HiCache.h"
#include "core/constant/HiConstant.h"
#include "core/log/Logger.h"
#include "core/service/ConfigService.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/UnreadablePasswords.h"
#include "core/service/ScheduleRunner.h"
#include "fleet/RetiredController.h"
#include "fleet/ScheduleRun.h"
#include "core/service/ServiceRegistry.h"
#include "ui/app/MainWindow.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace {

// Counts the services still starting; the last one to finish reports the outcome.
struct Startup
{
    int pending = 0;
    bool failed = false;
    std::function<void(bool)> done;

    void finished(const QString &service, const QString &failure)
    {
        if (!failure.isNull()) {
            failed = true;
            logger.i(QStringLiteral("Service %1 failed to start: %2").arg(service, failure));
        }
        if (--pending == 0 && done)
            done(!failed);
    }
};

} // namespace

void Global::init(MainWindow &window, std::function<void(bool)> done)
{
    window.prepareAndShow();

    const Result<HiCache *> cache = HiCache::preInit();
    if (!cache) {
        logger.i(QStringLiteral("Preferences failed to open: ") + cache.error());
        if (done)
            done(false);
        return;
    }

    auto startup = std::make_shared<Startup>();
    startup->done = std::move(done);
    startup->pending = 3;

    // The configuration service: language, theme mode and the network check. Registered
    // at once, so the services are always made (and freed) in the same order.
    ServiceRegistry &registry = ServiceRegistry::instance();
    ConfigService *config = registry.put(std::make_unique<ConfigService>(HiConstant::varnel_home_url()));
    config->init([startup]() { startup->finished(QStringLiteral("ConfigService"), QString()); });

    // The database service: the database file and its three record stores.
    Result<std::unique_ptr<DbService>> db = DbService::init();
    if (!db) {
        startup->finished(QStringLiteral("DbService"), db.error());
        // The farm service deletes addresses through the database's address store.
        startup->finished(QStringLiteral("PlaceService"), QStringLiteral("the database is not open"));
        return;
    }
    DbService *dbService = registry.put(std::move(db).value());
    startup->finished(QStringLiteral("DbService"), QString());

    // The farm service: farms, segments, pools, triggers, schedules and scan settings.
    const PlaceService *places = registry.put(PlaceService::init(dbService->ipDao()));
    UnreadablePasswords::raiseAlert(*places, &dbService->loginCredentialsDao());
    // What the schedules' jobs hand their runs to.
    registry.put<ScheduleRunner>(std::make_unique<ScheduleRun>());
    startup->finished(QStringLiteral("PlaceService"), QString());
}

void Global::free()
{
    // A fleet controller kept for its running work goes before the services it uses.
    RetiredController::release();
    ServiceRegistry::instance().clear();
}
