/*
 * Builds a scrolling page of test buttons from a table that pairs each label with the action its
 * click runs. The actions go to the page's controller, or directly to the theme switcher and the
 * loading display. The title joins the translated page name with the current theme mode, so it is
 * rewritten when the language or the theme changes and after the buttons that set or reset the
 * mode. The theme switcher is optional throughout: without one, its buttons change no theme and
 * the title reads "System".
 */
#include "TestPage.h"

#include "compact/TestPageController.h"
#include "core/log/Logger.h"
#include "core/service/ServiceRegistry.h"
#include "ui/compact/CompactAppBar.h"
#include "ui/compact/CompactText.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/loading/Loading.h"
#include "ui/pc_home/BusyAnimation.h"
#include "ui/theme/ThemeSwitcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

struct Button
{
    QString label; // shown as written, not translated
    std::function<void()> action;
};

// Looked up afresh on each use and possibly null, so every caller tests the result before using
// it.
ThemeSwitcher *themes()
{
    return ServiceRegistry::instance().find<ThemeSwitcher>();
}

// The switch has no default, which lets the compiler warn when a new mode is not handled; System
// and any unlisted value fall through to the last return.
QString modeName(ConfigService::ThemeMode mode)
{
    switch (mode) {
    case ConfigService::ThemeMode::Light:
        return QStringLiteral("Light");
    case ConfigService::ThemeMode::Dark:
        return QStringLiteral("Dark");
    case ConfigService::ThemeMode::System:
        break;
    }
    return QStringLiteral("System");
}

} // namespace

