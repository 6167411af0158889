/*
 * Keeps a set of column switches and drives reading, writing and printing from one table. flags()
 * ties each key to a member pointer, and decode, toJson and toString loop over it, so a new switch
 * needs its member in the struct and a row here but no change to those loops. The row order is
 * also the order of the JSON members and of the printed text.
 */
#include "core/model/CustomColumnsModel.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

const QList<CustomColumnsModel::Flag> &CustomColumnsModel::flags()
{
    // Built once, on the first call, and kept until the program ends, so references to its entries
    // stay valid. The third value cannot be derived from the name: columnTHSav goes with "ghsavg"
    // and columnScanTime with "updateAt".
    static const QList<Flag> table{
        {QStringLiteral("columnDna"), &CustomColumnsModel::columnDna, QStringLiteral("dna")},
        {QStringLiteral("columnStatus"), &CustomColumnsModel::columnStatus, QString()},
        {QStringLiteral("columnElapsed"), &CustomColumnsModel::columnElapsed, QStringLiteral("elapsed")},
        {QStringLiteral("columnTHSav"), &CustomColumnsModel::columnTHSav, QStringLiteral("ghsavg")},
        {QStringLiteral("columnTemp"), &CustomColumnsModel::columnTemp, QStringLiteral("temp")},
        {QStringLiteral("columnTMax"), &CustomColumnsModel::columnTMax, QStringLiteral("tmax")},
        {QStringLiteral("columnTAvg"), &CustomColumnsModel::columnTAvg, QStringLiteral("tavg")},
        {QStringLiteral("columnFanR"), &CustomColumnsModel::columnFanR, QStringLiteral("fanr")},
        {QStringLiteral("columnFanStatus"), &CustomColumnsModel::columnFanStatus, QStringLiteral("fanstatus")},
        {QStringLiteral("columnType"), &CustomColumnsModel::columnType, QStringLiteral("type")},
        {QStringLiteral("columnMaxChipT"), &CustomColumnsModel::columnMaxChipT, QStringLiteral("mtmax")},
        {QStringLiteral("columnVer"), &CustomColumnsModel::columnVer, QStringLiteral("ver")},
        {QStringLiteral("columnScanTime"), &CustomColumnsModel::columnScanTime, QStringLiteral("updateAt")},
        {QStringLiteral("columnPS"), &CustomColumnsModel::columnPS, QStringLiteral("ps")},
        {QStringLiteral("columnWorkMode"), &CustomColumnsModel::columnWorkMode, QStringLiteral("workmode")},
        {QStringLiteral("columnBootBy"), &CustomColumnsModel::columnBootBy, QStringLiteral("bootby")},
        {QStringLiteral("columnMask"), &CustomColumnsModel::columnMask, QStringLiteral("mask")},
        {QStringLiteral("columnGateway"), &CustomColumnsModel::columnGateway, QStringLiteral("gateway")},
        {QStringLiteral("columnPool"), &CustomColumnsModel::columnPool, QStringLiteral("pool")},
        {QStringLiteral("columnProtocol"), &CustomColumnsModel::columnProtocol, QStringLiteral("protocol")},
    };
    return table;
}

Result<CustomColumnsModel> CustomColumnsModel::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "CustomColumnsModel.fromJson");
}

Result<CustomColumnsModel> CustomColumnsModel::decode(const ordered_json &json)
{
    JsonMembers members(json, "CustomColumnsModel");
    CustomColumnsModel record;
    for (const Flag &flag : flags()) {
        // Fresh for each flag, since read() leaves it untouched when the member is missing and the
        // previous flag's value would otherwise carry over.
        std::optional<bool> shown;
        // The temporary std::string lives until the call returns, so the pointer from c_str()
        // holds for the whole read.
        members.read(flag.name.toStdString().c_str(), shown);
        // {"columnDna": false} gives false for columnDna and true for the other flags.
        record.*flag.member = shown.value_or(true);
    }
    return members.result(record);
}

ordered_json CustomColumnsModel::toJson() const
{
    ordered_json json = ordered_json::object();
    for (const Flag &flag : flags())
        json[flag.name.toStdString()] = this->*flag.member;
    return json;
}

QString CustomColumnsModel::toString() const
{
    RecordPrinter printer(QStringLiteral("CustomColumnsModel"));
    for (const Flag &flag : flags())
        printer.add(flag.name, this->*flag.member);
    return printer.text();
}
