/*
 * Gives the settings panels their frame, their shared header parts and a way to refresh by
 * replacing all content. A rebuild is triggered by the controller's updated signal when it names
 * this panel's id, by a language change and by a theme change. Subclasses supply build() and call
 * rebuild() once from their own constructor, since this constructor does not create any content.
 */
#include "SettingPanel.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "core/i18n/Translator.h"
#include "core/service/ServiceRegistry.h"
#include "settings/PcSettingController.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeSwitcher.h"
#include "ui/sheet/ComboChoice.h"

SettingPanel::SettingPanel(PcSettingController *controller, const QString &updateId, QWidget *parent)
    : QFrame(parent)
    , m_controller(controller)
    , m_updateId(updateId)
{
    setObjectName(QStringLiteral("settingPanel"));
    // The id selector keeps the rounded background on the panel itself and off its child widgets.
    setStyleSheet(QStringLiteral("#settingPanel { border-radius: 15px; background-color: palette(alternate-base); }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    // One signal serves several panels, so each rebuilds only when its own id is in the list.
    connect(controller, &PcSettingController::updated, this, [this](const QStringList &ids) {
        if (ids.contains(m_updateId))
            rebuild();
    });
    // The panel's texts are translated once, while they are built, so a new language needs new
    // content.
    connect(&Translator::instance(), &Translator::languageChanged, this, [this] { rebuild(); });
    // Icons are drawn in the theme's colours: a theme switch draws them again.
    if (auto *themes = ServiceRegistry::instance().find<ThemeSwitcher>())
        connect(themes, &ThemeSwitcher::themeChanged, this, [this] { rebuild(); });
}

// The button has no parent yet; the caller must add it to a layout, as the subclasses do in
// build().
QPushButton *SettingPanel::addButton(const QString &objectName, const QString &icon)
{
    auto *add = new QPushButton(AppIcons::icon(icon, AppTheme::currentScheme().onSurface, 18),
                                translated(QStringLiteral(u"新增")));
    add->setObjectName(objectName);
    return add;
}

void SettingPanel::addDescription(QVBoxLayout *content, const QString &key)
{
    auto *description = new QLabel(translated(key));
    description->setObjectName(QStringLiteral("description"));
    description->setWordWrap(true);
    // Limits the description to about two lines. With a line spacing of 16 px the limit is 36 px.
    description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 4);
    content->addWidget(description);
}

void SettingPanel::addFarmHeader(QVBoxLayout *content, QPushButton *add)
{
    auto *header = new QHBoxLayout;
    header->addWidget(add);
    header->addStretch();
    header->addWidget(farmDropdown());
    content->addLayout(header);
}

void SettingPanel::addDivider(QVBoxLayout *content)
{
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    content->addWidget(divider);
}

// Makes the farm box with the farms' names as captions and their ids as data. It has no parent
// until addFarmHeader() puts it in the header.
QComboBox *SettingPanel::farmDropdown()
{
    auto *farms = new QComboBox;
    ComboChoice::follow(farms);
    farms->setObjectName(QStringLiteral("farmDropdown"));
    farms->setFixedWidth(170);
    // A temporarily chosen farm takes precedence over the current one. With an empty temporary id
    // and the current id "7", farm 7 is selected.
    const QString shownId = controller()->tempPlaceId().isEmpty() ? controller()->currentPlaceId()
                                                                  : controller()->tempPlaceId();
    for (const Place &place : controller()->placeList())
        farms->addItem(place.placeName.value_or(QString()), place.id.value_or(QString()));
    // Without the check for an empty id, findData() could pick a farm that has no id, because its
    // data is an empty string too.
    farms->setCurrentIndex(shownId.isEmpty() ? -1 : farms->findData(shownId));
    // activated reports only the user's choices, so selecting the farm above does not switch
    // anything.
    connect(farms, &QComboBox::activated, this, [this, farms](int index) {
        controller()->switchTmpPlace(farms->itemData(index).toString());
    });
    return farms;
}

// Replaces the whole content, so whatever lives only in the widgets, such as a scroll position or
// a table selection, is lost unless build() restores it.
void SettingPanel::rebuild()
{
    // The old content leaves the tree at once but is deleted later: the rebuild may run
    // inside a signal of one of its own widgets.
    if (m_body) {
        layout()->removeWidget(m_body);
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    // The layout is installed on m_body before build() runs, so parentless widgets added to it
    // become children of m_body and are deleted with it at the next rebuild.
    auto *content = new QVBoxLayout(m_body);
    content->setContentsMargins(0, 0, 0, 0);
    build(content);
    layout()->addWidget(m_body);
}

// Returns plain text for the language in use now; it does not follow later changes by itself.
QString SettingPanel::translated(const QString &key)
{
    return Translator::instance().translate(key);
}
