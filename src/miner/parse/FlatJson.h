#pragma once

#include <QLatin1StringView>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <vector>

// A quick read of the plain JSON replies miners send, straight from the reply's UTF-16 text
// into one flat table of its values. Plain means: nothing but ASCII, no escape in a text,
// no number longer than 40 characters or with more than two exponent digits, at most
// 1 MiB of text. Any other text, valid JSON or not, is declined and belongs to the general
// reader (JsonText::decode), so the two always agree: a declined text costs one more read.
//
// The values stand in the order of the text: a list or object is followed by its entries,
// an object's entries alternate key and value.
class FlatJson
{
public:
    enum class Kind : quint8 {
        Null,
        False,
        True,
        Number,
        String,
        List,
        Object,
    };

    struct Value
    {
        Kind kind;
        // A number without fraction or exponent.
        bool whole;
        // Entries of a list, members of an object.
        qint32 size;
        // This value and everything inside it.
        qint32 span;
        qint32 length;
        // The characters of a number, or of a text between its quotes.
        const QChar *text;
    };

    // True when `text` is JSON of the plain kind; its values then stand here until the next
    // read. The text must outlive them.
    bool read(QStringView text);

    const Value *root() const { return m_values.data(); }

    // The member `key` of an object; the last of equal keys, as the general reader keeps it.
    // Null for any other value or when absent.
    static const Value *member(const Value *object, QLatin1StringView key);
    // The first entry of a list (or key of an object), and the value after `value` at its level.
    static const Value *first(const Value *container) { return container + 1; }
    static const Value *next(const Value *value) { return value + value->span; }

    // The value as the general reader gives it, same kind and number type: a text, a signed
    // or unsigned whole number, a double, a flag or null. A list or object comes back empty,
    // with its kind.
    static nlohmann::json scalar(const Value &value);

private:
    bool readKey(const char16_t *&at, const char16_t *end);
    bool readText(const char16_t *&at, const char16_t *end);
    bool readNumber(const char16_t *&at, const char16_t *end);
    bool readWord(const char16_t *&at, const char16_t *end);

    std::vector<Value> m_values;
    std::vector<qint32> m_open;
};
