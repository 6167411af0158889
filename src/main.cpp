#include "core/service/ServiceRegistry.h"
#include "fleet/UrlOpener.h"
#include "miner/worker/DescriptorTable.h"
#include "miner/worker/FanOut.h"
#include "ui/app/DesktopUrlOpener.h"
#include "ui/app/Global.h"
#include "ui/app/MainWindow.h"
#include "ui/app/MyApp.h"
#include "ui/app/SingleInstance.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    // First, while the process has its only thread.
    DescriptorTable::reserve();
    // Text keeps its designed size whatever the desktop's text-size setting.
    QApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvik"));
    QApplication::setOrganizationName(QStringLiteral("Dorvik"));
    // Ties the windows to the installed menu entry (its icon in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("dorvik"));

    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!instance.acquire()) {
        // Another copy runs on this profile: bring it to the front and leave it the settings.
        return instance.notifyRunning() ? 0 : 1;
    }

    // Registered here only, so that no test ever hands a URL to the real desktop.
    ServiceRegistry::instance().put<UrlOpener>(std::make_unique<DesktopUrlOpener>());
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
        code = app.exec();
        // Workers still asking miners see the stop between requests; none is killed mid-write.
        FanOut::endAllWorkers(3000);
    }
    // The pages have let go of their controllers with the window; the services go now,
    // while the application object still stands.
    Global::free();
    return code;
}
