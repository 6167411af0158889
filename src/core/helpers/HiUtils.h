#pragma once

#include "core/log/Logger.h"
#include "core/model/ScanIpModel.h"

#include <QList>
#include <QString>

#include <cmath>
#include <exception>
#include <optional>

// Small operations for the fan-outs, the command worker and the temperature cells. Each
// catches its own failures, logs its own line and gives a neutral value; all of them are
// safe on any thread.
class HiUtils
{
public:
    HiUtils() = delete;

    // Consecutive shards of ceil(n / k) items; there may be fewer than k of them. k below 1
    // is logged and gives no shards.
    template<typename T>
    static QList<QList<T>> splitList(const QList<T> &items, int k);

    // The records with an address, each address once, in the order of first occurrence.
    static QList<ScanIpModel> removeDuplicates(const QList<ScanIpModel> &records);

    // Fills "[%work_ip%]", "[%ip%]", "[%mask%]" and "[%gateway%]" from the record. When a
    // placeholder's field is absent the command comes back untouched and it is logged.
    static QString buildSendMessage(const QString &command, const ScanIpModel &record);

    // Nothing for a valid IP segment; otherwise the translation key of the error.
    static std::optional<QString> validatorSegment(const QString &segment);

    // Two-decimal texts; the empty text for the empty text and, logged, for a non-number.
    static QString celsiusToFahrenheit(const QString &celsius);
    static QString fahrenheitToCelsius(const QString &fahrenheit);

    // "yyyy-MM-dd HH:mm:ss" in local time; the empty text, logged, out of the date range.
    static QString formatTimestamp(qint64 millisecondsSinceEpoch);

    static const QString segmentErrorKey;

private:
    static void logFailure(const QString &prefix, const QString &error);
    static QString convertTemperature(const QString &text, double (*formula)(double), const QString &logPrefix);
};

template<typename T>
QList<QList<T>> HiUtils::splitList(const QList<T> &items, int k)
{
    try {
        if (k < 1) {
            logFailure(QStringLiteral("[splitList]出现异常 - "),
                       QStringLiteral("shard count must be at least 1, got %1").arg(k));
            return {};
        }
        const qsizetype n = items.size();
        const auto size = qsizetype(std::ceil(double(n) / double(k)));
        QList<QList<T>> shards;
        for (qsizetype start = 0; start < n; start += size)
            shards.append(items.mid(start, size));
        return shards;
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("[splitList]出现异常 - "), QString::fromLocal8Bit(e.what()));
        return {};
    }
}
