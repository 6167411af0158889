#include "core/util/ProcessMemory.h"
#include "miner/worker/DescriptorTable.h"
#include "ui/app/AppRun.h"
#include "ui/app/DesktopUrlOpener.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // First, while the process has its only thread.
    ProcessMemory::configure();
    DescriptorTable::reserve();
    // Text keeps its designed size whatever the desktop's text-size setting.
    QApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvik"));
    QApplication::setOrganizationName(QStringLiteral("Dorvik"));
    // Ties the windows to the installed menu entry (its icon in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("dorvik"));
    // Given here only, so that no test ever hands a URL to the real desktop.
    return AppRun::exec(std::make_unique<DesktopUrlOpener>());
}
