#pragma once

#include <QObject>

class QWidget;

// Shows each operator alert (a store that cannot be saved, a key that cannot be read) in a
// message box over the window, without blocking the event loop.
class OperatorAlertBox : public QObject
{
    Q_OBJECT

public:
    explicit OperatorAlertBox(QWidget *window);

private:
    void show(const QString &message);

    QWidget *m_window;
};
