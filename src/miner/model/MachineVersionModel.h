#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

#include "core/util/Result.h"

// The first entry of a maker's miner's version reply.
class MachineVersionModel
{
public:
    std::optional<QString> cgMiner;
    std::optional<QString> api;
    std::optional<QString> stm8;
    std::optional<QString> prod;
    std::optional<QString> model;
    std::optional<QString> hwtype;
    std::optional<QString> swtype;
    std::optional<QString> version;
    std::optional<QString> loader;
    std::optional<QString> dna;
    std::optional<QString> mac;
    std::optional<QString> upapi;

    // Each member is taken as text; an absent member leaves its field empty, any other kind
    // of value fails the reading.
    static Result<MachineVersionModel> fromJson(const nlohmann::json &object);
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const MachineVersionModel &) const = default;
};
