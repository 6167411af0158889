/*
 * Splits the text on dots and each part on its dash, and stops at the first falling pair:
 * 10.0.5-3.1 is reported, while the equal bounds of 10.0.3-3.1 pass.
 */
#include "miner/ip/SegmentRangeCheck.h"

#include <QStringList>

bool SegmentRangeCheck::hasReversedRange(const QString &segment)
{
    const QStringList octets = segment.split(QLatin1Char('.'));
    for (const QString &octet : octets) {
        const QStringList bounds = octet.split(QLatin1Char('-'));
        if (bounds.size() != 2)
            continue;
        bool startOk = false;
        bool endOk = false;
        const int start = bounds.at(0).toInt(&startOk);
        const int end = bounds.at(1).toInt(&endOk);
        if (startOk && endOk && start > end)
            return true;
    }
    return false;
}
