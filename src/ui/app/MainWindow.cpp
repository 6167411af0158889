#include "MainWindow.h"

#include "ui/app/AppRoot.h"

#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_root(new AppRoot(this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Dorvik"));
    setCentralWidget(m_root);
    resize(initialWidth, initialHeight);
}

QSize MainWindow::openingSize() const
{
    const QSize wanted(initialWidth, initialHeight);
    const QScreen *shownOn = screen();
    if (!shownOn)
        return wanted;
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    return wanted.boundedTo(shownOn->availableGeometry().size().shrunkBy(frame));
}

void MainWindow::keepOnScreen()
{
    const QScreen *shownOn = screen();
    if (!shownOn)
        return;
    const QRect available = shownOn->availableGeometry();
    QRect frame = frameGeometry();
    if (available.contains(frame))
        return;
    frame.moveRight(std::min(frame.right(), available.right()));
    frame.moveBottom(std::min(frame.bottom(), available.bottom()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    move(frame.topLeft());
}

void MainWindow::prepareAndShow()
{
    QTimer::singleShot(0, this, [this]() {
        // Leaves full screen, maximised and minimised, in this order, before sizing.
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        setWindowState(windowState() & ~Qt::WindowMaximized);
        setWindowState(windowState() & ~Qt::WindowMinimized);
        // On a screen smaller than the window every control of the fleet page must still be
        // reachable: the window takes the screen's available area instead.
        resize(openingSize());
        show();
        // The frame is known once the window manager has framed the window.
        resize(openingSize());
        keepOnScreen();
        raise();
        activateWindow();
    });
}
