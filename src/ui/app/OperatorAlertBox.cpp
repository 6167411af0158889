#include "OperatorAlertBox.h"

#include "core/log/OperatorAlerts.h"
#include "ui/dialog/AlertDialog.h"

#include <QWidget>

OperatorAlertBox::OperatorAlertBox(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    OperatorAlerts &alerts = OperatorAlerts::instance();
    connect(&alerts, &OperatorAlerts::raised, this, &OperatorAlertBox::show);
    for (const QString &message : alerts.takePending())
        show(message);
}

void OperatorAlertBox::show(const QString &message)
{
    AlertDialog::open(m_window, QStringLiteral(u"错误"), message, QStringLiteral(u"确定"), QStringLiteral("operatorAlert"));
}
