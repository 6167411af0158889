#include "core/log/Logger.h"
#include "ui/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvik"));
    QApplication::setOrganizationName(QStringLiteral("Dorvik"));

    MainWindow window;
    window.show();
    logger.i(QStringLiteral("App started"));
    return app.exec();
}
