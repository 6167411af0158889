/*
 * Reads plain JSON into one flat array of values, without copying any text. read() walks the
 * characters once: its outer loop takes one value, its inner loop handles the commas and closing
 * brackets behind it, and a stack of indexes remembers the open containers. A key is stored as a
 * string right before its value, and every container records how many values it covers, which is
 * what member() relies on. Stored texts point into the caller's characters, which must outlive the
 * values. A false result means only that this form does not fit, not that the text is invalid
 * JSON.
 */
#include "miner/parse/FlatJson.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Also keeps every count, index and length below within the 32-bit fields of a value.
constexpr qsizetype kMaxChars = 1024 * 1024;
// Within these a number's text always reads to a finite, normal double, so the conversion
// below is the exactly rounded one the general reader's strtod gives too.
constexpr qint32 kMaxNumberChars = 40;
// Leading zeros count as digits: 1e05 is taken, 1e005 and 1e100 are left to the general reader.
constexpr int kMaxExponentDigits = 2;

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

void skipBlanks(const char16_t *&at, const char16_t *end)
{
    while (at != end && (*at == u' ' || *at == u'\n' || *at == u'\r' || *at == u'\t'))
        ++at;
}

// Digits from `at`; false when there is none.
bool skipDigits(const char16_t *&at, const char16_t *end)
{
    const char16_t *start = at;
    while (at != end && isDigit(*at))
        ++at;
    return at != start;
}

// True only when the whole range was used and the number fits the type; a partly read text counts
// as failure.
template<typename Number>
bool convert(const char *begin, const char *end, Number &number)
{
    const auto [last, error] = std::from_chars(begin, end, number);
    return error == std::errc() && last == end;
}

} // namespace

bool FlatJson::read(QStringView text)
{
    // Starts afresh on each call, so pointers to values of an earlier read are no longer valid.
    m_values.clear();
    m_open.clear();
    if (text.size() > kMaxChars)
        return false;
    // Room for the values of most texts, about one per two characters.
    m_values.reserve(static_cast<std::size_t>(text.size() / 2 + 1));

    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    skipBlanks(at, end);
    for (;;) {
        // A value starts at `at`.
        if (at == end)
            return false;
        const char16_t c = *at;
        if (c == u'{' || c == u'[') {
            const bool object = c == u'{';
            // A container starts with size 0 and span 1, which counts itself; for an empty one
            // these are already the final values.
            m_values.push_back({object ? Kind::Object : Kind::List, false, 0, 1, 0, nullptr});
            ++at;
            skipBlanks(at, end);
            if (at != end && *at == (object ? u'}' : u']')) {
                ++at;
            } else {
                // An index, not a pointer, because adding further values may move the array.
                m_open.push_back(static_cast<qint32>(m_values.size() - 1));
                if (object && !readKey(at, end))
                    return false;
                // The next turn reads the first value inside the container. For a list closing
                // after a comma, as in [1,], that turn meets the bracket and fails.
                continue;
            }
        } else if (c == u'"') {
            if (!readText(at, end))
                return false;
        } else if (c == u'-' || isDigit(c)) {
            if (!readNumber(at, end))
                return false;
        } else if (!readWord(at, end)) {
            return false;
        }

        // A value has ended: close what it ends, up to where the next value starts.
        for (;;) {
            skipBlanks(at, end);
            // With no container open the top value is complete, and anything but blanks behind it
            // makes the read fail.
            if (m_open.empty())
                return at == end;
            // This reference holds only until the next value is added. readKey below adds one, so
            // the container must not be touched after that call.
            Value &container = m_values[static_cast<std::size_t>(m_open.back())];
            // Counts entries as their values end, so an object's size is its number of members;
            // keys are not counted.
            ++container.size;
            if (at == end)
                return false;
            const bool object = container.kind == Kind::Object;
            if (*at == u',') {
                ++at;
                skipBlanks(at, end);
                if (object && !readKey(at, end))
                    return false;
                break;
            }
            if (*at != (object ? u'}' : u']'))
                return false;
            ++at;
            // The container and everything in it, keys included. In {"a":1,"b":[2,3]} the list
            // sits at index 4 of 7 values and gets span 3, the object gets 7.
            container.span = static_cast<qint32>(m_values.size()) - m_open.back();
            // The inner loop goes round again, since the closed container is itself a value that
            // has just ended in its parent.
            m_open.pop_back();
        }
    }
}

// A member's key, its colon and the blanks up to its value.
bool FlatJson::readKey(const char16_t *&at, const char16_t *end)
{
    if (!readText(at, end))
        return false;
    skipBlanks(at, end);
    if (at == end || *at != u':')
        return false;
    ++at;
    skipBlanks(at, end);
    return true;
}

