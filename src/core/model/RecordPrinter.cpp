/*
 * Builds the one-line text of a record. The constructor opens the string with the class name and a
 * brace, field appends one pair at a time to that same string, and text() hands out a closed copy.
 * The print overloads turn single values into text before field sees them, and the JSON one calls
 * itself for nested arrays and objects. Texts are neither quoted nor escaped, so the result is for
 * reading, not for parsing back.
 */
#include "core/model/RecordPrinter.h"

#include <cmath>

#include "core/util/DecimalText.h"

RecordPrinter::RecordPrinter(const QString &className)
    : m_text(className + QLatin1Char('{'))
{
}

namespace {

// Appended piece by piece: a log line can print thousands of records.
template<typename Name>
void appendField(QString &text, bool &first, Name name, const QString &printedValue)
{
    // The caller passes m_first by reference, so the separator goes before every pair but the
    // first: id 5 and port 80 give "id: 5, port: 80".
    if (!first)
        text += QLatin1String(", ");
    first = false;
    text += name;
    text += QLatin1String(": ");
    text += printedValue;
}

} // namespace

RecordPrinter &RecordPrinter::field(const char *name, const QString &printedValue)
{
    appendField(m_text, m_first, QLatin1String(name), printedValue);
    return *this;
}

RecordPrinter &RecordPrinter::field(const QString &name, const QString &printedValue)
{
    appendField(m_text, m_first, name, printedValue);
    return *this;
}

// The brace goes on the returned copy only, so m_text stays open and more fields can follow a
// call.
QString RecordPrinter::text() const
{
    return m_text + QLatin1Char('}');
}

QString RecordPrinter::nullText()
{
    return QStringLiteral("null");
}

QString RecordPrinter::print(const QString &value)
{
    return value;
}

QString RecordPrinter::print(qint64 value)
{
    return QString::number(value);
}

QString RecordPrinter::print(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString RecordPrinter::print(double value)
{
    // NaN and the infinities are answered here, so withFraction gets finite numbers only.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return DecimalText::withFraction(value);
}

QString RecordPrinter::print(const QStringList &value)
{
    return QLatin1Char('[') + value.join(QLatin1String(", ")) + QLatin1Char(']');
}

QString RecordPrinter::print(const nlohmann::ordered_json &value)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case nlohmann::ordered_json::value_t::boolean:
        return print(value.get<bool>());
    case nlohmann::ordered_json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    // Unsigned numbers need their own case: one above the qint64 maximum would turn negative if
    // read as qint64.
    case nlohmann::ordered_json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case nlohmann::ordered_json::value_t::number_float:
        return print(value.get<double>());
    case nlohmann::ordered_json::value_t::array: {
        QStringList items;
        for (const nlohmann::ordered_json &item : value)
            items.append(print(item));
        return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case nlohmann::ordered_json::value_t::object: {
        QStringList items;
        // An iterator is used because the key is needed too; ordered_json yields members in
        // insertion order.
        for (auto member = value.begin(); member != value.end(); ++member)
            items.append(QString::fromStdString(member.key()) + QLatin1String(": ")
                         + print(member.value()));
        return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    // JSON null ends here, and so does binary data.
    default:
        return nullText();
    }
}
