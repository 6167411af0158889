/*
 * Joins the settings controller to its widgets. The controller holds the selected category; a tap
 * changes it there, and its update signal brings the page back to rebuildCategories(), which
 * restyles the buttons and switches the panel. In the other direction the controller uses the page
 * as its view for dialogs, loading signs, sheets and the theme. One index links category, button
 * and panel, so their orders must agree.
 */
#include "PcSettingPage.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "core/service/ServiceRegistry.h"
#include "settings/PcSettingController.h"
#include "settings/SettingUpdateIds.h"
#include "ui/dialog/AlertDialog.h"
#include "ui/dialog/ConfirmDialog.h"
#include "ui/dialog/DialogBarrier.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/loading/Loading.h"
#include "ui/settings/BasicSetting.h"
#include "ui/settings/CategoryButton.h"
#include "ui/settings/LoginCredentialsSetting.h"
#include "ui/settings/PlaceSetting.h"
#include "ui/settings/PoolSetting.h"
#include "ui/settings/ScanIPSetting.h"
#include "ui/settings/ScheduleSetting.h"
#include "ui/settings/WarningSetting.h"
#include "ui/sheet/ModalSheet.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeSwitcher.h"
#include "ui/sheet/ChoiceToggle.h"
#include "ui/sheet/CurrentPageOnly.h"

namespace {

constexpr int categoryWidth = 170;
constexpr int categoryHeight = 40;

} // namespace

// Members are initialised in declaration order: m_registeredHere gets its false first, then
// findOrRegister() can set it through the pointer. Declared after m_controller, it would have that
// answer overwritten by the default.
PcSettingPage::PcSettingPage(QWidget *parent)
    : QWidget(parent)
    , m_controller(PcSettingController::findOrRegister(&m_registeredHere))
    , m_panels(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("PcSettingPage"));
    m_controller->setView(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *categories = new QWidget(this);
    categories->setObjectName(QStringLiteral("categoryList"));
    categories->setFixedWidth(categoryWidth);
    auto *column = new QVBoxLayout(categories);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int index = 0; index < m_controller->categoryList().size(); ++index) {
        auto *button = new CategoryButton(categories);
        button->setObjectName(QStringLiteral("category%1").arg(index));
        button->setFixedHeight(categoryHeight);
        // The button asks the controller whether it is chosen and keeps no selection of its own;
        // the index is captured by value because the loop variable is gone by the time of a tap.
        ChoiceToggle::follow(
            button, [this, index] { return index == m_controller->selectedCategoryIndex(); },
            [this, index] { m_controller->onCategoryTap(index); });
        column->addWidget(button);
        m_categoryButtons.append(button);
    }
    column->addStretch();
    row->addWidget(categories);

    m_panels->setObjectName(QStringLiteral("panels"));
    // The order here must follow categoryList(), because rebuildCategories() uses the selected
    // index for the stack too: index 0 shows BasicSetting and index 6 LoginCredentialsSetting.
    m_panels->addWidget(new BasicSetting(m_controller, m_panels));
    m_panels->addWidget(new PlaceSetting(m_controller, m_panels));
    m_panels->addWidget(new ScanIPSetting(m_controller, m_panels));
    m_panels->addWidget(new PoolSetting(m_controller, m_panels));
    m_panels->addWidget(new WarningSetting(m_controller, m_panels));
    m_panels->addWidget(new ScheduleSetting(m_controller, m_panels));
    m_panels->addWidget(new LoginCredentialsSetting(m_controller, m_panels));
    CurrentPageOnly::follow(m_panels);
    row->addWidget(m_panels, 1);

    connect(m_controller, &PcSettingController::updated, this, [this](const QStringList &ids) {
        if (ids.contains(SettingUpdateIds::leftNav) || ids.contains(SettingUpdateIds::pcSetting))
            rebuildCategories();
    });
    // Placed after the buttons and panels are made, since rebuildCategories() touches both.
    TranslationBinding::bind(this, [this] { rebuildCategories(); });
    // The button styles hold colour values as text, so a theme change has to write them again.
    // Without a registered switcher the page works, but has no such signal to follow.
    if (auto *themes = ServiceRegistry::instance().find<ThemeSwitcher>())
        connect(themes, &ThemeSwitcher::themeChanged, this, &PcSettingPage::rebuildCategories);
}

