/*
 * Draws a centred box with a ring or a mark, driven by two timers and an opacity effect. show(),
 * success() and error() all end in present(), at once or from a single-shot timer; dismiss() fades
 * out what is shown and ends in hideContent(), which the mark's timer calls too. m_blocking and
 * m_content together decide whether the mouse is caught, so a change to either is followed by
 * updateInputMode().
 */
#include "LoadingOverlay.h"

#include "core/util/Timeouts.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

#include <utility>

namespace {

// A QPointer turns null when the overlay is destroyed, so instance() returns no dangling pointer
// and a later overlay can take the place.
QPointer<LoadingOverlay> programOverlay;

constexpr int ringSize = 35;
constexpr int ringWidth = 2;
constexpr int boxRadius = 10;
constexpr int boxPadding = 20;
constexpr int gap = 12;
constexpr int boxAlpha = 179; // black at 70 %
constexpr int fadeMs = 200;
constexpr int spinStepMs = 16;

} // namespace

LoadingOverlay::LoadingOverlay(QWidget *parent)
    : QWidget(parent)
    , m_spin(new QTimer(this))
    , m_markTimer(new QTimer(this))
    , m_fade(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("loadingOverlay"));
    if (!programOverlay)
        programOverlay = this;
    // QGraphicsOpacityEffect starts at 0.7, so full opacity has to be set.
    m_fade->setOpacity(1.0);
    setGraphicsEffect(m_fade);
    m_spin->setInterval(spinStepMs);
    connect(m_spin, &QTimer::timeout, this, [this]() {
        // 8 degrees every 16 ms is a full turn in 45 steps, about 0.7 seconds.
        m_ringAngle = (m_ringAngle + 8) % 360;
        update();
    });
    m_markTimer->setSingleShot(true);
    connect(m_markTimer, &QTimer::timeout, this, [this]() { hideContent(); });
    // Hidden explicitly, so that showing the parent does not show the overlay with it.
    QWidget::hide();
}

LoadingOverlay *LoadingOverlay::instance()
{
    return programOverlay;
}

QString LoadingOverlay::text() const
{
    return property("overlayText").toString();
}

bool LoadingOverlay::catchesInput() const
{
    // Blocking alone is not enough: before a delayed present() has set any content, clicks still
    // pass through.
    return m_blocking && m_content != Content::None;
}

void LoadingOverlay::show(int milliseconds, const QString &text)
{
    m_blocking = true;
    updateInputMode();
    const QString shown = text.isEmpty() ? QStringLiteral("Loading...") : text;
    if (milliseconds <= 0) {
        present(Content::Busy, shown);
        return;
    }
    // The overlay is the timer's context, so the call is dropped if the overlay is destroyed
    // first.
    QTimer::singleShot(milliseconds, this, [this, shown]() { present(Content::Busy, shown); });
}

void LoadingOverlay::success(int milliseconds)
{
    if (milliseconds <= 0) {
        present(Content::Success, QStringLiteral("Success"));
        return;
    }
    QTimer::singleShot(milliseconds, this, [this]() { present(Content::Success, QStringLiteral("Success")); });
}

void LoadingOverlay::error(const QString &text)
{
    QTimer::singleShot(0, this, [this, text]() { present(Content::Error, text); });
}

void LoadingOverlay::dismiss(int milliseconds, std::function<void()> done)
{
    QTimer::singleShot(std::max(0, milliseconds), this, [this, done = std::move(done)]() {
        m_blocking = false;
        updateInputMode();
        // With nothing on screen there is nothing to fade, and `done` runs at once.
        if (m_content == Content::None) {
            if (done)
                done();
            return;
        }
        auto *fade = new QPropertyAnimation(m_fade, "opacity", this);
        fade->setDuration(fadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        m_fadeOut = fade;
        // The callback is kept in a member so that present() can still run it when it cuts the
        // fade short.
        m_fadeDone = done;
        connect(fade, &QPropertyAnimation::finished, this, [this]() {
            hideContent();
            // The member is emptied before the call, so the callback runs once even if it shows
            // new content itself.
            if (auto finished = std::exchange(m_fadeDone, {}))
                finished();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void LoadingOverlay::present(Content content, const QString &text)
{
    // New content replaces the old at once, without the fade.
    if (m_fadeOut) {
        // An animation stopped before its end does not emit finished(), so the callback waiting
        // for the fade is run here instead.
        m_fadeOut->stop();
        delete m_fadeOut.data();
        if (auto finished = std::exchange(m_fadeDone, {}))
            finished();
    }
    m_fade->setOpacity(1.0);
    m_content = content;
    setProperty("overlayText", text);
    // A mark's countdown must not hide the content that replaces it; only a new mark starts it
    // again.
    m_markTimer->stop();
    if (content == Content::Busy)
        m_spin->start();
    else
        m_spin->stop();
    if (content == Content::Success || content == Content::Error)
        m_markTimer->start(Timeouts::current().loadingMarkMs);
    updateInputMode();
    // Qualified because this class's own show() hides the one of QWidget.
    QWidget::show();
    raise();
    update();
}

void LoadingOverlay::hideContent()
{
    m_content = Content::None;
    m_spin->stop();
    m_markTimer->stop();
    m_fade->setOpacity(1.0);
    QWidget::hide();
    updateInputMode();
}

void LoadingOverlay::updateInputMode()
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !catchesInput());
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    if (m_content == Content::None)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QString message = text();
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(message);
    // The wider of icon and text sets the width: a text of 60 gives 60 + 2 * 20 = 100, a text of
    // 20 gives 35 + 40 = 75.
    const int boxWidth = std::max(ringSize, textWidth) + 2 * boxPadding;
    const int boxHeight = ringSize + gap + metrics.height() + 2 * boxPadding;
    const QRect box(QPoint((width() - boxWidth) / 2, (height() - boxHeight) / 2), QSize(boxWidth, boxHeight));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, boxAlpha));
    p.drawRoundedRect(box, boxRadius, boxRadius);

    const QRectF icon(box.center().x() - ringSize / 2.0, box.top() + boxPadding, ringSize, ringSize);
    QPen pen(Qt::white, ringWidth);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (m_content) {
    case Content::Busy:
        // drawArc() counts in sixteenths of a degree, counter-clockwise: the negated start turns
        // the three-quarter ring clockwise. The inset of 1, half the pen's width, keeps the stroke
        // inside the icon's square.
        p.drawArc(icon.adjusted(1, 1, -1, -1), -m_ringAngle * 16, 270 * 16);
        break;
    case Content::Success: {
        QPainterPath tick;
        tick.moveTo(icon.left() + icon.width() * 0.15, icon.top() + icon.height() * 0.52);
        tick.lineTo(icon.left() + icon.width() * 0.40, icon.top() + icon.height() * 0.78);
        tick.lineTo(icon.left() + icon.width() * 0.88, icon.top() + icon.height() * 0.25);
        p.drawPath(tick);
        break;
    }
    case Content::Error: {
        const QRectF cross = icon.adjusted(7, 7, -7, -7);
        p.drawLine(cross.topLeft(), cross.bottomRight());
        p.drawLine(cross.topRight(), cross.bottomLeft());
        break;
    }
    case Content::None:
        break;
    }

    p.setPen(Qt::white);
    const QRect textRect(box.left(), static_cast<int>(icon.bottom()) + gap, box.width(), metrics.height());
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, message);
}
