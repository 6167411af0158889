/*
 * Expands an address expression into one scan entry per address. The expression is matched against
 * four whole-text patterns, and the matching one selects the expansion. Each entry keeps the full
 * expression as its segment beside its own address, so entries from one input stay recognisable as
 * a group. The expansion helpers split the text without checking it again and therefore depend on
 * the pattern match before them.
 */
#include "miner/ip/ParseIpUtils.h"

#include <QStringList>

#include "core/log/Logger.h"

namespace {

constexpr int kMinerPort = 4028;

// A decimal octet from 0 to 255 with at most three digits; leading zeros are allowed.
const QString kOctet = QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)");

// Anchored at both ends of the whole text: "$" alone would also accept a final line break.
QRegularExpression wholeText(const QString &pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// `ipSegment` is the expression the address came from, `ip` the single address.
ScanIpModel addressModel(const QString &ip, const QString &placeId, const QString &ipSegment)
{
    ScanIpModel model;
    model.placeId = placeId;
    model.ipSegment = ipSegment;
    model.ip = ip;
    model.port = kMinerPort;
    return model;
}

} // namespace

const QRegularExpression &ParseIpUtils::ipType1()
{
    static const QRegularExpression pattern = wholeText(QStringLiteral("(%1\\.){3}%1").arg(kOctet));
    return pattern;
}

const QRegularExpression &ParseIpUtils::ipType2()
{
    static const QRegularExpression pattern = wholeText(QStringLiteral("(%1\\.){3}%1-%1").arg(kOctet));
    return pattern;
}

const QRegularExpression &ParseIpUtils::ipType3()
{
    // Ranges in the last two octets, such as "10.0.1-3.5-9".
    static const QRegularExpression pattern =
        wholeText(QStringLiteral("(%1\\.){2}%1-%1\\.%1-%1").arg(kOctet));
    return pattern;
}

const QRegularExpression &ParseIpUtils::ipType4()
{
    // A range in the third octet with a fixed last one, such as "10.0.1-3.5".
    static const QRegularExpression pattern =
        wholeText(QStringLiteral("(%1\\.){2}%1-%1\\.%1").arg(kOctet));
    return pattern;
}

// The patterns exclude one another by where the dashes stand, so the order of the tests does not
// affect the result.
Result<QList<ScanIpModel>> ParseIpUtils::parseIpSegment(const QString &expression, const QString &placeId)
{
    if (ipType1().match(expression).hasMatch()) {
        return Result<QList<ScanIpModel>>::ok({addressModel(expression, placeId, expression)});
    }
    if (ipType2().match(expression).hasMatch()) {
        QList<ScanIpModel> models = _parseIPRangeWithRange(expression, placeId);
        logger.i(QStringLiteral(u"IP类型2: ") + expression);
        return Result<QList<ScanIpModel>>::ok(std::move(models));
    }
    if (ipType3().match(expression).hasMatch()) {
        logger.i(QStringLiteral(u"IP类型3: ") + expression);
        return Result<QList<ScanIpModel>>::ok(_parseIPRange(expression, placeId));
    }
    if (ipType4().match(expression).hasMatch()) {
        return _parseIPRangeType4(expression, placeId);
    }
    // Text that fits no pattern is a success with an empty list, so callers must look at the list
    // as well as the result.
    return Result<QList<ScanIpModel>>::ok({});
}

QList<ScanIpModel> ParseIpUtils::_parseIPRangeWithRange(const QString &range, const QString &placeId,
                                                        const QString &ipSegment)
{
    const QStringList parts = range.split(u'.');
    const QString prefix = parts.mid(0, 3).join(u'.');
    const QStringList bounds = parts.value(3).split(u'-');
    const int start = bounds.value(0).toInt();
    const int end = bounds.value(1).toInt();
    // A null segment means the range stands for itself; _parseIPRange passes its whole expression
    // instead.
    const QString segment = ipSegment.isNull() ? range : ipSegment;

    QList<ScanIpModel> models;
    // Both ends are included. A start above the end gives an empty list here, not a failure.
    // Numbers are written anew, so "05" becomes "5", while the prefix stays as typed.
    for (int n = start; n <= end; ++n) {
        models.append(addressModel(prefix + u'.' + QString::number(n), placeId, segment));
    }
    return models;
}

QList<ScanIpModel> ParseIpUtils::_parseIPRange(const QString &range, const QString &placeId)
{
    const QStringList parts = range.split(u'.');
    const QStringList bounds = parts.value(2).split(u'-');
    const int start = bounds.value(0).toInt();
    const int end = bounds.value(1).toInt();

    QList<ScanIpModel> models;
    for (int n = start; n <= end; ++n) {
        const QString row = parts.value(0) + u'.' + parts.value(1) + u'.' + QString::number(n) + u'.'
                            + parts.value(3);
        models.append(_parseIPRangeWithRange(row, placeId, range));
    }
    return models;
}

Result<QList<ScanIpModel>> ParseIpUtils::_parseIPRangeType4(const QString &range, const QString &placeId)
{
    const QStringList parts = range.split(u'.');
    const QStringList bounds = parts.value(2).split(u'-');
    const int start = bounds.value(0).toInt();
    const int end = bounds.value(1).toInt();
    // A descending range is an error for this form, whereas the two forms above yield an empty
    // list. Equal bounds give one address.
    if (end < start) {
        return Result<QList<ScanIpModel>>::fail(QStringLiteral("Invalid range: start (%1) > end (%2)")
                                                    .arg(start)
                                                    .arg(end));
    }

    QList<ScanIpModel> models;
    for (int n = start; n <= end; ++n) {
        models.append(addressModel(parts.value(0) + u'.' + parts.value(1) + u'.' + QString::number(n) + u'.'
                                       + parts.value(3),
                                   placeId,
                                   range));
    }
    return Result<QList<ScanIpModel>>::ok(std::move(models));
}
