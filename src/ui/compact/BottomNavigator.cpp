/*
 * Joins a stack of pages to a row of checkable buttons through one shared index. Whether the
 * change comes from a button or from the model, it goes through showPage(), which builds the page
 * if needed, switches the stack and checks the matching button. The button's own handler stops
 * when its page is already current, and that keeps the two directions from calling each other
 * endlessly. Without a registered model the shell still works, starting on the home page.
 */
#include "BottomNavigator.h"

#include "compact/MainViewModel.h"
#include "core/service/ServiceRegistry.h"
#include "ui/compact/HomePage.h"
#include "ui/compact/ReportPage.h"
#include "ui/compact/SettingPage.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppStyle.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeBinding.h"
#include "ui/sheet/CurrentPageOnly.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>

namespace {

struct Destination
{
    const char *icon;
    const char16_t *label;
    const char *name;
};

// The constructor reads this table by page index, so its order must follow MainViewModel's indices
// and it needs at least pageCount entries.
constexpr Destination kDestinations[] = {
    {"home", u"主页", "navHome"},
    {"bar-chart", u"报告", "navReport"},
    {"settings", u"设置", "navSetting"},
};

} // namespace

BottomNavigator::BottomNavigator(QWidget *parent)
    : QWidget(parent)
    , m_model(ServiceRegistry::instance().find<MainViewModel>())
    , m_pages(new QStackedWidget(this))
    , m_bar(new QWidget(this))
{
    setObjectName(QStringLiteral("bottomNavigator"));
    m_pages->setObjectName(QStringLiteral("compactPages"));
    // Every page gets an empty slot up front, which fixes its index in the stack; pages can then
    // be built in whatever order they are visited.
    for (int index = 0; index < MainViewModel::pageCount; ++index) {
        auto *slot = new QWidget(m_pages);
        auto *slotLayout = new QVBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        m_pages->addWidget(slot);
        m_slots.append(slot);
    }
    CurrentPageOnly::follow(m_pages);

    m_bar->setObjectName(QStringLiteral("bottomBar"));
    // A plain QWidget needs this attribute to paint a background set by a style sheet.
    m_bar->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(0, 4, 0, 4);
    for (int index = 0; index < MainViewModel::pageCount; ++index) {
        const Destination &destination = kDestinations[index];
        auto *button = new QToolButton(m_bar);
        button->setObjectName(QLatin1String(destination.name));
        button->setCheckable(true);
        // One destination is checked at a time; the checked one cannot be unchecked.
        button->setAutoExclusive(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(24, 24));
        const QString iconName = QLatin1String(destination.icon);
        ThemeBinding::bind(button, [button, iconName] {
            // The selected destination in the strong colour, the others muted.
            const ColorScheme &scheme = AppTheme::currentScheme();
            QIcon icon = AppIcons::icon(iconName, scheme.onSurfaceVariant, 24);
            // A checked button draws the icon's On pixmap, so the colour follows the selection
            // without further code; only a theme change has to rebuild the icon.
            icon.addPixmap(AppIcons::icon(iconName, AppStyle::filled(scheme), 24).pixmap(24, 24), QIcon::Normal,
                           QIcon::On);
            button->setIcon(icon);
        });
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        const QString label = QString::fromUtf16(destination.label);
        TranslationBinding::bind(button, [button, label] { button->setText(TranslationBinding::tr(label)); });
        // A click and the toggle of assistive technology both check the destination;
        // showing the current page checks it too, and changes nothing more.
        connect(button, &QToolButton::toggled, this, [this, index](bool checked) {
            // Clicking the second button on page 0 arrives here with index 1 and goes on. The
            // first button's unchecking arrives with false and stops, as does a check made by
            // showPage(), which has already switched the stack.
            if (!checked || index == m_pages->currentIndex())
                return;
            // The page changes first; its report then stores the index.
            showPage(index);
            if (m_model)
                m_model->onBottomNavTap(index);
        });
        row->addWidget(button);
        m_destinations.append(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_bar);

    if (m_model)
        connect(m_model.data(), &MainViewModel::currentIndexChanged, this, &BottomNavigator::showPage);
    // Runs after the buttons and slots exist, since it uses both; it builds the first page and
    // checks its button.
    showPage(m_model ? m_model->currentIndex() : MainViewModel::homeIndex);
}

QWidget *BottomNavigator::currentPage() const
{
    QWidget *slot = m_pages->currentWidget();
    const QLayout *slotLayout = slot ? slot->layout() : nullptr;
    // Null while the current slot is still empty.
    return slotLayout && slotLayout->count() > 0 ? slotLayout->itemAt(0)->widget() : nullptr;
}

void BottomNavigator::showPage(int index)
{
    // An index outside the slots leaves the current page in place.
    if (index < 0 || index >= m_slots.size())
        return;
    QWidget *slot = m_slots.at(index);
    // An empty layout means the page was never shown; later visits find it there and keep its
    // state.
    if (slot->layout()->count() == 0)
        slot->layout()->addWidget(makePage(index));
    // Must come before the button is checked: the toggle handler compares against the current
    // index and would otherwise treat this as a new tap.
    m_pages->setCurrentIndex(index);
    // Checking one unchecks the others.
    if (index < m_destinations.size())
        m_destinations.at(index)->setChecked(true);
}

QWidget *BottomNavigator::makePage(int index)
{
    switch (index) {
    case MainViewModel::homeIndex:
        return new HomePage;
    case MainViewModel::reportIndex:
        return new ReportPage;
    default:
        return new SettingPage;
    }
}

void BottomNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showBar();
}

// Runs on every resize: 500 by 500 shows the bar, 590 by 400 hides it and leaves the pages the
// full height.
void BottomNavigator::showBar()
{
    // Taller than wide, or square: the bar; a wide compact window has none.
    m_bar->setVisible(height() >= width());
}
