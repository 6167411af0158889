#pragma once

#include "core/cache/HiCache.h"
#include "core/constant/HiConstant.h"
#include "core/util/Timeouts.h"
#include "ui/app/MainWindow.h"
#include "ui/app/MyApp.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <memory>

// The program's window with its application on it, as the operator sees it, sized as asked.
namespace ShellFixture {

// Once per test executable: short time-outs, our own preferences file, and the maker's
// pages pointed at a closed loopback port.
inline void prepareProcess(const char *name)
{
    Timeouts::shortenForTests();
    QApplication::setOrganizationName(QStringLiteral("DorvikTest"));
    QApplication::setApplicationName(QString::fromLatin1(name));
    QVERIFY(HiCache::preInit().isOk());
    QVERIFY(HiCache::getInstance().setString(HiConstant::homePageUrlKey, QStringLiteral("http://127.0.0.1:9/home")));
    QVERIFY(HiCache::getInstance().setString(HiConstant::supportPageUrlKey, QStringLiteral("http://127.0.0.1:9/help")));
}

inline std::unique_ptr<MainWindow> openWindow(int width = MainWindow::initialWidth,
                                              int height = MainWindow::initialHeight)
{
    auto window = std::make_unique<MainWindow>();
    MyApp::start(*window);
    window->resize(width, height);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// Closes the alerts the window opened as it came up (without the database service, the fleet
// page says that it cannot read the machines): beneath an open alert the window takes no input.
inline void closeAlerts(const QWidget *window)
{
    for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            box->reject();
    }
}

template<typename T>
T *find(const QWidget *root, const QString &objectName)
{
    return root->findChild<T *>(objectName);
}

} // namespace ShellFixture
