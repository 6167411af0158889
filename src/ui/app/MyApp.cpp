/*
 * Brings the application up in two stages. launch() sets up translations, accessibility and the
 * alert box, then hands Global a callback that continues into start() only on success. start()
 * makes sure a theme switcher is registered and applies it before the first route's pages are
 * built.
 */
#include "MyApp.h"

#include "compact/InitialBinding.h"
#include "core/log/Logger.h"
#include "core/service/ConfigService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "miner/worker/WorkerStarter.h"
#include "ui/app/AppPages.h"
#include "ui/app/AppRoot.h"
#include "ui/app/Global.h"
#include "ui/app/MainWindow.h"
#include "ui/app/MyWindowListener.h"
#include "ui/app/Navigator.h"
#include "ui/app/OperatorAlertBox.h"
#include "ui/i18n/QtTranslations.h"
#include "ui/sheet/EditableTextAccessible.h"
#include "ui/theme/ThemeSwitcher.h"

#include <QPointer>

void MyApp::launch(MainWindow &window)
{
    QtTranslations::follow();
    EditableTextAccessible::installFactory();
    // First, so alerts raised while the services start are shown too.
    new OperatorAlertBox(&window);
    // The callback may run after the window is gone; the guarded pointer then reads null and the
    // start ends there.
    QPointer<MainWindow> guarded(&window);
    Global::init(window, [guarded](bool ok) {
        if (!ok || !guarded)
            return;
        new MyWindowListener(guarded);
        logger.i(QStringLiteral("App started"));
        start(*guarded);
    });
}

void MyApp::start(MainWindow &window)
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    // A switcher already registered is kept, so calling again does not replace it. Without a
    // config service the new one gets no stored mode.
    if (!registry.find<ThemeSwitcher>()) {
        const ConfigService *config = ConfigService::to();
        registry.put(std::make_unique<ThemeSwitcher>(config ? config->themeMode() : std::nullopt));
    }
    registry.find<ThemeSwitcher>()->apply();
    InitialBinding::dependencies();
    // Started in the background now, so the operator's first batch does not wait for them.
    WorkerStarter::reserve(PlaceService::defaultThreadCount());

    const QString initialRoute = QStringLiteral("/main");
    window.root()->navigator()->setInitialRoute(initialRoute, AppPages::build(initialRoute));
}
