#include "core/log/Logger.h"
#include "ui/app/Global.h"
#include "ui/app/MainWindow.h"
#include "ui/app/MyApp.h"
#include "ui/app/MyWindowListener.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Text keeps its designed size whatever the desktop's text-size setting.
    QApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvik"));
    QApplication::setOrganizationName(QStringLiteral("Dorvik"));

    MainWindow window;
    Global::init(window, [&window](bool ok) {
        // A service that failed leaves the window empty; closing it ends the program.
        if (!ok)
            return;
        new MyWindowListener(&window);
        logger.i(QStringLiteral("App started"));
        MyApp::start(window);
    });
    return app.exec();
}
