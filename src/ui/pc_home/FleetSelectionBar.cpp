/*
 * Builds a strip of action buttons beside a count label and opens or closes the bar by animating
 * its fixed height. setCount drives it: crossing zero starts the animation, and other changes only
 * rewrite the label. Once open, the height comes from openHeight, which depends on the width and
 * the translated texts, so a resize or a language change recomputes it and tells listeners through
 * openHeightChanged.
 */
#include "FleetSelectionBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include "core/constant/HiConstant.h"
#include "ui/i18n/TranslationBinding.h"

FleetSelectionBar::FleetSelectionBar(std::function<void(const QString &key)> pressed, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_scroll(new QScrollArea(this))
    , m_buttonRow(new QWidget)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("selectionBar"));
    m_label->setObjectName(QStringLiteral("selectedCount"));
    m_label->setTextFormat(Qt::PlainText);

    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    // The strip keeps to the right end while there is room to spare.
    buttons->addStretch(1);
    const QList<HiConstant::Option> &actions = HiConstant::buttonListTxt();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QString key = actions.at(i).key;
        auto *button = new QPushButton(m_buttonRow);
        button->setObjectName(QStringLiteral("action_") + key);
        button->setCursor(Qt::PointingHandCursor);
        // A click on an action leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        // One segmented strip: rounded only at its two ends.
        const QString radius = i == 0 ? QStringLiteral("border-top-left-radius: 16px; border-bottom-left-radius: 16px;")
            : i == actions.size() - 1 ? QStringLiteral("border-top-right-radius: 16px; border-bottom-right-radius: 16px;")
                                      : QString();
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 0px; %1 %2 padding: 4px 10px;"
                                             " background: palette(base); min-height: 24px; }"
                                             "QPushButton:hover { background: palette(alternate-base); }"
                                             "QPushButton:pressed { background: palette(midlight); }")
                                  .arg(radius, i == 0 ? QString() : QStringLiteral("border-left: none;")));
        // Each button holds its own copy of the callback and its key. The callback must not be
        // empty, as calling an empty std::function throws.
        connect(button, &QPushButton::clicked, this, [pressed, key] { pressed(key); });
        buttons->addWidget(button);
        m_buttons.append(button);
    }

    m_scroll->setObjectName(QStringLiteral("selectionActions"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the strip grow to the viewport's width, without which the stretch before the buttons
    // would have no room to fill.
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_buttonRow);
    // Set after setWidget(), which turns it on: the panel's colour shows through.
    m_buttonRow->setAutoFillBackground(false);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 0, 10, 0);
    row->setSpacing(10);
    row->addWidget(m_label);
    row->addWidget(m_scroll, 1);

    m_animation->setDuration(animationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setFixedHeight(value.toInt());
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The opening animation ends here too, so the bar is hidden only if nothing is selected by
        // then.
        if (m_count == 0)
            hide();
    });
    setFixedHeight(0);
    setEnabled(false);
    hide();

    TranslationBinding::bind(this, [this] { retranslate(); });
}

// For a width of 600, margins of 15 and 10, a label of 90 and spacing of 10 leave room for 475. A
// strip needing 900 does not fit, so with buttons 34 high and a scroll bar of 14 the result is 34
// + 14 + 10 = 58.
int FleetSelectionBar::openHeight(int width) const
{
    int height = std::max(m_buttonRow->sizeHint().height(), m_label->sizeHint().height());
    // Room for the sideways scroll bar when the strip does not fit.
    const QMargins margins = layout()->contentsMargins();
    const int room = width - margins.left() - margins.right() - m_label->sizeHint().width() - layout()->spacing();
    if (room < m_buttonRow->minimumSizeHint().width())
        height += m_scroll->horizontalScrollBar()->sizeHint().height();
    return height + 10;
}

void FleetSelectionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // While the animation runs it owns the height. Setting the height brings another resize event,
    // which ends here because the heights then match.
    if (m_count > 0 && m_animation->state() != QAbstractAnimation::Running && height() != openHeight(width()))
        setFixedHeight(openHeight(width()));
    // Changes of height alone are not announced; otherwise each step of the animation would send
    // the signal.
    if (event->oldSize().width() != event->size().width())
        emit openHeightChanged();
}

void FleetSelectionBar::setCount(qsizetype count)
{
    const bool wasOpen = m_count > 0;
    m_count = count;
    m_label->setText(TranslationBinding::tr(QStringLiteral(u"已选择")) + QStringLiteral(": ") + QString::number(count));
    // From 3 to 5 only the label changes; from 0 to 1 the bar opens, and from 1 to 0 it closes.
    if (wasOpen == (count > 0))
        return;
    // Closed, its buttons take no action, also not through assistive technology.
    setEnabled(count > 0);
    m_animation->stop();
    // Starting from the present height lets a reversal go on smoothly: a bar cleared when it has
    // grown to 20 shrinks from 20.
    m_animation->setStartValue(height());
    m_animation->setEndValue(count > 0 ? openHeight(width()) : 0);
    // A hidden bar must be shown before it grows; when closing, the finished handler hides it at
    // the end.
    if (count > 0)
        show();
    m_animation->start();
}

void FleetSelectionBar::retranslate()
{
    const QList<HiConstant::Option> &actions = HiConstant::buttonListTxt();
    // Texts are matched to buttons by index, so m_buttons must keep the order of the option list
    // it was built from.
    for (qsizetype i = 0; i < actions.size() && i < m_buttons.size(); ++i)
        m_buttons.at(i)->setText(TranslationBinding::tr(actions.at(i).value));
    m_label->setText(TranslationBinding::tr(QStringLiteral(u"已选择")) + QStringLiteral(": ") + QString::number(m_count));
    // New texts can change the height needed. A running animation is left to finish, and a closed
    // bar keeps its height of 0.
    if (m_count > 0 && m_animation->state() != QAbstractAnimation::Running)
        setFixedHeight(openHeight(width()));
    emit openHeightChanged();
}
