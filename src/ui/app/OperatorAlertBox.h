#pragma once

#include <QObject>
#include <QStringList>

class QWidget;

// Shows each operator alert (a store that cannot be saved, a key that cannot be read) in a
// message box over the window, without blocking the event loop. Alerts raised while the
// window is not shown yet (during start-up) wait until it is shown and placed: a box opened
// before its window would lie beneath it, out of the mouse's reach.
class OperatorAlertBox : public QObject
{
    Q_OBJECT

public:
    explicit OperatorAlertBox(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(const QString &message);
    void openWaiting();

    QWidget *m_window;
    bool m_windowShown = false;
    QStringList m_waiting;
};
