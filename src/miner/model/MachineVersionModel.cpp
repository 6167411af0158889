/*
 * Reads a version entry into text members and writes it out again, with one key table serving both
 * directions. toString takes its member pointers from that table but its labels from a second
 * list, matched by position. Reading ends at the first member that fails, and the error begins
 * with that member's key.
 */
#include "miner/model/MachineVersionModel.h"

#include <array>
#include <utility>

#include "miner/parse/JsonText.h"

namespace {

using Field = std::optional<QString> MachineVersionModel::*;

// Row order sets the key order of toJson and has to agree with printedNames.
const std::array<std::pair<const char *, Field>, 12> &fields()
{
    static const std::array<std::pair<const char *, Field>, 12> table{{
        {"CGMiner", &MachineVersionModel::cgMiner},
        {"API", &MachineVersionModel::api},
        {"STM8", &MachineVersionModel::stm8},
        {"PROD", &MachineVersionModel::prod},
        {"MODEL", &MachineVersionModel::model},
        {"HWTYPE", &MachineVersionModel::hwtype},
        {"SWTYPE", &MachineVersionModel::swtype},
        {"VERSION", &MachineVersionModel::version},
        {"LOADER", &MachineVersionModel::loader},
        {"DNA", &MachineVersionModel::dna},
        {"MAC", &MachineVersionModel::mac},
        {"UPAPI", &MachineVersionModel::upapi},
    }};
    return table;
}

// Entry i labels row i of fields(): index 4, "model", goes with "MODEL". Reordering one list alone
// still compiles but prints values under the wrong names.
const std::array<const char *, 12> printedNames{
    "cgMiner", "api", "stm8", "prod", "model", "hwtype",
    "swtype", "version", "loader", "dna", "mac", "upapi",
};

} // namespace

Result<MachineVersionModel> MachineVersionModel::fromJson(const nlohmann::json &object)
{
    if (!object.is_object())
        return Result<MachineVersionModel>::fail(QStringLiteral("version entry is not an object"));
    MachineVersionModel model;
    for (const auto &[key, field] : fields()) {
        // A missing key is not caught here: the lookup result goes straight to asText, and only a
        // failure from there ends the reading.
        auto text = JsonText::asText(JsonText::member(object, key));
        if (!text)
            return Result<MachineVersionModel>::fail(QString::fromLatin1(key) + QStringLiteral(": ") + text.error());
        model.*field = std::move(text).value();
    }
    return Result<MachineVersionModel>::ok(std::move(model));
}

nlohmann::ordered_json MachineVersionModel::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto &[key, field] : fields()) {
        const auto &value = this->*field;
        // An empty field becomes null, so all twelve keys are present in any output.
        json[key] = value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json();
    }
    return json;
}

QString MachineVersionModel::toString() const
{
    QString text = QStringLiteral("MachineVersionModel{");
    for (std::size_t i = 0; i < fields().size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        const auto &value = this->*fields()[i].second;
        text += QString::fromLatin1(printedNames[i]) + QStringLiteral(": ")
                + (value ? *value : QStringLiteral("null"));
    }
    return text + QLatin1Char('}');
}
