#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

// The application's page stack. The first route stays; pages pushed on top slide in from
// the right and leave again with pop(). A page covered by another is hidden once the
// other has slid in, so it neither draws nor reports itself showing, and is shown again
// when the page over it leaves.
class Navigator : public QWidget
{
    Q_OBJECT

public:
    static constexpr int transitionMs = 300;

    explicit Navigator(QWidget *parent = nullptr);

    // The program's navigator; nullptr before one exists.
    static Navigator *instance();

    void setInitialRoute(const QString &name, QWidget *page);
    // Names the route "/" + the page's class name; does nothing (and deletes the page)
    // when the route on top already has that name.
    void push(QWidget *page);
    // Closes the route on top; the first route stays.
    void pop();

    QString topRouteName() const;
    QWidget *topPage() const;
    int depth() const { return static_cast<int>(m_routes.size()); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Route
    {
        QString name;
        QPointer<QWidget> page;
    };

    void hideCovered();

    std::vector<Route> m_routes;
};
