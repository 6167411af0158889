/*
 * Judges whether the bytes received so far form a whole command. judge() keeps nothing between
 * calls, so the caller passes the entire buffer each time more arrives. Exact matches come first,
 * then the shape is chosen by the opening characters; WaitForIdle means undecided, not refused.
 */
#include "CommandFramer.h"

#include <QSet>

namespace {

const QByteArray kUpgrade = QByteArrayLiteral("ascset|0,upgrade,");

// True as soon as the first object closes; what follows is not looked at. Braces inside strings do
// not count, so {"a":"}"} ends at its last brace, and a backslash keeps an escaped quote from
// ending the string.
bool balancedJson(const QByteArray &text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return true;
        }
    }
    return false;
}

// 17 characters of prefix, 64 of header; the payload length sits at header byte 28,
// little-endian, and every byte is two hex digits.
bool completePacket(const QByteArray &text)
{
    constexpr int headerEnd = 17 + 64;
    if (text.size() < headerEnd) {
        return false;
    }
    bool ok = false;
    // Header byte 28 is digits 56 and 57, byte 29 the next two. "2c01" reads as 44 + 1 * 256 = 300
    // payload bytes, so 81 + 600 = 681 characters are needed.
    const int low = text.mid(17 + 56, 2).toInt(&ok, 16);
    if (!ok) {
        return false;
    }
    const int high = text.mid(17 + 58, 2).toInt(&ok, 16);
    if (!ok) {
        return false;
    }
    return text.size() >= headerEnd + 2 * (low + high * 256);
}

} // namespace

CommandFramer::Verdict CommandFramer::judge(const QByteArray &received)
{
    static const QSet<QByteArray> known = {
        "estats",
        "ascset|0,ip",
        "ascset|0,ip,d",
        "ascset|0,led,0-0",
        "ascset|0,led,0-1",
        "ascset|0,led,0-5",
        "ascset|0,led,0-255",
        "ascset|0,reboot,1",
        "ascset|0,softoff",
        "ascset|0,softon,1",
        "ascset|0,workmode,0",
        "ascset|0,workmode,1",
        "ascset|0,workmode,2",
    };
    if (known.contains(received)) {
        return Verdict::Complete;
    }
    if (received.startsWith('{')) {
        return balancedJson(received) ? Verdict::Complete : Verdict::WaitForIdle;
    }
    if (received.startsWith(kUpgrade)) {
        return completePacket(received) ? Verdict::Complete : Verdict::WaitForIdle;
    }
    return Verdict::WaitForIdle;
}
