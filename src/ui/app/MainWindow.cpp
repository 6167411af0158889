#include "MainWindow.h"

#include "ui/app/AppRoot.h"

#include <QTimer>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_root(new AppRoot(this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Dorvik"));
    setCentralWidget(m_root);
    resize(initialWidth, initialHeight);
}

void MainWindow::prepareAndShow()
{
    QTimer::singleShot(0, this, [this]() {
        // Leaves full screen, maximised and minimised, in this order, before sizing.
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        setWindowState(windowState() & ~Qt::WindowMaximized);
        setWindowState(windowState() & ~Qt::WindowMinimized);
        resize(initialWidth, initialHeight);
        show();
        raise();
        activateWindow();
    });
}
