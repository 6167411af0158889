#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// Which optional columns the fleet table shows (stored under "customColumnKey"). Every flag
// defaults to true.
struct CustomColumnsModel
{
    bool columnDna = true;
    bool columnStatus = true;
    bool columnElapsed = true;
    bool columnTHSav = true;
    bool columnTemp = true;
    bool columnTMax = true;
    bool columnTAvg = true;
    bool columnFanR = true;
    bool columnFanStatus = true;
    bool columnType = true;
    bool columnMaxChipT = true;
    bool columnVer = true;
    bool columnScanTime = true;
    bool columnPS = true;
    bool columnWorkMode = true;
    bool columnBootBy = true;
    bool columnMask = true;
    bool columnGateway = true;
    bool columnPool = true;
    bool columnProtocol = true;

    struct Flag
    {
        QString name; // the field name and JSON key
        bool CustomColumnsModel::*member;
        QString columnKey; // the fleet-table column it governs; empty for columnStatus
    };
    // The twenty flags in declaration order.
    static const QList<Flag> &flags();

    // Each flag from the member of its name; a missing member or null gives true, a
    // non-boolean fails the document (the failure is logged).
    static Result<CustomColumnsModel> fromJson(const nlohmann::ordered_json &json);
    static Result<CustomColumnsModel> decode(const nlohmann::ordered_json &json);
    // All twenty members in declaration order.
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const CustomColumnsModel &other) const = default;
};
