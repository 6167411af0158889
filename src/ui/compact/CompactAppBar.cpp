/*
 * Builds the top bar of a pushed page, and a delete button on its own, from one shared icon-button
 * helper. Icon colours come in as functions, so a redraw asks the theme afresh instead of keeping
 * the colour of construction time. Accessible names are bound in the same way through CompactText,
 * which makes them again after a language change.
 */
#include "CompactAppBar.h"

#include "ui/app/Navigator.h"
#include "ui/compact/CompactText.h"
#include "ui/i18n/CustomMaterialLocalizations.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <functional>

namespace {

// An icon button whose icon is drawn again at every theme switch, in the colour `ink` gives.
QToolButton *iconButton(const QString &icon, const std::function<QColor()> &ink, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(25, 25));
    // The lambda holds its own copies of the icon name and the colour function, since it runs
    // again long after this call has returned.
    ThemeBinding::bind(button, [button, icon, ink] { button->setIcon(AppIcons::icon(icon, ink(), 25)); });
    return button;
}

QColor onSurface()
{
    return AppTheme::currentScheme().onSurface;
}

} // namespace

QWidget *CompactAppBar::make(const QString &titleKey, QWidget *page, QToolButton **action)
{
    auto *bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("compactAppBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 6, 10, 6);
    QToolButton *back = iconButton(QStringLiteral("back"), onSurface, QStringLiteral("backAction"), bar);
    CompactText::bindName(back, &CustomMaterialLocalizations::backButtonTooltip);
    // With the page as context object, the connection ends when the page is destroyed. A click
    // without a Navigator instance does nothing.
    QObject::connect(back, &QToolButton::clicked, page, [] {
        if (Navigator *navigator = Navigator::instance())
            navigator->pop();
    });
    row->addWidget(back);
    QLabel *title = CompactText::translated(titleKey, 20, bar);
    title->setObjectName(QStringLiteral("compactAppBarTitle"));
    // The stretch gives the title all spare width, which pushes the add button to the right edge.
    row->addWidget(title, 1);
    if (action) {
        *action = iconButton(QStringLiteral("add-circle-outline"), onSurface, QStringLiteral("addAction"), bar);
        // It opens the dialog of that title.
        CompactText::bindName(*action, [] { return TranslationBinding::tr(QStringLiteral(u"新增")); });
        row->addWidget(*action);
    }
    return bar;
}

QToolButton *CompactAppBar::deleteButton(const QString &name, const QString &item, QWidget *parent)
{
    QToolButton *button = iconButton(
        QStringLiteral("delete-outline"), [] { return AppTheme::currentScheme().error; }, name, parent);
    // Only the tooltip part follows the language; the item is captured by value and joined on as
    // the caller gave it.
    CompactText::bindName(button, [item] { return CustomMaterialLocalizations::deleteButtonTooltip() + u' ' + item; });
    return button;
}
