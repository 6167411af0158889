/*
 * Drives a request through its tries: each one runs in its own exchange, and onTryFinished either
 * arms the gap timer for the next or delivers the outcome. abort covers both phases, passing to
 * the running exchange or, during a gap, delivering the stop itself.
 */
#include "HttpCall.h"

#include "miner/net/HttpExchange.h"

#include <algorithm>
#include <utility>

HttpCall::HttpCall(QObject *context, HttpRequest request, const HttpClient::Options &options, HttpClient::Handler handler)
    : m_context(context)
    , m_guarded(context != nullptr)
    , m_request(std::move(request))
    , m_options(options)
    , m_handler(std::move(handler))
{
    m_gap.setSingleShot(true);
    m_gap.setTimerType(Qt::PreciseTimer);
    connect(&m_gap, &QTimer::timeout, this, &HttpCall::nextTry);
    if (context) {
        // Nobody is left to hear the outcome: end the exchange now.
        connect(context, &QObject::destroyed, this, [this] {
            // Cleared before the abort, so the ending try is neither repeated nor reported.
            m_handler = nullptr;
            abort();
        });
    }
}

HttpCall::~HttpCall() = default;

void HttpCall::start()
{
    nextTry();
}

void HttpCall::abort()
{
    m_gap.stop();
    if (m_current) {
        m_current->abort();
        return;
    }
    deliver(HttpOutcome::fail(HttpFailure::Kind::Stopped, QStringLiteral("Stopped")));
}

void HttpCall::nextTry()
{
    ++m_try;
    m_ended.reset();
    m_current = std::make_unique<HttpExchange>(m_request, m_options);
    m_current->start([this](const HttpOutcome &outcome) { onTryFinished(outcome); });
}

void HttpCall::onTryFinished(const HttpOutcome &outcome)
{
    // The move also leaves m_current null, which is how abort recognises a gap.
    m_ended = std::move(m_current);
    // maxRetries leaves out the first try: with 2, a third try is final.
    const bool again = !outcome.isOk() && outcome.failure().isRetryable() && m_try <= m_options.maxRetries;
    if (again && m_handler) {
        m_gap.start(std::max(0, m_options.retryGapMs));
        return;
    }
    deliver(outcome);
}

void HttpCall::deliver(const HttpOutcome &outcome)
{
    // Taken out first, so a handler that calls abort is not called again.
    HttpClient::Handler handler = std::move(m_handler);
    m_handler = nullptr;
    if (m_autoDelete)
        deleteLater();
    if (handler && (!m_guarded || m_context))
        handler(outcome);
}
