#pragma once

#include "core/cache/Preferences.h"
#include "core/model/MachineLogModel.h"

#include <QString>
#include <QVariant>

#include <optional>

// How the fleet grid's cells are filled, shown and compared: the values a row is built
// with, their display texts, the alarm colour and tooltips of the address cell, and the
// comparison that sorting uses.
class FleetCellFormat
{
public:
    FleetCellFormat() = delete;

    // The built value of a cell whose value is not a stored field as it stands: the
    // temperature, pool, protocol and work-mode columns. Empty for any other key.
    static std::optional<QVariant> derivedValue(const MachineLogModel &record, const QString &key,
                                                Preferences::TempUnit tempUnit);

    // A stored temperature text in the unit of the preference: unchanged for °C, each
    // blank-separated value converted for °F.
    static QString _parseTemp(const std::optional<QString> &stored, Preferences::TempUnit tempUnit);
    // The address of the first active pool of 1, 2, 3; empty when none is active.
    static QString activePool(const MachineLogModel &record);
    // "D" Yes, "S" No, anything else empty.
    static QString _parseIpProtocol(const std::optional<QString> &protocol);
    static QString _parseWorkMode(const std::optional<QString> &workmode, const std::optional<QString> &cpu,
                                  const std::optional<QString> &worklevel);
    // A run time in seconds: MM:SS, HH:MM:SS, or days, hours and minutes translated; empty
    // (and logged) when the text is not a whole number.
    static QString _formatDuration(const QString &text);

    // What a cell shows: the address without its alarm suffix, the scan time in local time,
    // the run time as a duration, the machine type translated; "null" for an absent value.
    static QString displayText(const QString &key, const QVariant &value);
    // The tooltip of a cell: the alarm of an address, two test lines for the scan time.
    static QString toolTip(const QString &key, const QVariant &value);
    // Whether an address cell carries an alarm (the view shows it on the alarm colour).
    static bool hasAlarm(const QString &key, const QVariant &value);

    // -1, 0 or 1: two dotted addresses compared as 32-bit numbers.
    static int compareIpAddresses(const QString &a, const QString &b);
    // -1, 0 or 1: two cells of the column `key`, as sorting orders them (ascending).
    static int compareCells(const QString &key, const QVariant &a, const QVariant &b);
};
