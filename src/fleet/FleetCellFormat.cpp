/*
 * Turns stored machine records into cell values, and cell values into display texts, tooltips,
 * alarm flags and sort orders. derivedValue serves the building of a row; displayText, toolTip,
 * hasAlarm and compareCells then take a column key with a cell value. Sorting therefore works on
 * the values, not on the shown texts: a run time is compared as its number of seconds though it is
 * shown as a duration. No state is kept between calls, but headings and units of time depend on
 * the translator's current language.
 */
#include "FleetCellFormat.h"

#include "core/i18n/Translator.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/helpers/HiUtils.h"

#include <QStringList>

#include <cmath>

namespace {

bool isTextSortKey(const QString &key)
{
    // Columns compared as text. A key left out of this list is compared as a number, where a text
    // such as a worker name counts as 0 and ties with its neighbours.
    static const QStringList keys = {
        QStringLiteral("worker"), QStringLiteral("ver"),  QStringLiteral("pool"),   QStringLiteral("protocol"),
        QStringLiteral("workmode"), QStringLiteral("type"), QStringLiteral("bootby"), QStringLiteral("machineType"),
    };
    return keys.contains(key);
}

// Empty when the text is no base-10 integer or does not fit 64 bits: "90" gives 90, while "1.5",
// "null" and the empty text give nothing.
std::optional<qint64> wholeSeconds(const QString &text)
{
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(seconds) : std::nullopt;
}

QString twoDigits(qint64 value)
{
    // The width is a minimum: 5 becomes "05", while 123 stays "123".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A text that is not one finite number counts as 0.
double sortNumber(const QVariant &value)
{
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

// a.b.c.d as one number; anything else as 0.
quint64 addressNumber(const QString &address)
{
    // Empty parts are kept by the split, so "10..0.1" has four parts and is rejected below because
    // its empty part is no number.
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return 0;
    quint64 number = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const uint octet = part.toUInt(&ok);
        if (!ok || octet > 255)
            return 0;
        number = number * 256 + octet;
    }
    return number;
}

template<typename T>
int sign(T a, T b)
{
    // Compares instead of subtracting, because a difference of unsigned address numbers would wrap
    // around.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// An empty optional tells the caller that the key has no derived value, which is not the same as a
// derived value that is an empty text, such as the pool of a machine with no active one.
std::optional<QVariant> FleetCellFormat::derivedValue(const MachineLogModel &record, const QString &key,
                                                      Preferences::TempUnit tempUnit)
{
    if (key == u"temp")
        return _parseTemp(record.temp, tempUnit);
    if (key == u"tmax")
        return _parseTemp(record.tmax, tempUnit);
    if (key == u"tavg")
        return _parseTemp(record.tavg, tempUnit);
    if (key == u"mtmax")
        return _parseTemp(record.mtmax, tempUnit);
    if (key == u"pool")
        return activePool(record);
    if (key == u"protocol")
        return _parseIpProtocol(record.ipProtocol);
    if (key == u"workmode")
        return _parseWorkMode(record.workmode, record.cpu, record.worklevel);
    if (key == u"elapsed") {
        // The value stays the stored text; a text that is no duration is logged once here,
        // when the row is built, not at every paint.
        const QString text = record.elapsed.value_or(QStringLiteral("null"));
        // A missing run time has become "null" above, so it is logged too.
        if (!wholeSeconds(text))
            logger.i(QStringLiteral(u"当前参数: ") + LogText::outside(text) + QStringLiteral(" FormatException: not a whole number"));
    }
    return std::nullopt;
}

QString FleetCellFormat::_parseTemp(const std::optional<QString> &stored, Preferences::TempUnit tempUnit)
{
    if (tempUnit == Preferences::TempUnit::Celsius)
        return stored.value_or(QString());
    if (!stored || stored->isEmpty())
        return {};
    QStringList converted;
    // The pieces are converted one by one and joined with the same blank, so their number and
    // order stay as stored.
    for (const QString &piece : stored->split(QLatin1Char(' ')))
        converted.append(HiUtils::celsiusToFahrenheit(piece));
    return converted.join(QLatin1Char(' '));
}

QString FleetCellFormat::activePool(const MachineLogModel &record)
{
    // The first flag equal to 1 decides, even if that pool has no URL: the result is then empty
    // and the later pools are not tried.
    if (record.pool1StratumActive == 1)
        return record.pool1Url.value_or(QString());
    if (record.pool2StratumActive == 1)
        return record.pool2Url.value_or(QString());
    if (record.pool3StratumActive == 1)
        return record.pool3Url.value_or(QString());
    return {};
}

QString FleetCellFormat::_parseIpProtocol(const std::optional<QString> &protocol)
{
    // A missing protocol compares unequal to both letters and ends as the empty text.
    if (protocol == u"D")
        return QStringLiteral("Yes");
    if (protocol == u"S")
        return QStringLiteral("No");
    return {};
}

QString FleetCellFormat::_parseWorkMode(const std::optional<QString> &workmode, const std::optional<QString> &cpu,
                                        const std::optional<QString> &worklevel)
{
    const QString level = worklevel.value_or(QStringLiteral("null"));
    if (workmode == u"0") {
        // Mode 0 depends on the processor: with "V410" in the cpu text and level "3" it gives
        // "PowerMode(3)", otherwise "NormalMode". A missing level shows as "PowerMode(null)".
        if (cpu && cpu->contains(QStringLiteral("V410")))
            return QStringLiteral("PowerMode(") + level + QLatin1Char(')');
        return QStringLiteral("NormalMode");
    }
    if (workmode == u"1")
        return QStringLiteral("HighPerformanceMode");
    if (workmode == u"2")
        return QStringLiteral("PowerMode(") + level + QLatin1Char(')');
    // An unknown mode is shown as stored, a missing one as the empty text.
    return workmode.value_or(QString());
}

QString FleetCellFormat::_formatDuration(const QString &text)
{
    const std::optional<qint64> parsed = wholeSeconds(text);
    if (!parsed)
        return {};
    const qint64 s = *parsed;
    const qint64 d = s / 86400;
    // Total hours, not reduced to a day, so that h < 1 below means less than an hour; the form
    // with days takes h % 24. For 93784 seconds d is 1, h is 26, m is 3 and r is 4, shown as 1
    // day, 2 hours and 3 minutes with the seconds dropped. 3725 seconds give "01:02:05".
    const qint64 h = s / 3600;
    const qint64 m = (s / 60) % 60;
    const qint64 r = s % 60;
    if (d < 1 && h < 1)
        return twoDigits(m) + QLatin1Char(':') + twoDigits(r);
    if (d < 1)
        return twoDigits(h) + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') + twoDigits(r);
    const Translator &tr = Translator::instance();
    return tr.translate(QStringLiteral(u"天"), {{QStringLiteral("days"), QString::number(d)}}) + QLatin1Char(' ')
        + tr.translate(QStringLiteral(u"小时"), {{QStringLiteral("hours"), QString::number(h % 24)}}) + QLatin1Char(' ')
        + tr.translate(QStringLiteral(u"分钟"), {{QStringLiteral("minutes"), QString::number(m)}});
}

QString FleetCellFormat::displayText(const QString &key, const QVariant &value)
{
    // Must come before the null check: a missing run time shows as an empty cell, not as "null".
    if (key == u"elapsed")
        return _formatDuration(value.isNull() ? QStringLiteral("null") : value.toString());
    if (value.isNull())
        return QStringLiteral("null");
    if (key == u"ip")
        return hasAlarm(key, value) ? value.toString().section(QLatin1Char('-'), 0, 0) : value.toString();
    if (key == u"updateAt")
        return HiUtils::formatTimestamp(value.toLongLong());
    if (key == u"machineType")
        return Translator::instance().translate(value.toString());
    return value.toString();
}

QString FleetCellFormat::toolTip(const QString &key, const QVariant &value)
{
    if (key == u"updateAt")
        return QStringLiteral("Test Tip\nTest Tip");
    if (key != u"ip")
        return {};
    const QString text = value.toString();
    // The pool marker is tested first, so an address with both markers gets the pool tooltip.
    if (text.contains(QStringLiteral("pool")))
        return Translator::instance().translate(QStringLiteral(u"矿池异常"));
    if (text.contains(QStringLiteral("temp")))
        return Translator::instance().translate(QStringLiteral(u"温度异常"));
    return {};
}

bool FleetCellFormat::hasAlarm(const QString &key, const QVariant &value)
{
    if (key != u"ip")
        return false;
    const QString text = value.toString();
    return text.contains(QStringLiteral("pool")) || text.contains(QStringLiteral("temp"));
}

int FleetCellFormat::compareIpAddresses(const QString &a, const QString &b)
{
    return sign(addressNumber(a), addressNumber(b));
}

int FleetCellFormat::compareCells(const QString &key, const QVariant &a, const QVariant &b)
{
    if (key == u"ip")
        return compareIpAddresses(a.toString().section(QLatin1Char('-'), 0, 0), b.toString().section(QLatin1Char('-'), 0, 0));
    if (isTextSortKey(key)) {
        const int order = a.toString().compare(b.toString(), Qt::CaseSensitive);
        return sign(order, 0);
    }
    return sign(sortNumber(a), sortNumber(b));
}
