/*
 * Repeats a command exchange until one try gives a reply or TcpUtils::tries are used up, with a
 * timed gap between tries. Each try is a new TcpRequest whose result comes to onTryFinished(),
 * which delivers, schedules the next or gives up. The object deletes itself when done, so it must
 * be created with new.
 */
#include "TcpRetryRequest.h"

#include "core/log/Logger.h"
#include "core/util/Timeouts.h"
#include "miner/net/TcpLog.h"
#include "miner/net/TcpRequest.h"
#include "miner/net/TcpUtils.h"

#include <utility>

TcpRetryRequest::TcpRetryRequest(QObject *context,
                                 QString ip,
                                 int port,
                                 QString command,
                                 int respTimeout,
                                 int connectTimeout,
                                 Handler handler)
    : m_context(context)
    , m_guarded(context != nullptr)
    , m_ip(std::move(ip))
    , m_port(port)
    , m_command(std::move(command))
    , m_respTimeout(respTimeout)
    , m_connectTimeout(connectTimeout)
    , m_handler(std::move(handler))
{
    m_gap.setSingleShot(true);
    connect(&m_gap, &QTimer::timeout, this, &TcpRetryRequest::nextTry);
    if (context) {
        // The caller went away: stop at once, nobody is left to hear the result.
        connect(context, &QObject::destroyed, this, [this] {
            // Cleared before abort(), which calls onTryFinished() at once; finding no handler,
            // that deletes this object instead of trying again.
            m_handler = nullptr;
            m_gap.stop();
            if (m_current) {
                m_current->abort();
            } else {
                // Between tries no request is running to report back, so the deletion is scheduled
                // here.
                deleteLater();
            }
        });
    }
}

void TcpRetryRequest::start()
{
    nextTry();
}

void TcpRetryRequest::nextTry()
{
    ++m_try;
    auto *request = new TcpRequest(m_ip, m_port, m_command, m_respTimeout, m_connectTimeout);
    request->setParent(this);
    m_current = request;
    request->start([this](const Reply &reply) { onTryFinished(reply); });
}

void TcpRetryRequest::onTryFinished(const Reply &reply)
{
    if (m_current) {
        // Deferred because this runs inside the request's own handler call.
        m_current->deleteLater();
        m_current = nullptr;
    }
    if (!m_handler) {
        deleteLater();
        return;
    }
    logger.i(TcpLog::tryLine(m_try, reply));
    if (reply) {
        deliver(reply);
        return;
    }
    // The gap follows a failed try only if another is left, so n tries have at most n - 1 gaps.
    if (m_try < TcpUtils::tries) {
        m_gap.start(Timeouts::current().tcpRetryGapMs);
        return;
    }
    logger.i(TcpLog::retriesExhausted());
    deliver(std::nullopt);
}

void TcpRetryRequest::deliver(const Reply &reply)
{
    Handler handler = std::move(m_handler);
    m_handler = nullptr;
    deleteLater();
    // m_guarded tells a caller that gave no context, who is still answered, from one whose context
    // is gone.
    if (handler && (!m_guarded || m_context)) {
        handler(reply);
    }
}
