/*
 * Sorts all rates once, in the constructor, and later answers shares and legend texts from the
 * four counts and the two boundaries kept there.
 */
#include "HashrateDistribution.h"

#include "core/util/DecimalText.h"

HashrateDistribution::HashrateDistribution(const QList<double> &rates, const QList<double> &ranges)
{
    if (ranges.size() < 5)
        return;
    m_q2 = ranges.at(2);
    m_q3 = ranges.at(3);
    m_total = rates.size();
    for (double v : rates) {
        // The tests go upwards, so a rate equal to a boundary falls into the higher range: with
        // 100 and 150, a rate of 100 is middle and 150 is high.
        if (v == 0)
            ++m_counts[0];
        else if (v < m_q2)
            ++m_counts[1];
        else if (v < m_q3)
            ++m_counts[2];
        else
            ++m_counts[3];
    }
}

double HashrateDistribution::percent(int range) const
{
    // The test avoids dividing by zero; one rate of four gives 25.0.
    return m_total == 0 ? 0.0 : double(m_counts.at(range)) / double(m_total) * 100.0;
}

QString HashrateDistribution::percentText(int range) const
{
    return QString::number(percent(range), 'f', 1) + u'%';
}

QString HashrateDistribution::legendText(int range) const
{
    switch (range) {
    case 0:
        return QStringLiteral("0");
    case 1:
        return QStringLiteral("0 - ") + DecimalText::withFraction(m_q2);
    case 2:
        return DecimalText::withFraction(m_q2) + QStringLiteral(" - ") + DecimalText::withFraction(m_q3);
    default:
        return QStringLiteral(">= ") + DecimalText::withFraction(m_q3);
    }
}
