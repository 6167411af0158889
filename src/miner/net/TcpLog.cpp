#include "TcpLog.h"

QString TcpLog::tryLine(int attempt, const std::optional<QString> &reply, const QStringList &secrets)
{
    QString shown = reply.value_or(QStringLiteral("null"));
    for (const QString &secret : secrets) {
        if (!secret.isEmpty())
            shown.replace(secret, QStringLiteral("******"));
    }
    return QStringLiteral(u"第%1次, 返回值: ").arg(attempt) + shown;
}

QString TcpLog::retriesExhausted()
{
    return QStringLiteral(u"重试[ 3 ]次后仍然失败");
}
