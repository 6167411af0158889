#pragma once

#include <optional>

#include <QString>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// One address to ask, and the unit of work of every background worker. The JSON form has
// the first eight fields ("id" to "gateway", empty ones as null); the row of tb_ip_parse
// holds the first five. The last four fields live in memory only.
struct ScanIpModel
{
    std::optional<qint64> id;
    std::optional<QString> placeId;
    std::optional<QString> ipSegment;
    std::optional<QString> ip;
    std::optional<qint64> port; // 4028
    std::optional<QString> targetIp; // the new address of an IP change
    std::optional<QString> mask;
    std::optional<QString> gateway;

    std::optional<QString> cpuType; // tested for "V410"
    std::optional<QString> machineType; // the stored label; tested for "蚂蚁矿机"
    std::optional<QString> dna;
    std::optional<QString> type;

    // The eight JSON keys into their fields; a missing key leaves the field empty, a value
    // of the wrong kind fails the record (the failure is logged).
    static Result<ScanIpModel> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line.
    static Result<ScanIpModel> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    // "ScanIpModel{id: ..., gateway: ...}"; the in-memory fields are not printed.
    QString toString() const;

    bool operator==(const ScanIpModel &other) const = default;
};
