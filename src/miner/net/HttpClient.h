#pragma once

#include "miner/net/HttpOutcome.h"
#include "miner/net/HttpRequest.h"
#include "miner/net/ReplyLimit.h"

#include <QtGlobal>

#include <functional>

class QObject;

// The program's HTTP client: HTTP/1.1 on a TCP connection of its own per try, so it works
// alike on a worker thread and on the UI thread.
//
// - The URL must be "http://" with an IPv4 literal (HttpUrl); a name is never resolved and
//   no proxy is used.
// - Three limits, each a precise timer that aborts the exchange: connecting, sending the
//   whole request (an upload included), and receiving the whole reply once it is sent.
// - Redirects are never followed: a 3xx comes back as a response.
// - The reply's head and its body (chunked or not) are each bounded by maxReplyBytes while
//   they arrive, and the head's header lines (or the trailer's) by 100; beyond a bound the
//   exchange ends at once as ReplyTooLarge.
// - Any status is a response; the caller judges it.
// - Retries: up to maxRetries repeats, retryGapMs apart, after a time-out or a connection
//   error only; each try is one connection, and nothing else sends a request again.
//
// Two forms: send() blocks, for worker threads (it returns early, as Stopped, once the
// work on the thread is asked to stop: StopRequest); sendAsync() returns at once and calls
// `done` later on the caller's thread, unless `context` was destroyed first (then the
// exchange is aborted).
class HttpClient
{
public:
    using Handler = std::function<void(const HttpOutcome &outcome)>;

    // Every miner reply read over HTTP stays below this bound.
    static constexpr qint64 defaultMaxReplyBytes = ReplyLimit::maxReplyBytes;

    struct Options
    {
        int connectTimeoutMs = 60000;
        int sendTimeoutMs = 60000;
        int receiveTimeoutMs = 60000;
        int maxRetries = 0;
        int retryGapMs = 0;
        qint64 maxReplyBytes = defaultMaxReplyBytes;

        // The same limit for all three phases, no retry.
        static Options uniform(int timeoutMs);
    };

    explicit HttpClient(const Options &options);

    const Options &options() const { return m_options; }

    HttpOutcome send(const HttpRequest &request) const;
    void sendAsync(QObject *context, const HttpRequest &request, Handler done) const;

private:
    Options m_options;
};
