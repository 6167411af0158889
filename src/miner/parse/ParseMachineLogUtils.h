#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

#include "core/model/MachineLogModel.h"
#include "core/util/Result.h"

// Reads the maker's statistics reply ("estats") into a machine record, and computes the
// temperature and fan fields of Antminer records. Each thread builds its own item table
// at first use and keeps it for its life.
class ParseMachineLogUtils
{
public:
    ParseMachineLogUtils() = delete;

    // The record of one statistics reply: the 78 statistics fields (the empty text where an
    // item is missing or empty, or where Temp, TMax or TAvg holds no reading), updateAt,
    // type and fanstatus. Fails when GHSspd or GHSavg is not a decimal number; the record
    // is then dropped by the caller.
    static Result<MachineLogModel> parse(const QString &text);

    // The "IP" item of the network reply; captured(0) is its value.
    static const QRegularExpression &ipRegex();
    // The "LED" item of an LED query's reply; captured(0) is its value.
    static const QRegularExpression &ledRegex();
    // The value of the reply's first LED item, or the empty text when it has none.
    static QString parseLedStatus(const QString &text);

    // A sensor that is not there reports -273 °C (or less): that is no reading.
    static constexpr int absentSensorCelsius = -273;
    static bool isReading(double celsius) { return celsius > absentSensorCelsius; }
    // A single-value temperature field as it is stored: the empty text for no reading (a
    // sensor that is not there, or a value the reply did not carry, whose text form is
    // "null"), any other text unchanged.
    static QString temperatureField(const QString &text);

    // Antminer fields; each gives the empty text for an empty list, and logs a failure and
    // gives the empty text where it cannot compute.
    static QString calculateTempMaxAntminer(const QList<qint64> &temperatures);
    static QString calculateTempAvgAntminer(const QList<qint64> &temperatures);
    static QString parseMaxTempAntminer(const QList<QList<qint64>> &chains);
    static QString calculateFanRAntminer(const QList<qint64> &fans);
    static QString parseFanStatusAntminer(const QList<qint64> &fans);

private:
    static QString _parseTypeFromVer(const QString &ver);
    static QString _parseFanStatus(const QString &fan1, const QString &fan2, const QString &fan3,
                                   const QString &fan4);
};
