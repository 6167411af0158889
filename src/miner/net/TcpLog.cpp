#include "TcpLog.h"

#include "core/log/LogText.h"

QString TcpLog::tryLine(int attempt, const std::optional<QString> &reply, const QStringList &secrets)
{
    if (!reply)
        return QStringLiteral(u"第%1次, 返回值: ").arg(attempt) + QStringLiteral("null");
    QString shown = *reply;
    for (const QString &secret : secrets) {
        if (!secret.isEmpty())
            shown.replace(secret, QStringLiteral("******"));
    }
    return QStringLiteral(u"第%1次, 返回值: ").arg(attempt) + LogText::outside(shown);
}

QString TcpLog::retriesExhausted()
{
    return QStringLiteral(u"重试[ 3 ]次后仍然失败");
}