bool FlatJson::readText(const char16_t *&at, const char16_t *end)
{
    if (at == end || *at != u'"')
        return false;
    const char16_t *start = ++at;
    // Printable ASCII only: control characters are not JSON, escapes and the rest of Unicode
    // are the general reader's.
    while (at != end && *at != u'"') {
        if (*at < 0x20 || *at > 0x7e || *at == u'\\')
            return false;
        ++at;
    }
    if (at == end)
        return false;
    // The quotes are left out of the stored text, and nothing needs decoding because escapes were
    // refused above.
    m_values.push_back({Kind::String, false, 0, 1, static_cast<qint32>(at - start),
                        reinterpret_cast<const QChar *>(start)});
    ++at;
    return true;
}

bool FlatJson::readNumber(const char16_t *&at, const char16_t *end)
{
    const char16_t *start = at;
    if (*at == u'-')
        ++at;
    // Nothing may follow a leading zero but a fraction or an exponent: in 05 the 5 is left over,
    // and read() fails on it as neither a comma nor a bracket.
    if (at != end && *at == u'0')
        ++at;
    else if (at == end || *at < u'1' || *at > u'9' || !skipDigits(at, end))
        return false;
    // Stays true only without fraction and exponent, so 1.0 and 1e3 are later read as doubles.
    bool whole = true;
    if (at != end && *at == u'.') {
        whole = false;
        ++at;
        if (!skipDigits(at, end))
            return false;
    }
    if (at != end && (*at == u'e' || *at == u'E')) {
        whole = false;
        ++at;
        if (at != end && (*at == u'+' || *at == u'-'))
            ++at;
        const char16_t *digits = at;
        if (!skipDigits(at, end) || at - digits > kMaxExponentDigits)
            return false;
    }
    const qint32 length = static_cast<qint32>(at - start);
    // scalar() copies the characters into a buffer of exactly this size, so a longer number must
    // not be stored.
    if (length > kMaxNumberChars)
        return false;
    m_values.push_back({Kind::Number, whole, 0, 1, length, reinterpret_cast<const QChar *>(start)});
    return true;
}

bool FlatJson::readWord(const char16_t *&at, const char16_t *end)
{
    static constexpr std::pair<std::u16string_view, Kind> words[]{
        {u"true", Kind::True},
        {u"false", Kind::False},
        {u"null", Kind::Null},
    };
    const std::u16string_view rest(at, static_cast<std::size_t>(end - at));
    for (const auto &[word, kind] : words) {
        // Compares the beginning only; for a text such as truex the leftover x makes read() fail.
        if (rest.starts_with(word)) {
            m_values.push_back({kind, false, 0, 1, 0, nullptr});
            at += word.size();
            return true;
        }
    }
    return false;
}

const FlatJson::Value *FlatJson::member(const Value *object, QLatin1StringView key)
{
    if (object->kind != Kind::Object)
        return nullptr;
    // The search goes on after a match, so the last of several equal keys wins: {"a":1,"a":2}
    // gives 2.
    const Value *found = nullptr;
    const Value *entry = first(object);
    for (qint32 i = 0; i < object->size; ++i) {
        const Value *value = entry + 1;
        if (QStringView(entry->text, entry->length) == key)
            found = value;
        // Steps on from the value, not from the key, so nested contents are passed over and the
        // next key is reached.
        entry = next(value);
    }
    return found;
}

nlohmann::json FlatJson::scalar(const Value &value)
{
    switch (value.kind) {
    case Kind::Null:
        return nullptr;
    case Kind::False:
        return false;
    case Kind::True:
        return true;
    case Kind::String: {
        // readText lets only printable ASCII through, so narrowing each character to one byte
        // loses nothing and the result is valid UTF-8.
        std::string text(static_cast<std::size_t>(value.length), '\0');
        for (qint32 i = 0; i < value.length; ++i)
            text[static_cast<std::size_t>(i)] = static_cast<char>(value.text[i].unicode());
        return text;
    }
    case Kind::List:
        // Containers come out empty; their contents are reached only through the flat array.
        return nlohmann::json::array();
    case Kind::Object:
        return nlohmann::json::object();
    case Kind::Number:
        break;
    }
    char digits[kMaxNumberChars];
    for (qint32 i = 0; i < value.length; ++i)
        digits[i] = static_cast<char>(value.text[i].unicode());
    const char *last = digits + value.length;
    // As the general reader does: a whole number that does not fit its type becomes a double.
    if (value.whole) {
        // Negative whole numbers become signed, the others unsigned, so 18446744073709551615 still
        // stays whole and the next one up becomes a double.
        if (digits[0] == '-') {
            std::int64_t number = 0;
            if (convert(digits, last, number))
                return number;
        } else {
            std::uint64_t number = 0;
            if (convert(digits, last, number))
                return number;
        }
    }
    double number = 0;
    // The result needs no test: the limits on length and exponent keep every stored number within
    // a double's range.
    convert(digits, last, number);
    return number;
}
