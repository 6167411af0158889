#include "ShellFixture.h"

#include "core/service/ConfigService.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "fleet/PcHomeController.h"
#include "ui/app/Global.h"
#include "ui/theme/ThemeSwitcher.h"

#include <QStringList>

// The end of a run as main() does it: the window goes, then every service, the last made
// first, with the application object still there.
class TestCleanExit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ShellFixture::prepareProcess("TestCleanExit"); }

    void servicesGoInReverseAndLeaveTheRegistryEmpty()
    {
        auto window = std::make_unique<MainWindow>();
        MyApp::launch(*window);
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWidget *>(QStringLiteral("fleetPage")), 10000);
        ServiceRegistry &registry = ServiceRegistry::instance();
        QVERIFY(registry.find<PcHomeController>());

        // Each entry: the service that went and whether the database service was still there.
        QStringList gone;
        const auto watch = [this, &gone](QObject *service, const QString &name) {
            connect(service, &QObject::destroyed, this, [&gone, name] {
                gone.append(name + (DbService::to() ? QStringLiteral(" +db") : QStringLiteral(" -db")));
            });
        };
        watch(registry.find<ThemeSwitcher>(), QStringLiteral("ThemeSwitcher"));
        watch(PlaceService::to(), QStringLiteral("PlaceService"));
        watch(ConfigService::to(), QStringLiteral("ConfigService"));

        window.reset();
        QVERIFY(!registry.find<PcHomeController>()); // the page took its controller along
        QVERIFY(gone.isEmpty());

        Global::free();

        QVERIFY(registry.isEmpty());
        QCOMPARE(gone, (QStringList{"ThemeSwitcher +db", "PlaceService +db", "ConfigService -db"}));
    }
};

QTEST_MAIN(TestCleanExit)
#include "TestCleanExit.moc"