// The controller is given m_dialogs in its constructor, so m_dialogs must stay declared before
// m_controller: members are initialised in the order of their declaration.
TestPage::TestPage(QWidget *parent)
    : QWidget(parent)
    , m_dialogs(this)
    , m_controller(new TestPageController(m_dialogs, this))
    , m_title(CompactText::plain(20, this))
{
    setObjectName(QStringLiteral("testPage"));
    QWidget *bar = CompactAppBar::make(QString(), this);
    // The title follows the theme mode as well as the language.
    bar->findChild<QLabel *>(QStringLiteral("compactAppBarTitle"))->hide();
    m_title->setObjectName(QStringLiteral("testPageTitle"));
    // The bar's own title is only hidden and keeps its place in the layout. Ours goes in at index
    // 1 with stretch 1 to take the free width. The cast is unchecked, so the bar's layout has to
    // be a QBoxLayout.
    static_cast<QBoxLayout *>(bar->layout())->insertWidget(1, m_title, 1);

    // The actions hold this plain pointer. The controller is a child of the page, as the buttons
    // are through the scroll area, so they share the page's lifetime.
    TestPageController *c = m_controller;
    const auto setMode = [this](ConfigService::ThemeMode mode) {
        if (ThemeSwitcher *switcher = themes())
            switcher->setThemeMode(mode);
        refreshTitle();
    };
    const auto seed = [](const QColor &colour) {
        if (ThemeSwitcher *switcher = themes())
            switcher->useSeedColour(colour);
    };
    // Each inner list becomes one row, in this order. The loop below places two extra widgets by
    // row index, so adding or moving a row near the top also moves them.
    const QList<QList<Button>> rows{
        {{QStringLiteral(u"切换英文"), [c] { c->_switchI18n(QStringLiteral("en_US")); }},
         {QStringLiteral(u"切换中文"), [c] { c->_switchI18n(QStringLiteral("zh_CN")); }},
         {QStringLiteral(u"跟随系统"), [c] { c->_switchSystemI18n(); }}},
        {{QStringLiteral("Light"), [setMode] { setMode(ConfigService::ThemeMode::Light); }},
         {QStringLiteral("Dark"), [setMode] { setMode(ConfigService::ThemeMode::Dark); }},
         {QStringLiteral("System"), [setMode] { setMode(ConfigService::ThemeMode::System); }}},
        {{QStringLiteral("Green"), [seed] { seed(QColor(Qt::green)); }},
         {QStringLiteral(u"粉色"), [seed] { seed(QColor(0xFFFF4081u)); }},
         {QStringLiteral("Reset Theme"), [this] {
              if (ThemeSwitcher *switcher = themes())
                  switcher->resetTheme();
              refreshTitle();
          }}},
        {{QStringLiteral(u"测试保存数据"), [c] { c->_testSaveData(); }},
         {QStringLiteral(u"清空测试数据"), [c] { c->_testCleanData(); }},
         {QStringLiteral(u"查询数据总数"), [c] { c->_selectCount(); }}},
        {{QStringLiteral(u"删除设置页相关配置"), [c] { c->_deleteSettingPageCache(); }}},
        {{QStringLiteral(u"批量发送ping"), [c] { c->_testIsolate(); }}},
        {{QStringLiteral(u"测试查找机器"), [c] { c->_testScanMachine(); }}},
        {{QStringLiteral(u"添加dna"), [c] { c->_addCustomField(QStringLiteral("dna")); }},
         {QStringLiteral(u"添加status"), [c] { c->_addCustomField(QStringLiteral("status")); }},
         {QStringLiteral(u"添加when"), [c] { c->_addCustomField(QStringLiteral("when")); }}},
        {{QStringLiteral(u"删除dna"), [c] { c->_removeCustomField(QStringLiteral("dna")); }},
         {QStringLiteral(u"删除status"), [c] { c->_removeCustomField(QStringLiteral("status")); }},
         {QStringLiteral(u"删除when"), [c] { c->_removeCustomField(QStringLiteral("when")); }}},
        {{QStringLiteral("success"), [] {
              Loading::show(0, QStringLiteral(u"加载中"));
              Loading::dismiss(1000);
          }}},
    };

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    // The click connection stores its own copy of the action, so the buttons keep working after
    // the local table is gone. The trailing stretch packs a short row to the left.
    const auto addRow = [body, column](const QList<Button> &buttons) {
        auto *row = new QHBoxLayout;
        for (const Button &button : buttons) {
            auto *push = new QPushButton(button.label, body);
            connect(push, &QPushButton::clicked, body, button.action);
            row->addWidget(push);
        }
        row->addStretch(1);
        column->addLayout(row);
    };
    for (qsizetype index = 0; index < rows.size(); ++index) {
        addRow(rows.at(index));
        // Indexes count from 0: the flat button follows the fourth row (save, clear and count
        // data), and the animation follows the fifth (delete the settings page's configuration).
        if (index == 3) {
            // The tap feedback of a plain box that does nothing.
            auto *ink = new QPushButton(QStringLiteral(u"测试InkWell"), body);
            ink->setFlat(true);
            ink->setFixedSize(200, 50);
            column->addWidget(ink);
        } else if (index == 4) {
            // Our own moving picture.
            column->addWidget(new BusyAnimation(body), 0, Qt::AlignLeft);
        }
    }
    column->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the body, which was created without a parent. The body's
    // layout is already in place, as setWidget() requires, and widgetResizable lets the body
    // follow the width of the view.
    scroll->setWidget(body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);

    if (ThemeSwitcher *switcher = themes())
        connect(switcher, &ThemeSwitcher::themeChanged, this, &TestPage::refreshTitle);
    // The constructor sets the title nowhere else, so its first text comes through this binding,
    // as do the later ones after a language change.
    TranslationBinding::bind(this, [this] { refreshTitle(); });
    logger.i(QStringLiteral(u"Test页面挂载完毕"));
}

TestPage::~TestPage()
{
    logger.i(QStringLiteral(u"Test页面已经销毁"));
}

// Only the page name is translated; the mode is appended as written, for example "测试页面 - Dark".
void TestPage::refreshTitle()
{
    const ThemeSwitcher *switcher = themes();
    m_title->setText(TranslationBinding::tr(QStringLiteral(u"测试页面")) + QStringLiteral(" - ")
                     + modeName(switcher ? switcher->mode() : ConfigService::ThemeMode::System));
}
