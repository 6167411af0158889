/*
 * Moves values between JSON and optional fields, turning a mismatch into an error text rather than
 * an exception. A read asks member() for the value, checks its kind and only then assigns. Once
 * m_error is set member() returns null, which is what makes the first failure stick and later
 * reads idle. The static helpers write fields back as JSON, log failures, and print or parse whole
 * texts.
 */
#include "core/model/JsonMembers.h"

#include <limits>

#include "core/log/Logger.h"

using nlohmann::ordered_json;

// Keeps a reference to `object`, not a copy, so the JSON value has to outlive this reader.
JsonMembers::JsonMembers(const ordered_json &object, const char *recordName)
    : m_object(object)
    , m_record(QString::fromLatin1(recordName))
{
    if (!object.is_object())
        m_error = m_record + QStringLiteral(": expected a JSON object, got ")
            + QString::fromLatin1(object.type_name());
}

// The pointer leads into the caller's JSON value and holds only while that value exists unchanged.
const ordered_json *JsonMembers::member(const char *key)
{
    if (!ok())
        return nullptr;
    const auto found = m_object.find(key);
    if (found == m_object.end() || found->is_null())
        return nullptr;
    return &*found;
}

// Messages nest when a record sits inside another: "AppSettingModel.fieldList: CustomField.order:
// expected a whole number, got string".
void JsonMembers::fail(const char *key, const QString &message)
{
    if (ok())
        m_error = m_record + QLatin1Char('.') + QString::fromLatin1(key) + QStringLiteral(": ")
            + message;
}

void JsonMembers::wrongKind(const char *key, const char *expected, const ordered_json &value)
{
    fail(key, QStringLiteral("expected %1, got %2")
                  .arg(QString::fromLatin1(expected), QString::fromLatin1(value.type_name())));
}

void JsonMembers::read(const char *key, std::optional<QString> &field)
{
    const ordered_json *value = member(key);
    if (!value)
        return;
    if (!value->is_string())
        return wrongKind(key, "a text", *value);
    field = QString::fromStdString(value->get_ref<const std::string &>());
}

void JsonMembers::read(const char *key, std::optional<qint64> &field)
{
    const ordered_json *value = member(key);
    if (!value)
        return;
    // Must come before the is_number_integer test, which is also true for unsigned numbers:
    // 9223372036854775808 is one above the qint64 maximum and would turn negative if read
    // directly.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            return fail(key, QStringLiteral("whole number out of range"));
        field = qint64(number);
        return;
    }
    // 1.0 is held as a floating-point number and is refused here.
    if (!value->is_number_integer())
        return wrongKind(key, "a whole number", *value);
    field = value->get<qint64>();
}

void JsonMembers::read(const char *key, std::optional<bool> &field)
{
    const ordered_json *value = member(key);
    if (!value)
        return;
    if (!value->is_boolean())
        return wrongKind(key, "a flag", *value);
    field = value->get<bool>();
}

void JsonMembers::read(const char *key, std::optional<double> &field)
{
    const ordered_json *value = member(key);
    if (!value)
        return;
    if (!value->is_number())
        return wrongKind(key, "a number", *value);
    field = value->get<double>();
}

void JsonMembers::read(const char *key, std::optional<QStringList> &field)
{
    const ordered_json *value = member(key);
    if (!value)
        return;
    if (!value->is_array())
        return wrongKind(key, "an array of texts", *value);
    // Filled apart from `field`, which stays unchanged if a later entry fails.
    QStringList list;
    list.reserve(qsizetype(value->size()));
    for (const ordered_json &entry : *value) {
        // A null entry fails the list too, unlike a null member, which only leaves the field
        // absent.
        if (!entry.is_string())
            return wrongKind(key, "an array of texts", entry);
        list.append(QString::fromStdString(entry.get_ref<const std::string &>()));
    }
    field = std::move(list);
}

ordered_json JsonMembers::value(const std::optional<QString> &field)
{
    return field ? ordered_json(field->toStdString()) : ordered_json();
}

ordered_json JsonMembers::value(const std::optional<qint64> &field)
{
    return field ? ordered_json(std::int64_t(*field)) : ordered_json();
}

ordered_json JsonMembers::value(const std::optional<bool> &field)
{
    return field ? ordered_json(*field) : ordered_json();
}

ordered_json JsonMembers::value(const std::optional<double> &field)
{
    return field ? ordered_json(*field) : ordered_json();
}

ordered_json JsonMembers::value(const std::optional<QStringList> &field)
{
    // Absent gives null and an empty list gives [], so the two stay distinct when read back.
    if (!field)
        return ordered_json();
    ordered_json array = ordered_json::array();
    for (const QString &item : *field)
        array.push_back(item.toStdString());
    return array;
}

void JsonMembers::logFailure(const char *operation, const QString &error)
{
    logger.i(QLatin1Char('[') + QString::fromLatin1(operation) + QStringLiteral("] ")
             + QStringLiteral(u"解析JSON出现异常 - ") + error);
}

QString JsonMembers::dump(const ordered_json &json)
{
    // -1 turns indentation off, false leaves non-ASCII characters unescaped, and `replace`
    // substitutes U+FFFD for invalid UTF-8 where the default handler would throw.
    return QString::fromStdString(json.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

ordered_json JsonMembers::parse(const QString &text)
{
    // The final false turns exceptions off. A discarded value is not an object, so a JsonMembers
    // built on it fails at once.
    return ordered_json::parse(text.toStdString(), nullptr, false);
}
