/*
 * Lays out a column of destination buttons with two action buttons below it, and reports clicks as
 * signals without acting on them. A tap on a destination does not move the selection: that happens
 * in setSelectedIndex, which checks the matching button and repaints, because paintEvent picks the
 * background by the same index. The action icons are made in a theme colour, at construction and
 * again on each palette change.
 */
#include "PcNavigationRail.h"

#include "fleet/PcNavigatorController.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/pc_navigator/RailDestinationButton.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppTheme.h"
#include "ui/sheet/ChoiceToggle.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int topMargin = 5;
constexpr int dividerWidth = 60;
constexpr int gapAfterDivider = 15;
constexpr int gapBetweenButtons = 10;
constexpr int railRadius = 15;
constexpr int panelRadius = 13;
constexpr int actionIconSize = 24;
} // namespace

PcNavigationRail::PcNavigationRail(const QList<PcDestination> &destinations, QWidget *parent)
    : QWidget(parent)
    , m_shop(new QToolButton(this))
    , m_help(new QToolButton(this))
{
    setObjectName(QStringLiteral("navigationRail"));
    setMinimumWidth(minimumRailWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, topMargin, 5, 8);
    layout->setSpacing(4);
    for (int i = 0; i < destinations.size(); ++i) {
        const PcDestination &destination = destinations[i];
        auto *button = new RailDestinationButton(destination.icon, destination.selectedIcon, this);
        button->setObjectName(QStringLiteral("railDestination%1").arg(i));
        // The key is copied because the closure runs again at a language change, when the caller's
        // list may be gone.
        const QString key = destination.label;
        TranslationBinding::bind(button, [button, key]() {
            button->setText(TranslationBinding::tr(key));
            // A translated label can need a different size, so the layout has to ask the button
            // again.
            button->updateGeometry();
        });
        // The controller decides what is selected; the button shows only what it says.
        ChoiceToggle::follow(
            button, [this, i] { return i == m_selectedIndex; }, [this, i] { emit destinationTapped(i); });
        layout->addWidget(button, 0, Qt::AlignHCenter);
        // The list keeps the order of the destinations, so a position in it is the index used by
        // setSelectedIndex and destinationTapped.
        m_buttons.append(button);
    }

    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("railActionDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedWidth(dividerWidth);
    layout->addSpacing(4);
    layout->addWidget(divider, 0, Qt::AlignHCenter);
    layout->addSpacing(gapAfterDivider);

    m_shop->setObjectName(QStringLiteral("shopButton"));
    m_shop->setToolTip(QStringLiteral("Shop"));
    m_shop->setAutoRaise(true);
    m_shop->setIconSize(QSize(actionIconSize, actionIconSize));
    m_help->setObjectName(QStringLiteral("helpButton"));
    m_help->setToolTip(QStringLiteral("Help"));
    m_help->setAutoRaise(true);
    m_help->setIconSize(QSize(actionIconSize, actionIconSize));
    // The tool tips stay as they are; assistive technology reads the icons' names in the
    // interface language.
    TranslationBinding::bind(this, [this] {
        m_shop->setAccessibleName(TranslationBinding::tr(QStringLiteral(u"商店")));
        m_help->setAccessibleName(TranslationBinding::tr(QStringLiteral(u"帮助")));
    });
    layout->addWidget(m_shop, 0, Qt::AlignHCenter);
    layout->addSpacing(gapBetweenButtons);
    layout->addWidget(m_help, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(m_shop, &QToolButton::clicked, this, &PcNavigationRail::shopClicked);
    connect(m_help, &QToolButton::clicked, this, &PcNavigationRail::helpClicked);

    refreshIcons();
    // The member already starts at 0, but only this call checks the first button.
    setSelectedIndex(0);
}

void PcNavigationRail::setSelectedIndex(int index)
{
    // The index is stored before the buttons are set, because the callback given to ChoiceToggle
    // compares against it.
    m_selectedIndex = index;
    // An index that fits no button, such as -1, unchecks them all, and paintEvent then draws the
    // divider as for any index but 0.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == index);
    update();
}

void PcNavigationRail::refreshIcons()
{
    // The ink is fixed when an icon is made, so a new theme needs new icons.
    const QColor ink = AppTheme::currentScheme().onSurfaceVariant;
    m_shop->setIcon(AppIcons::icon(QStringLiteral("cart-outline"), ink, actionIconSize));
    m_help->setIcon(AppIcons::icon(QStringLiteral("help-outline"), ink, actionIconSize));
}

bool PcNavigationRail::event(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
    // The base class still gets the palette change after the icons are renewed.
    return QWidget::event(event);
}

void PcNavigationRail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = AppTheme::currentScheme();
    const QRectF r = rect();
    if (m_selectedIndex == 0) {
        // The fleet page: the rail on a rounded panel of the surface variant.
        QPainterPath panel;
        panel.addRoundedRect(r, panelRadius, panelRadius);
        QPainterPath rail;
        // This shape starts 15 further left, so its left corners fall outside the widget. In the
        // intersection the left corners keep the panel's radius of 13, while the right ones take
        // the rounder 15.
        rail.addRoundedRect(r.adjusted(-railRadius, 0, 0, 0), railRadius, railRadius);
        // A scheme without a valid surface variant falls back to its plain surface.
        p.fillPath(panel.intersected(rail), scheme.surfaceVariant.isValid() ? scheme.surfaceVariant : scheme.surface);
    } else {
        // The settings page: the plain background, a thin divider after the rail.
        p.setPen(QPen(AppColors::navigationVerticalDividerColor(scheme), 1));
        // The right edge of a QRectF equals the width here: in a rail 90 wide the line is centred
        // on 89.5 and fills the last column of pixels.
        p.drawLine(QPointF(r.right() - 0.5, r.top()), QPointF(r.right() - 0.5, r.bottom()));
    }
}
