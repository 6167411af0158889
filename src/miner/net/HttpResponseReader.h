#pragma once

#include "miner/net/HttpOutcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Reads one HTTP/1.x response as its bytes arrive, with a bound on the head (status line
// and headers, trailers included) in bytes and in lines, and one on the body as it is
// decoded, chunked or not. Nothing is buffered beyond the current line, the headers and the
// body, so a peer that streams without end is stopped at the bound, never after. Interim 1xx
// responses are skipped.
class HttpResponseReader
{
public:
    // The header lines of one head (or of the trailer) at most. A miner's web server sends a
    // dozen; each line kept costs far more than its bytes, so a stream of tiny lines within
    // the byte bound would still cost a hundred megabytes.
    static constexpr int maxHeaderLines = 100;

    enum class State {
        Reading,
        Complete,
        Failed,
    };

    HttpResponseReader(qint64 maxHeadBytes, qint64 maxBodyBytes, bool bodyless);

    State feed(QByteArrayView bytes);
    // The peer closed the connection: a body that runs to the close is complete then.
    State end();

    State state() const { return m_state; }
    bool hasStarted() const { return m_started; }
    // Once Failed: why, and whether it was the bound (ReplyTooLarge) or a malformed reply.
    HttpFailure::Kind failureKind() const { return m_failureKind; }
    const QString &error() const { return m_error; }
    // Once Complete.
    HttpResponse takeResponse() { return std::move(m_response); }

private:
    enum class Part {
        StatusLine,
        Header,
        Body,
        BodyToClose,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailer,
    };

    // The next line without its line break, or false while it is incomplete.
    bool takeLine(QByteArrayView &bytes, QByteArray &line, qint64 bound);
    bool statusLine(const QByteArray &line);
    bool headerLine(const QByteArray &line);
    bool headEnded();
    bool chunkSize(const QByteArray &line);
    bool appendBody(QByteArrayView bytes);
    void complete();
    bool fail(HttpFailure::Kind kind, const QString &text);
    bool tooLarge(const char *what, qint64 bound);
    // Counts one more line of the header block; false (failed) beyond the bound.
    bool countHeaderLine();

    const qint64 m_maxHeadBytes;
    const qint64 m_maxBodyBytes;
    const bool m_bodyless;
    State m_state = State::Reading;
    Part m_part = Part::StatusLine;
    bool m_started = false;
    qint64 m_headBytes = 0;
    int m_headerLines = 0; // of the current head or trailer
    qint64 m_remaining = 0; // of a Content-Length body or of the current chunk
    QByteArray m_line;
    HttpResponse m_response;
    HttpFailure::Kind m_failureKind = HttpFailure::Kind::Other;
    QString m_error;
};
