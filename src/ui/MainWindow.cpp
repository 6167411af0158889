/*
 * Gives the main window its title and initial size.
 */
#include "MainWindow.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Dorvik"));
    resize(1400, 900);
}
