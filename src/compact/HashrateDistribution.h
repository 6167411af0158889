#pragma once

#include <QList>
#include <QString>

#include <array>

// The report's four hash-rate ranges over the rates and the boundaries of HomeViewModel:
// zero, low (not zero, below Q2), middle (Q2 up to Q3) and high (Q3 and above).
class HashrateDistribution
{
public:
    static constexpr int rangeCount = 4;

    // Counts each rate into the first range it fits. `ranges` is the five boundaries of
    // HomeViewModel::calculateRanges; with fewer nothing is counted.
    HashrateDistribution(const QList<double> &rates, const QList<double> &ranges);

    bool isEmpty() const { return m_total == 0; }
    int count(int range) const { return m_counts.at(range); }
    // The range's share of all rates in percent; 0 for an empty list.
    double percent(int range) const;
    // "25.0%"
    QString percentText(int range) const;
    // "0", "0 - 100.0", "100.0 - 150.0", ">= 150.0"
    QString legendText(int range) const;

private:
    std::array<int, rangeCount> m_counts{};
    qsizetype m_total = 0;
    double m_q2 = 0;
    double m_q3 = 0;
};
