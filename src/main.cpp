#include "miner/worker/FanOut.h"
#include "ui/app/MainWindow.h"
#include "ui/app/MyApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Text keeps its designed size whatever the desktop's text-size setting.
    QApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvik"));
    QApplication::setOrganizationName(QStringLiteral("Dorvik"));

    MainWindow window;
    MyApp::launch(window);
    const int code = app.exec();
    // Workers still asking miners see the stop between requests; none is killed mid-write.
    FanOut::endAllWorkers(3000);
    return code;
}
