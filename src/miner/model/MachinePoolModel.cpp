/*
 * Carries a pool entry from JSON into the model and out again as JSON or printable text, all
 * driven by one table that ties a JSON key and a printed name to a member pointer. fromJson,
 * toJson and toString walk that table in the same order, so a member without a row is neither
 * read, written nor printed. The pointer is for either a text or a flag, and that alternative
 * picks the conversion. Reading stops at the first value that fails, and the error begins with its
 * JSON key.
 */
#include "miner/model/MachinePoolModel.h"

#include <array>
#include <variant>

#include "miner/parse/JsonText.h"

namespace {

using TextField = std::optional<QString> MachinePoolModel::*;
using FlagField = std::optional<bool> MachinePoolModel::*;

struct Field
{
    const char *key;
    const char *name;
    // Pointers to members of different types have different types themselves, so the variant lets
    // both kinds sit in one table and tells the loops which kind they hold.
    std::variant<TextField, FlagField> member;
};

using M = MachinePoolModel;

// Row order is the key order of toJson and the name order of toString. The size must grow with a
// new row: too many rows do not compile, but a size that is too large compiles and leaves rows
// with null key pointers for the loops to trip over.
const std::array<Field, 36> fields{{
    {"POOL", "pool", &M::pool},
    {"URL", "url", &M::url},
    {"Status", "status", &M::status},
    {"Priority", "priority", &M::priority},
    {"Quota", "quota", &M::quota},
    {"Long Poll", "longPoll", &M::longPoll},
    {"Getworks", "getworks", &M::getworks},
    {"Accepted", "accepted", &M::accepted},
    {"Rejected", "rejected", &M::rejected},
    {"Works", "works", &M::works},
    {"Discarded", "discarded", &M::discarded},
    {"Stale", "stale", &M::stale},
    {"Get Failures", "getFailures", &M::getFailures},
    {"Remote Failures", "remoteFailures", &M::remoteFailures},
    {"User", "user", &M::user},
    {"Last Share Time", "lastShareTime", &M::lastShareTime},
    {"Diff1 Shares", "diff1Shares", &M::diff1Shares},
    {"Proxy Type", "proxyType", &M::proxyType},
    {"Proxy", "proxy", &M::proxy},
    {"Difficulty Accepted", "difficultyAccepted", &M::difficultyAccepted},
    {"Difficulty Rejected", "difficultyRejected", &M::difficultyRejected},
    {"Difficulty Stale", "difficultyStale", &M::difficultyStale},
    {"Last Share Difficulty", "lastShareDifficulty", &M::lastShareDifficulty},
    {"Work Difficulty", "workDifficulty", &M::workDifficulty},
    {"Has Stratum", "hasStratum", &M::hasStratum},
    {"Stratum Active", "stratumActive", &M::stratumActive},
    {"Stratum URL", "stratumUrl", &M::stratumUrl},
    {"Stratum Difficulty", "stratumDifficulty", &M::stratumDifficulty},
    {"Has Vmask", "hasVmask", &M::hasVmask},
    {"Has GBT", "hasGbt", &M::hasGbt},
    {"Best Share", "bestShare", &M::bestShare},
    {"Pool Rejected%", "poolRejected", &M::poolRejected},
    {"Pool Stale%", "poolStale", &M::poolStale},
    {"Bad Work", "badWork", &M::badWork},
    {"Current Block Height", "currentBlockHeight", &M::currentBlockHeight},
    {"Current Block Version", "currentBlockVersion", &M::currentBlockVersion},
}};

} // namespace

Result<MachinePoolModel> MachinePoolModel::fromJson(const nlohmann::json &object)
{
    if (!object.is_object())
        return Result<MachinePoolModel>::fail(QStringLiteral("pool entry is not an object"));
    MachinePoolModel model;
    for (const Field &field : fields) {
        const nlohmann::json *value = JsonText::member(object, field.key);
        if (const auto *text = std::get_if<TextField>(&field.member)) {
            // The lookup result is passed on unchecked, so a missing key reaches textForm too and
            // is not skipped as it is for a flag.
            auto form = JsonText::textForm(value);
            if (!form)
                return Result<MachinePoolModel>::fail(QString::fromLatin1(field.key) + QStringLiteral(": ") + form.error());
            // This reads as .* applied to *text: text points at the member pointer inside the
            // variant, so it is dereferenced first and then applied to the model.
            model.**text = std::move(form).value();
            continue;
        }
        const FlagField flag = std::get<FlagField>(field.member);
        // A missing key and a JSON null both leave the flag empty, which is how a null written by
        // toJson reads back.
        if (value == nullptr || value->is_null())
            continue;
        // Nothing is coerced: a 1 or a quoted "true" fails the whole entry, not just this flag.
        if (!value->is_boolean())
            return Result<MachinePoolModel>::fail(QString::fromLatin1(field.key)
                                                  + QStringLiteral(": expected a boolean, got ")
                                                  + JsonText::describe(*value));
        model.*flag = value->get<bool>();
    }
    return Result<MachinePoolModel>::ok(std::move(model));
}

nlohmann::ordered_json MachinePoolModel::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const Field &field : fields) {
        if (const auto *text = std::get_if<TextField>(&field.member)) {
            const auto &value = this->**text;
            // An empty member is written as null and not left out, so the output has the same keys
            // for any model.
            json[field.key] = value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json();
        } else {
            const auto &value = this->*std::get<FlagField>(field.member);
            json[field.key] = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
        }
    }
    return json;
}

QString MachinePoolModel::toString() const
{
    QString text = QStringLiteral("MachinePoolModel{");
    bool first = true;
    for (const Field &field : fields) {
        if (!first)
            text += QStringLiteral(", ");
        first = false;
        text += QString::fromLatin1(field.name) + QStringLiteral(": ");
        if (const auto *member = std::get_if<TextField>(&field.member)) {
            const auto &value = this->**member;
            // Text is printed without quotes, so an empty member and one that holds the word null
            // look alike here.
            text += value ? *value : QStringLiteral("null");
        } else {
            const auto &value = this->*std::get<FlagField>(field.member);
            text += value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
        }
    }
    return text + QLatin1Char('}');
}
