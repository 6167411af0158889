/*
 * Turns a miner's JSON reply into a document tree and takes typed values out of it. decode builds
 * the tree; member returns a pointer into it, and that pointer can go straight to textForm, asText
 * or asNumber, so an absent entry travels as nullptr until one of them decides whether it means a
 * value, nothing or a failure. The readers report a value of the wrong type as a failed Result. A
 * pointer from member is usable only while the tree it points into lives unchanged.
 */
#include "miner/parse/JsonText.h"

#include <cmath>
#include <limits>

#include "core/util/DecimalText.h"

Result<nlohmann::json> JsonText::decode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The last argument turns parse exceptions off: bad input then gives a discarded value, which
    // has to be tested before anything else uses it.
    nlohmann::json value = nlohmann::json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (value.is_discarded())
        return Result<nlohmann::json>::fail(QStringLiteral("not a JSON text"));
    return Result<nlohmann::json>::ok(std::move(value));
}

Result<QString> JsonText::textForm(const nlohmann::json *value)
{
    if (value == nullptr || value->is_null())
        return Result<QString>::ok(QStringLiteral("null"));
    switch (value->type()) {
    case nlohmann::json::value_t::string:
        return Result<QString>::ok(toQString(value->get_ref<const std::string &>()));
    case nlohmann::json::value_t::number_integer:
        return Result<QString>::ok(QString::number(value->get<std::int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
        return Result<QString>::ok(QString::number(value->get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float: {
        const double number = value->get<double>();
        // A double can hold infinity or NaN, which have no decimal text.
        if (!std::isfinite(number))
            return Result<QString>::fail(QStringLiteral("number out of range"));
        return Result<QString>::ok(DecimalText::shortest(number));
    }
    case nlohmann::json::value_t::boolean:
        return Result<QString>::ok(value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false"));
    default:
        return Result<QString>::fail(QStringLiteral("expected a value, got ")
                                     + QString::fromLatin1(value->type_name()));
    }
}

Result<std::optional<QString>> JsonText::asText(const nlohmann::json *value)
{
    using R = Result<std::optional<QString>>;
    if (value == nullptr || value->is_null())
        return R::ok(std::nullopt);
    if (!value->is_string())
        return R::fail(QStringLiteral("expected a text, got ") + QString::fromLatin1(value->type_name()));
    return R::ok(toQString(value->get_ref<const std::string &>()));
}

Result<qint64> JsonText::asWhole(const nlohmann::json &value)
{
    // is_number_integer() holds for unsigned values too, which would wrap past the signed range.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return Result<qint64>::ok(value.get<std::int64_t>());
    // The JSON parser stores a whole number without a minus sign as unsigned, so a decoded 5 comes
    // through here and -5 through the branch above. 9223372036854775807 still fits;
    // 9223372036854775808 does not and falls through to the failure.
    if (value.is_number_unsigned()) {
        const std::uint64_t number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return Result<qint64>::ok(static_cast<qint64>(number));
    }
    return Result<qint64>::fail(QStringLiteral("expected a whole number, got ") + describe(value));
}

Result<double> JsonText::asNumber(const nlohmann::json *value)
{
    if (value == nullptr)
        return Result<double>::fail(QStringLiteral("number missing"));
    if (!value->is_number())
        return Result<double>::fail(QStringLiteral("expected a number, got ")
                                    + QString::fromLatin1(value->type_name()));
    const double number = value->get<double>();
    if (!std::isfinite(number))
        return Result<double>::fail(QStringLiteral("number out of range"));
    return Result<double>::ok(number);
}

const nlohmann::json *JsonText::member(const nlohmann::json &object, const char *key)
{
    // A list or scalar is answered like an object that lacks the key.
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

QString JsonText::describe(const nlohmann::json &value)
{
    if (value.is_structured())
        return QString::fromLatin1(value.type_name());
    return QString::fromStdString(value.dump());
}

QString JsonText::toQString(const std::string &utf8)
{
    // The length is passed along so that a text with a NUL inside, which JSON can carry as an
    // escape, is not cut short there.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
