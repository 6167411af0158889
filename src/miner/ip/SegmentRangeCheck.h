#pragma once

#include <QString>

// Ranges inside an IP-range text of a well-formed shape (a.b.c.d-e, a.b.c-d.e-f,
// a.b.c-d.e): a range whose start is above its end would expand to no address or fail,
// so the segment editor refuses it before anything is stored.
class SegmentRangeCheck
{
public:
    SegmentRangeCheck() = delete;

    // True when some "start-end" part of the text has its start above its end.
    static bool hasReversedRange(const QString &segment);
};
