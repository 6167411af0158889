/*
 * Parses a reply as a state machine that can be fed pieces cut at any point. Each pass of the loop
 * in feed() takes a line or a run of body bytes according to the current part, and the line
 * handlers choose the part that follows. An unfinished line waits in a buffer for the next feed.
 * The first completion or failure is final: later bytes are ignored. end() must be called when the
 * connection closes, as some bodies have no other end.
 */
#include "HttpResponseReader.h"

#include <algorithm>
#include <utility>

namespace {

// A chunk-size line is a hex number with optional extensions: far below this.
constexpr qint64 kMaxChunkLine = 1024;

bool isDigits(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

HttpResponseReader::HttpResponseReader(qint64 maxHeadBytes, qint64 maxBodyBytes, bool bodyless)
    : m_maxHeadBytes(maxHeadBytes)
    , m_maxBodyBytes(maxBodyBytes)
    , m_bodyless(bodyless)
{
}

HttpResponseReader::State HttpResponseReader::feed(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        m_started = true;
    // Each pass uses up bytes or leaves the Reading state, so the loop ends. Bytes after a
    // complete reply are left unread.
    while (m_state == State::Reading && !bytes.isEmpty()) {
        switch (m_part) {
        case Part::StatusLine:
        case Part::Header:
        case Part::Trailer: {
            QByteArray line;
            // False means either that the line is unfinished and the bytes are used up, or that
            // the bound was passed; the loop condition ends the loop in both cases.
            if (!takeLine(bytes, line, m_maxHeadBytes - m_headBytes))
                break;
            // The 2 stands for the line break, so even blank lines use up the bound. The total is
            // never reset: interim replies, the final head and the trailer share it.
            m_headBytes += line.size() + 2;
            if (m_part == Part::StatusLine)
                statusLine(line);
            else if (m_part == Part::Header)
                headerLine(line);
            else if (line.isEmpty())
                complete();
            else
                countHeaderLine();
            break;
        }
        case Part::Body:
        case Part::ChunkData: {
            // With 10 bytes remaining and 25 at hand, 10 are taken. For a plain body that
            // completes the reply; for a chunk, the other 15 begin with the line break that closes
            // it.
            const qint64 take = std::min<qint64>(m_remaining, bytes.size());
            if (!appendBody(bytes.first(take)))
                break;
            bytes = bytes.sliced(take);
            m_remaining -= take;
            if (m_remaining == 0) {
                if (m_part == Part::Body)
                    complete();
                else
                    m_part = Part::ChunkEnd;
            }
            break;
        }
        case Part::BodyToClose:
            // There is no length to count down here, so only the body bound or the close ends this
            // part.
            appendBody(bytes);
            bytes = {};
            break;
        case Part::ChunkSize:
        case Part::ChunkEnd: {
            QByteArray line;
            // The bound applies to each line alone, so the number of chunks does not matter.
            if (!takeLine(bytes, line, kMaxChunkLine))
                break;
            if (m_part == Part::ChunkSize)
                chunkSize(line);
            else if (!line.isEmpty())
                fail(HttpFailure::Kind::Other, QStringLiteral("Malformed chunked reply"));
            else
                m_part = Part::ChunkSize;
            break;
        }
        }
    }
    return m_state;
}

HttpResponseReader::State HttpResponseReader::end()
{
    if (m_state != State::Reading)
        return m_state;
    // Only a body without a stated length may end with the connection; in any other part the reply
    // was cut short.
    if (m_part == Part::BodyToClose)
        complete();
    else
        fail(HttpFailure::Kind::Connection, m_started ? QStringLiteral("Connection closed before the reply was complete")
                                                      : QStringLiteral("Connection closed without a reply"));
    return m_state;
}

// Collects a line across feeds: the part before the newline joins what m_line already holds. If
// one feed ends in "OK\r" and the next begins with "\n", the second adds nothing and completes the
// line "OK".
bool HttpResponseReader::takeLine(QByteArrayView &bytes, QByteArray &line, qint64 bound)
{
    const qsizetype newline = bytes.indexOf('\n');
    const qsizetype take = newline < 0 ? bytes.size() : newline;
    // Checked before the append, so m_line never grows beyond the bound, even when no newline ever
    // comes.
    if (m_line.size() + take > bound)
        return m_part == Part::ChunkSize || m_part == Part::ChunkEnd
            ? fail(HttpFailure::Kind::Other, QStringLiteral("Malformed chunked reply"))
            : tooLarge("Reply headers", m_maxHeadBytes);
    m_line.append(bytes.first(take));
    if (newline < 0) {
        bytes = {};
        return false;
    }
    bytes = bytes.sliced(newline + 1);
    // Done on the joined line, since the CR may have come in an earlier feed. A line that ends in
    // a bare LF is accepted too.
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    line = std::exchange(m_line, QByteArray());
    return true;
}

bool HttpResponseReader::statusLine(const QByteArray &line)
{
    // "HTTP/1.1 200 OK": the version, a three-digit status, an optional reason.
    const QList<QByteArray> parts = line.split(' ');
    // The digit check comes before toInt(), which would also take a sign, as in "+20".
    if (parts.size() < 2 || !parts.at(0).startsWith("HTTP/1.") || parts.at(1).size() != 3 || !isDigits(parts.at(1)))
        return fail(HttpFailure::Kind::Other, QStringLiteral("Malformed reply status line"));
    // Drops the headers of an interim reply, and the line count starts again for this head.
    m_response = {};
    m_response.status = parts.at(1).toInt();
    m_headerLines = 0;
    m_part = Part::Header;
    return true;
}

bool HttpResponseReader::headerLine(const QByteArray &line)
{
    if (line.isEmpty())
        return headEnded();
    if (!countHeaderLine())
        return false;
    // A folded line with no header before it falls through to the colon check.
    if ((line.startsWith(' ') || line.startsWith('\t')) && !m_response.headers.isEmpty()) {
        // An obsolete folded line continues the header before it.
        m_response.headers.last().second += ' ' + line.trimmed();
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    // Refuses both a line without a colon (-1) and one with an empty name (0).
    if (colon <= 0)
        return fail(HttpFailure::Kind::Other, QStringLiteral("Malformed reply header"));
    m_response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return true;
}

// Decides from the status and headers how the body is delimited. The order matters: replies that
// cannot have a body come first, then chunked coding, which overrides a Content-Length, then the
// length, and last the close of the connection.
bool HttpResponseReader::headEnded()
{
    const int status = m_response.status;
    if (status >= 100 && status < 200) {
        // An interim answer ("100 Continue"): the real one follows.
        m_part = Part::StatusLine;
        return true;
    }
    if (m_bodyless || status == 204 || status == 304) {
        complete();
        return true;
    }
    if (m_response.header("Transfer-Encoding").toLower().contains("chunked")) {
        m_part = Part::ChunkSize;
        return true;
    }
    const QByteArray length = m_response.header("Content-Length");
    if (length.isNull()) {
        m_part = Part::BodyToClose;
        return true;
    }
    // Refuses signs, which toLongLong() would accept: a negative length would otherwise pass the
    // bound below.
    if (!isDigits(length))
        return fail(HttpFailure::Kind::Other, QStringLiteral("Malformed reply length"));
    bool ok = false;
    m_remaining = length.toLongLong(&ok);
    // An oversized reply is refused on its stated length, before any body byte is read. A number
    // too big for 64 bits clears ok and counts as too large as well.
    if (!ok || m_remaining > m_maxBodyBytes)
        return tooLarge("Reply", m_maxBodyBytes);
    m_part = Part::Body;
    // Must complete here: the loop does nothing without further bytes, so an empty body would
    // otherwise wait for the close and then fail as incomplete.
    if (m_remaining == 0)
        complete();
    return true;
}

bool HttpResponseReader::chunkSize(const QByteArray &line)
{
    const qsizetype extensions = line.indexOf(';');
    // "1a;x=1" leaves "1a", a chunk of 26 bytes.
    const QByteArray digits = (extensions < 0 ? line : line.first(extensions)).trimmed();
    bool ok = false;
    // Fifteen hex digits stay below 2^60, so the value fits in 64 bits. Longer numbers are
    // refused, even if they only have leading zeros.
    const qint64 size = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
    if (!ok || size < 0)
        return fail(HttpFailure::Kind::Other, QStringLiteral("Malformed chunked reply"));
    // Compares with the room left: with a bound of 1000 and 900 bytes decoded, a chunk of 101 is
    // refused before its data arrives.
    if (size > m_maxBodyBytes - m_response.body.size())
        return tooLarge("Reply", m_maxBodyBytes);
    m_remaining = size;
    // A chunk of size 0 is the last one; the trailer after it gets its own allowance of lines.
    m_part = size == 0 ? Part::Trailer : Part::ChunkData;
    if (size == 0)
        m_headerLines = 0;
    return true;
}

bool HttpResponseReader::appendBody(QByteArrayView bytes)
{
    if (m_response.body.size() + bytes.size() > m_maxBodyBytes)
        return tooLarge("Reply", m_maxBodyBytes);
    m_response.body.append(bytes);
    return true;
}

void HttpResponseReader::complete()
{
    m_state = State::Complete;
}

// Returns false so that callers can fail and return in one statement. The partial response is
// dropped, so none of it can be taken afterwards.
bool HttpResponseReader::fail(HttpFailure::Kind kind, const QString &text)
{
    m_state = State::Failed;
    m_failureKind = kind;
    m_error = text;
    m_response = {};
    m_line.clear();
    return false;
}

bool HttpResponseReader::countHeaderLine()
{
    // The 100th line still passes; the 101st fails the reply.
    if (++m_headerLines <= maxHeaderLines)
        return true;
    return fail(HttpFailure::Kind::ReplyTooLarge, QStringLiteral("Reply headers more than %1 lines").arg(maxHeaderLines));
}

bool HttpResponseReader::tooLarge(const char *what, qint64 bound)
{
    return fail(HttpFailure::Kind::ReplyTooLarge, QStringLiteral("%1 larger than %2 bytes").arg(QLatin1String(what)).arg(bound));
}
