/*
 * Prints a message for the log: a list of texts in its own brackets, another payload as QVariant's
 * text form.
 */
#include "WorkerMessage.h"

#include <QStringList>

QString WorkerMessage::toString() const
{
    QString body;
    if (payload.typeId() == QMetaType::QStringList)
        body = QLatin1Char('[') + payload.toStringList().join(QStringLiteral(", ")) + QLatin1Char(']');
    else
        body = payload.toString();
    return QLatin1Char('[') + QString::number(kind) + QStringLiteral(", ") + body + QLatin1Char(']');
}