// A page that registered the controller closes it and then removes the registration. A page that
// found one only withdraws itself as the view, and first checks that the same controller is still
// registered, so that a pointer to one already removed is compared but not used.
PcSettingPage::~PcSettingPage()
{
    if (m_registeredHere) {
        m_controller->onClose();
        ServiceRegistry::instance().remove<PcSettingController>();
    } else if (ServiceRegistry::instance().find<PcSettingController>() == m_controller) {
        m_controller->setView(nullptr);
    }
}

// Updates the existing buttons in place. They are made once, in the constructor, so categoryList()
// must not become shorter than it was then.
void PcSettingPage::rebuildCategories()
{
    const auto &categories = m_controller->categoryList();
    const int selected = m_controller->selectedCategoryIndex();
    for (int index = 0; index < m_categoryButtons.size(); ++index) {
        QPushButton *button = m_categoryButtons.at(index);
        button->setText(TranslationBinding::tr(categories.at(index).name.value_or(QString())));
        button->setChecked(index == selected);
        // The chosen category on the theme's primary colour, like the rail's selection.
        const ColorScheme &scheme = AppTheme::currentScheme();
        button->setStyleSheet(index == selected
                                  ? QStringLiteral("QPushButton { text-align: left; padding-left: 12px; border-radius: 8px;"
                                                   " background: %1; color: %2; border: none; }")
                                        .arg(scheme.primary.name(), scheme.onPrimary.name())
                                  : QStringLiteral("QPushButton { text-align: left; padding-left: 12px; "
                                                   "background: transparent; border: none; }"));
    }
    m_panels->setCurrentIndex(selected);
}

// Returns at once; `answer` arrives later, with true only when the OK button was clicked. Cancel
// or Escape gives false, so the caller hears of a refusal as well.
void PcSettingPage::confirmDelete(const QString &messageKey, std::function<void(bool)> answer)
{
    // The parent is the top-level window, not the page, so the box does not go away with the page
    // alone.
    auto *box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("confirmDelete"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogBarrier::cover(box);
    box->setWindowTitle(TranslationBinding::tr(QStringLiteral(u"确认删除")));
    box->setText(TranslationBinding::tr(QStringLiteral(u"确认删除")));
    box->setInformativeText(TranslationBinding::tr(messageKey));
    box->setTextFormat(Qt::PlainText);
    QPushButton *cancel = box->addButton(TranslationBinding::tr(QStringLiteral(u"取消")), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *ok = box->addButton(TranslationBinding::tr(QStringLiteral(u"确定")), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::currentScheme().errorText.name()));
    // Enter on the opened box cancels, so a deletion takes a deliberate choice.
    box->setDefaultButton(cancel);
    AlertDialog::fitWidth(box, ConfirmDialog::minimumWidth);
    QPointer<QPushButton> okGuard(ok);
    QPointer<QMessageBox> boxGuard(box);
    // The clicked button is read now, while the box exists; the queued call carries only the
    // resulting bool, because WA_DeleteOnClose removes the box. The application object is the
    // call's context, so the answer is delivered even if the page has gone.
    connect(box, &QMessageBox::finished, box, [boxGuard, okGuard, answer = std::move(answer)] {
        const bool confirmed = boxGuard && okGuard && boxGuard->clickedButton() == okGuard;
        // The answer may delete the page; it runs after the dialog has closed.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [answer, confirmed] { answer(confirmed); }, Qt::QueuedConnection);
    });
    box->open();
}

void PcSettingPage::alert(const QString &titleKey, const QString &message)
{
    AlertDialog::open(this, titleKey, message, QStringLiteral(u"确定"), QStringLiteral("settingAlert"));
}

void PcSettingPage::showLoading()
{
    Loading::show();
}

void PcSettingPage::showSuccess(int delayMs)
{
    Loading::success(delayMs);
}

void PcSettingPage::dismissLoading(int delayMs)
{
    Loading::dismiss(delayMs);
}

void PcSettingPage::closeSheet()
{
    ModalSheet::closeTop(this);
}

void PcSettingPage::openFolder(const QString &path)
{
    // fromLocalFile() takes the path literally; parsed as a URL, a folder name with # or % would
    // be misread.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void PcSettingPage::applyTheme(ConfigService::ThemeMode mode)
{
    // Without a registered switcher the request has no effect.
    if (auto *switcher = ServiceRegistry::instance().find<ThemeSwitcher>())
        switcher->setThemeMode(mode);
}
