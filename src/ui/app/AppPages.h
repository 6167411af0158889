#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The route table: each named page with the binding that registers its view model. Only
// "/main" is navigated to (as the first route); the others are reached through the shells'
// pages and pushes, so nothing navigates to them by name.
class AppPages
{
public:
    AppPages() = delete;

    struct Route
    {
        QString name;
        std::function<QWidget *()> page;
        std::function<void()> binding; // empty for the desktop pages
    };

    static const QList<Route> &routes();
    // The route's page, its binding applied first; null for a name of no route.
    static QWidget *build(const QString &name);
};
