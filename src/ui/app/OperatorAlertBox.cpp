/*
 * Puts every alert through one waiting list, whether collected at construction or raised later.
 * The list is emptied into dialogs at once when the window is up, otherwise after its first show
 * event.
 */
#include "OperatorAlertBox.h"

#include "core/log/OperatorAlerts.h"
#include "ui/dialog/AlertDialog.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

OperatorAlertBox::OperatorAlertBox(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_windowShown(window->isVisible())
{
    OperatorAlerts &alerts = OperatorAlerts::instance();
    connect(&alerts, &OperatorAlerts::raised, this, &OperatorAlertBox::show);
    m_waiting = alerts.takePending();
    if (m_windowShown)
        openWaiting();
    else
        window->installEventFilter(this);
}

bool OperatorAlertBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
        // One show is enough; later hiding and showing must not schedule this again.
        m_window->removeEventFilter(this);
        // Once the code that shows the window has sized and placed it too.
        QTimer::singleShot(0, this, [this] {
            m_windowShown = true;
            openWaiting();
        });
    }
    return false;
}

void OperatorAlertBox::show(const QString &message)
{
    m_waiting.append(message);
    if (m_windowShown)
        openWaiting();
}

void OperatorAlertBox::openWaiting()
{
    // The list is swapped for an empty one first, so an alert arriving while dialogs open does not
    // alter the list being walked.
    for (const QString &message : std::exchange(m_waiting, {}))
        AlertDialog::open(m_window, QStringLiteral(u"错误"), message, QStringLiteral(u"确定"), QStringLiteral("operatorAlert"));
}
