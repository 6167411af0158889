/*
 * Shows how the machines' hash rates spread over ranges, as a ring chart with a legend. Updates
 * from the home model lead to drawChart(), which takes the rates, lets HashrateDistribution sort
 * them into ranges and refills the slices and legend lines. Sizing runs apart from the data: a
 * resize of the body places the card, and a change of the chart's plot area sets the pie's radii.
 * With no rates, or no home model, the card is hidden.
 */
#include "ReportPage.h"

#include "compact/HashrateDistribution.h"
#include "compact/HomeViewModel.h"
#include "core/log/Logger.h"
#include "core/service/ServiceRegistry.h"
#include "ui/compact/CompactColours.h"
#include "ui/compact/CompactText.h"

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QEvent>

namespace {

// Each section is a ring 50 wide around a hole of radius 40.
constexpr int kSectionRadius = 50;
constexpr int kHoleRadius = 40;
constexpr int kAnimationMs = 150;
constexpr int kCardMargin = 8;

// One range index picks both the colour and the count, so the two tables must be equally long.
static_assert(CompactColours::rangeCount == HashrateDistribution::rangeCount);

QPixmap dot(const QColor &colour)
{
    QPixmap pixmap(32, 32);
    // At ratio 2 the 32 pixels stand for 16 logical ones, so the ellipse of 16 below fills the
    // pixmap and stays sharp on dense screens.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0, 0, 16, 16));
    return pixmap;
}

} // namespace

ReportPage::ReportPage(QWidget *parent)
    : QWidget(parent)
    , m_home(ServiceRegistry::instance().find<HomeViewModel>())
    , m_body(new QWidget(this))
    , m_card(new QWidget(m_body))
    , m_chartView(new QChartView(m_card))
    , m_series(new QPieSeries)
{
    setObjectName(QStringLiteral("reportPage"));

    QLabel *title = CompactText::translated(QStringLiteral(u"报告"), 20, this);
    title->setObjectName(QStringLiteral("reportTitle"));

    m_card->setObjectName(QStringLiteral("chartCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(QStringLiteral("#chartCard { background: white; border-radius: 12px; }"
                                         " #chartCard QLabel { color: black; }"
                                         " #chartCard QGraphicsView { background: transparent; border: none; }"));
    QLabel *cardTitle = CompactText::translated(QStringLiteral(u"算力分布"), 20, m_card);

    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(kAnimationMs);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);
    m_series->setPieStartAngle(0);
    m_series->setPieEndAngle(360);
    // The chart takes ownership of the series; m_series is only a handle for refilling it.
    chart->addSeries(m_series);
    // The view gives up the empty chart it was made with: it is ours to delete.
    QChart *madeWith = m_chartView->chart();
    m_chartView->setChart(chart);
    delete madeWith;
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setObjectName(QStringLiteral("pieChart"));
    connect(chart, &QChart::plotAreaChanged, this, &ReportPage::sizePie);

    auto *legend = new QVBoxLayout;
    legend->setContentsMargins(8, 8, 8, 8);
    legend->setSpacing(3);
    for (int range = 0; range < HashrateDistribution::rangeCount; ++range) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *mark = new QLabel(m_card);
        mark->setPixmap(dot(CompactColours::range(range)));
        QLabel *text = CompactText::plain(12, m_card);
        text->setObjectName(QStringLiteral("legend%1").arg(range));
        row->addWidget(mark);
        row->addWidget(text, 1);
        legend->addLayout(row);
        // Appended in range order, so that drawChart() can use the range as the index into
        // m_legend.
        m_legend.append(text);
    }

    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(8, 10, 8, 8);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(cardTitle, 0, Qt::AlignHCenter);
    cardLayout->addSpacing(20);
    cardLayout->addWidget(m_chartView, 1);
    cardLayout->addLayout(legend);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(m_body, 1);
    title->setContentsMargins(16, 10, 16, 10);
    // The card is in no layout, so the body's resize events are what place it.
    m_body->installEventFilter(this);

    if (m_home) {
        connect(m_home.data(), &HomeViewModel::updated, this, [this](const QStringList &ids) {
            if (ids.contains(HomeViewModel::chartId) || ids.contains(HomeViewModel::reportId))
                drawChart();
        });
    }
    drawChart();
}

void ReportPage::drawChart()
{
    const QList<double> rates = m_home ? m_home->powerList() : QList<double>();
    m_card->setVisible(!rates.isEmpty());
    // Deletes the old slices, so no slice pointer may be kept between calls. It comes before the
    // early return, so that an empty list leaves no old data behind.
    m_series->clear();
    if (rates.isEmpty())
        return;
    // Reached only with rates, which come from m_home alone, so the pointer is not null here.
    const HashrateDistribution distribution(rates, m_home->rangeList());
    logger.i(QStringLiteral(u"算力计算完毕"));
    for (int range = 0; range < HashrateDistribution::rangeCount; ++range) {
        QPieSlice *slice = m_series->append(distribution.percentText(range), distribution.percent(range));
        slice->setColor(CompactColours::range(range));
        // A hairline: one device pixel, whatever the scale.
        QPen border(CompactColours::ink(), 0);
        border.setCosmetic(true);
        slice->setPen(border);
        slice->setLabelColor(CompactColours::ink());
        // An empty range keeps its slice and legend line but shows no label, which would otherwise
        // sit on a slice of no width.
        slice->setLabelVisible(distribution.count(range) > 0);
        slice->setLabelPosition(QPieSlice::LabelInsideNormal);
        QFont font = slice->labelFont();
        font.setBold(true);
        font.setPixelSize(12);
        slice->setLabelFont(font);
        m_legend.at(range)->setText(distribution.legendText(range));
    }
}

bool ReportPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        placeCard();
    return QWidget::eventFilter(watched, event);
}

// The card keeps its shape: as wide as the body allows, never taller than it, centred.
void ReportPage::placeCard()
{
    const QRect room = m_body->rect().marginsRemoved(QMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin));
    // The tighter side decides. Were cardAspect 0.8, a room of 400 by 400 would give a card of 320
    // by 400, and one of 300 by 500 a card of 300 by 375.
    const int width = int(qMin(double(room.width()), room.height() * cardAspect));
    const int height = int(width / cardAspect);
    // Centres across the width only; the top edge stays at the top of the room. In the 400 wide
    // room above, the card starts 40 from the left.
    m_card->setGeometry(room.left() + (room.width() - width) / 2, room.top(), width, height);
}

// The pie's radii in logical pixels where the square allows, scaled down together where not.
void ReportPage::sizePie()
{
    QChart *chart = m_chartView->chart();
    const QRectF plot = chart->plotArea();
    const double side = qMin(plot.width(), plot.height());
    // The plot area can be empty before the first layout, and the division below needs a positive
    // side.
    if (side <= 0)
        return;
    const double outer = kHoleRadius + kSectionRadius;
    // Pie and hole sizes are fractions of the plot's side. With a side of 360, the outer radius 90
    // gives 0.5 and the hole 0.5 * 40 / 90, about 0.22, which is a radius of 40. With a side of
    // 120 the ratio 1.5 is capped at 1, so the pie fills the square and the hole shrinks to a
    // radius of about 27.
    const double pieSize = qMin(1.0, 2 * outer / side);
    m_series->setPieSize(pieSize);
    m_series->setHoleSize(pieSize * kHoleRadius / outer);
}
