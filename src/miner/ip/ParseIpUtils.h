#pragma once

#include "core/model/ScanIpModel.h"
#include "core/util/Result.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

// Expands an operator's IP-range expression into the addresses it covers. Four shapes are
// accepted: a.b.c.d, a.b.c.d-e, a.b.c-d.e-f and a.b.c-d.e; anything else expands to nothing.
class ParseIpUtils
{
public:
    ParseIpUtils() = delete;

    // One model per address, in expansion order, each carrying the whole expression as its
    // segment and port 4028. A reversed range in the third octet of a.b.c-d.e fails with
    // "Invalid range: start (c) > end (d)"; other reversed ranges give an empty list.
    static Result<QList<ScanIpModel>> parseIpSegment(const QString &expression,
                                                     const QString &placeId = QStringLiteral("None"));

    // Whole-text patterns of the four shapes, read by the validators.
    static const QRegularExpression &ipType1();
    static const QRegularExpression &ipType2();
    static const QRegularExpression &ipType3();
    static const QRegularExpression &ipType4();

private:
    static QList<ScanIpModel> _parseIPRangeWithRange(const QString &range, const QString &placeId,
                                                     const QString &ipSegment = {});
    static QList<ScanIpModel> _parseIPRange(const QString &range, const QString &placeId);
    static Result<QList<ScanIpModel>> _parseIPRangeType4(const QString &range, const QString &placeId);
};
