#pragma once

#include <QPointer>
#include <QWidget>

class HomeViewModel;
class QChartView;
class QLabel;
class QPieSeries;
class QVBoxLayout;

// The compact report: how the current hash rates of every stored machine spread over four
// ranges, as a pie with the share of each range and a legend. Its data is HomeViewModel's.
class ReportPage : public QWidget
{
    Q_OBJECT

public:
    explicit ReportPage(QWidget *parent = nullptr);

    QPieSeries *series() const { return m_series; }
    QWidget *chartCard() const { return m_card; }
    QList<QLabel *> legendLabels() const { return m_legend; }

    // The card's width over its height.
    static constexpr double cardAspect = 1.2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void drawChart();
    void placeCard();
    void sizePie();

    QPointer<HomeViewModel> m_home;
    QWidget *m_body;
    QWidget *m_card;
    QChartView *m_chartView;
    QPieSeries *m_series;
    QList<QLabel *> m_legend;
};
