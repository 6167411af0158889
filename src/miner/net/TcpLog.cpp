#include "TcpLog.h"

#include "core/log/LogText.h"

QString TcpLog::tryLine(int attempt, const std::optional<QString> &reply)
{
    return QStringLiteral(u"第%1次, 返回值: ").arg(attempt) + (reply ? LogText::outside(*reply) : QStringLiteral("null"));
}

QString TcpLog::retriesExhausted()
{
    return QStringLiteral(u"重试[ 3 ]次后仍然失败");
}
