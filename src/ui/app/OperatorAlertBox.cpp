#include "OperatorAlertBox.h"

#include "core/i18n/Translator.h"
#include "core/log/OperatorAlerts.h"

#include <QMessageBox>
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
    auto *box = new QMessageBox(QMessageBox::Warning, Translator::instance().translate(QStringLiteral(u"错误")), message,
                                QMessageBox::Ok, m_window);
    box->setObjectName(QStringLiteral("operatorAlert"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
