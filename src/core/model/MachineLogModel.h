#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// The fields of a machine record, in declaration order: kind and name. The name is also
// the record's JSON key and its column in tb_machine_log. This one list declares the
// members and builds the field table that JSON, printing and SQL are driven from.
#define DORVIK_MACHINE_LOG_FIELDS(X) \
    X(Integer, id) \
    X(Text, placeId) \
    X(Text, ip) \
    X(Text, status) \
    X(Text, when) \
    X(Text, code) \
    X(Text, ver) \
    X(Text, dna) \
    X(Text, memfree) \
    X(Text, netfail) \
    X(Text, systemstatu) \
    X(Text, elapsed) \
    X(Text, bootby) \
    X(Text, lw) \
    X(Text, mh) \
    X(Text, dhw) \
    X(Text, hw) \
    X(Text, dh) \
    X(Text, temp) \
    X(Text, tmax) \
    X(Text, tavg) \
    X(Text, fan1) \
    X(Text, fan2) \
    X(Text, fan3) \
    X(Text, fan4) \
    X(Text, fanr) \
    X(Text, vo) \
    X(Text, ps) \
    X(Text, pll0) \
    X(Text, pll1) \
    X(Text, pll2) \
    X(Text, ghsspd) \
    X(Text, dhspd) \
    X(Text, ghsmm) \
    X(Text, ghsavg) \
    X(Text, wu) \
    X(Text, freq) \
    X(Text, led) \
    X(Text, mghs) \
    X(Text, mtmax) \
    X(Text, mtavg) \
    X(Text, ta) \
    X(Text, core) \
    X(Text, ping) \
    X(Text, pows) \
    X(Text, eeprom) \
    X(Text, hashs) \
    X(Text, pools) \
    X(Text, softoff) \
    X(Text, echu) \
    X(Text, ecmm) \
    X(Text, sf0) \
    X(Text, sf1) \
    X(Text, sf2) \
    X(Text, pvtT0) \
    X(Text, pvtT1) \
    X(Text, pvtT2) \
    X(Text, pvtV0) \
    X(Text, pvtV1) \
    X(Text, pvtV2) \
    X(Text, mw) \
    X(Text, mw0) \
    X(Text, mw1) \
    X(Text, mw2) \
    X(Text, crc) \
    X(Text, facopts0) \
    X(Text, facopts1) \
    X(Text, facopts2) \
    X(Text, ataopts0) \
    X(Text, ataopts1) \
    X(Text, ataopts2) \
    X(Text, adj) \
    X(Text, cop) \
    X(Text, mpo) \
    X(Text, mvl) \
    X(Text, atabd0) \
    X(Text, atabd1) \
    X(Text, atabd2) \
    X(Text, workmode) \
    X(Text, cpu) \
    X(Text, worklevel) \
    X(Text, machineType) \
    X(Integer, updateAt) \
    X(Text, type) \
    X(Text, fanstatus) \
    X(Text, cgminer) \
    X(Text, api) \
    X(Text, stm8) \
    X(Text, prod) \
    X(Text, hwtype) \
    X(Text, swtype) \
    X(Text, version) \
    X(Text, loader) \
    X(Text, mac) \
    X(Text, upapi) \
    X(Text, pool1Url) \
    X(Text, pool2Url) \
    X(Text, pool3Url) \
    X(Text, pool1Accepted) \
    X(Text, pool2Accepted) \
    X(Text, pool3Accepted) \
    X(Text, pool1Rejected) \
    X(Text, pool2Rejected) \
    X(Text, pool3Rejected) \
    X(Text, pool1Stale) \
    X(Text, pool2Stale) \
    X(Text, pool3Stale) \
    X(Text, pool1LastShareTime) \
    X(Text, pool2LastShareTime) \
    X(Text, pool3LastShareTime) \
    X(Text, worker) \
    X(Integer, pool1StratumActive) \
    X(Integer, pool2StratumActive) \
    X(Integer, pool3StratumActive) \
    X(Text, ipProtocol) \
    X(Text, mask) \
    X(Text, gateway) \
    X(Text, execType)

// One miner's state at its last scan. Every field may be empty (std::nullopt).
class MachineLogModel
{
public:
    using Text = std::optional<QString>;
    using Integer = std::optional<qint64>;

    // One entry of the field table.
    struct Field
    {
        enum class Kind {
            Text,
            Integer,
        };

        QString name; // field name, JSON key and column name
        Kind kind;
        Text MachineLogModel::*text = nullptr;       // set for Kind::Text
        Integer MachineLogModel::*integer = nullptr; // set for Kind::Integer
    };

    // The longest text a field keeps from a miner (UTF-16 units, 128 KiB in memory). Real
    // values are at most a few hundred characters; a miner that reports megabytes in one
    // item would otherwise carry them into every page of records and every grid row.
    static constexpr qsizetype maxTextChars = 64 * 1024;

#define DORVIK_DECLARE_MACHINE_LOG_FIELD(kind, name) kind name;
    DORVIK_MACHINE_LOG_FIELDS(DORVIK_DECLARE_MACHINE_LOG_FIELD)
#undef DORVIK_DECLARE_MACHINE_LOG_FIELD

    // The 118 fields in declaration order.
    static const QList<Field> &fields();
    // The field of that name, or null.
    static const Field *field(QStringView name);
    // The keys of the JSON form in their order (worklevel and machineType after
    // fanstatus, worker after pool3StratumActive).
    static const QList<const Field *> &jsonOrder();
    // The fields of the printed form, in their order.
    static const QList<const Field *> &printOrder();

    // The field's value: a QString or a qlonglong, or a null QVariant when empty.
    QVariant value(const Field &field) const;
    // Sets the field from a value read back from the database: null empties it, a text
    // field takes any value's text, an integer field only a whole number. False (and the
    // field unchanged) for anything else.
    bool setValue(const Field &field, const QVariant &value);

    // Cuts every text field longer than maxTextChars, with a marker of its full length.
    // Every record parsed from miner replies goes through it before it is stored.
    void cutLongTexts();

    // A record from a JSON object: each field from its key, a missing key or null leaves it
    // empty, a value of the wrong kind fails the whole record (the failure is logged).
    static Result<MachineLogModel> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line.
    static Result<MachineLogModel> decode(const nlohmann::ordered_json &json);
    // All 118 keys in JSON order; empty fields as null.
    nlohmann::ordered_json toJson() const;
    // "MachineLogModel{id: 12, placeId: null, ...}" for log lines.
    QString toString() const;

    bool operator==(const MachineLogModel &other) const = default;
};
