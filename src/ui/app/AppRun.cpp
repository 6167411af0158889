#include "AppRun.h"

#include "core/log/Logger.h"
#include "core/service/ServiceRegistry.h"
#include "fleet/UrlOpener.h"
#include "miner/web/WebLoginPages.h"
#include "miner/worker/FanOut.h"
#include "ui/app/ExitSignals.h"
#include "ui/app/Global.h"
#include "ui/app/MainWindow.h"
#include "ui/app/MyApp.h"
#include "ui/app/SingleInstance.h"

#include <QApplication>
#include <QStandardPaths>

int AppRun::exec(std::unique_ptr<UrlOpener> opener)
{
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!instance.acquire()) {
        // Another copy runs on this profile: bring it to the front and leave it the settings.
        if (instance.notifyRunning())
            return 0;
        logger.i(QStringLiteral("single instance: another copy holds this profile and could not be asked for its window"));
        return 1;
    }
    // From here on a stop asked by the session ends the run like a close.
    ExitSignals exitSignals;
    // They hold the administrator password; a run that was killed could not remove them.
    if (const int removed = WebLoginPages::removeLeftovers(); removed > 0)
        logger.i(QStringLiteral("removed %1 login pages left by an earlier run").arg(removed));

    ServiceRegistry::instance().put<UrlOpener>(std::move(opener));
    int code = 0;
    {
        MainWindow window;
        QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] {
            window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            window.show();
            window.raise();
            window.activateWindow();
        });
        MyApp::launch(window);
        code = QApplication::exec();
        // Workers still asking miners see the stop between requests; none is killed mid-write.
        FanOut::endAllWorkers(3000);
    }
    // The pages have let go of their controllers with the window; the services go now,
    // while the application object still stands.
    Global::free();
    return code;
}
