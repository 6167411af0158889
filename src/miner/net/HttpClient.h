#pragma once

#include "miner/net/HttpOutcome.h"
#include "miner/net/HttpRequest.h"

#include <QtGlobal>

#include <functional>

class QObject;

// The program's HTTP client, on Qt Network. Every exchange makes its own network access
// manager in the calling thread, so it works alike on a worker thread and on the UI thread.
//
// - The URL must be "http://" with an IPv4 literal (HttpUrl); a name is never resolved and
//   no proxy is used.
// - Three limits, each a timer that aborts the exchange: connecting, sending the whole
//   request (an upload included), and receiving the whole reply once the request is sent.
// - Redirects are never followed: a 3xx comes back as a response.
// - A reply body above maxReplyBytes ends the exchange as a failure.
// - Any status is a response; the caller judges it.
// - Retries: up to maxRetries repeats, retryGapMs apart, after a time-out or a connection
//   error only. Each try builds its request anew; an upload opens its file again and
//   streams it into a fresh multipart body. (Within one try Qt itself sends a request once
//   more when the server closes the connection before any response.)
//
// Two forms: send() blocks, for worker threads (it returns early, as Stopped, once the
// thread is asked to stop); sendAsync() returns at once and calls `done` later on the
// caller's thread, unless `context` was destroyed first (then the exchange is aborted).
class HttpClient
{
public:
    using Handler = std::function<void(const HttpOutcome &outcome)>;

    // Every miner reply read over HTTP stays below this bound.
    static constexpr qint64 defaultMaxReplyBytes = 4 * 1024 * 1024;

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
