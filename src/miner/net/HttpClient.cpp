/*
 * Wraps each request in an HttpCall that carries a copy of this client's options and reports
 * through a handler. The blocking form runs a local event loop until that handler stores an
 * outcome, while a timer polls for a stop request and aborts the call. The asynchronous form
 * starts a heap-allocated call and returns without waiting.
 */
#include "HttpClient.h"

#include "core/util/Timeouts.h"
#include "miner/net/HttpCall.h"
#include "miner/net/StopRequest.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <optional>

HttpClient::Options HttpClient::Options::uniform(int timeoutMs)
{
    Options options;
    options.connectTimeoutMs = timeoutMs;
    options.sendTimeoutMs = timeoutMs;
    options.receiveTimeoutMs = timeoutMs;
    return options;
}

HttpClient::HttpClient(const Options &options)
    : m_options(options)
{
}

HttpOutcome HttpClient::send(const HttpRequest &request) const
{
    if (StopRequest::requested())
        return HttpOutcome::fail(HttpFailure::Kind::Stopped, QStringLiteral("Stopped"));
    std::optional<HttpOutcome> result;
    QEventLoop loop;
    HttpCall call(nullptr, request, m_options, [&](const HttpOutcome &outcome) {
        result = outcome;
        loop.quit();
    });
    // The call lives in this stack frame, so it must not delete itself.
    call.setAutoDelete(false);
    QTimer stopWatch;
    // At least 1 ms: an interval of 0 would fire on every pass of the loop and keep the thread
    // busy.
    stopWatch.setInterval(std::max(1, Timeouts::current().interruptSliceMs));
    QObject::connect(&stopWatch, &QTimer::timeout, &call, [&call] {
        if (StopRequest::requested())
            call.abort();
    });
    call.start();
    stopWatch.start();
    // A quit() before exec() has no effect, so entering the loop with the result already there
    // would wait for a second quit that never comes.
    if (!result)
        loop.exec();
    return *result;
}

void HttpClient::sendAsync(QObject *context, const HttpRequest &request, Handler done) const
{
    auto *call = new HttpCall(context, request, m_options, std::move(done));
    call->start();
}
