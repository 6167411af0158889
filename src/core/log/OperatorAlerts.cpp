/*
 * Passes on the first alert of each kind: raiseOnce logs it, then emits it or, with nothing
 * connected, queues it for takePending.
 */
#include "OperatorAlerts.h"

#include "core/log/LogText.h"
#include "core/log/Logger.h"

#include <QMetaMethod>

#include <utility>

namespace {

// A count, not a flag, so guards can nest: when the inner of two ends, 1 remains and alerts stay
// held back.
thread_local int toldByCaller = 0;

} // namespace

OperatorAlerts::ToldByCaller::ToldByCaller()
{
    ++toldByCaller;
}

OperatorAlerts::ToldByCaller::~ToldByCaller()
{
    --toldByCaller;
}

OperatorAlerts &OperatorAlerts::instance()
{
    static OperatorAlerts alerts;
    return alerts;
}

void OperatorAlerts::raiseOnce(const QString &kind, const QString &message)
{
    if (toldByCaller > 0 || m_kinds.contains(kind))
        return;
    m_kinds.insert(kind);
    logger.i(QStringLiteral(u"[提示操作员] ") + LogText::outside(message));
    if (isSignalConnected(QMetaMethod::fromSignal(&OperatorAlerts::raised)))
        emit raised(message);
    else
        m_pending.append(message);
}

QStringList OperatorAlerts::takePending()
{
    return std::exchange(m_pending, {});
}
