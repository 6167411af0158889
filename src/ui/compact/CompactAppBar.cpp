#include "CompactAppBar.h"

#include "ui/app/Navigator.h"
#include "ui/compact/CompactIcons.h"
#include "ui/compact/CompactText.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

QToolButton *iconButton(const QIcon &icon, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(25, 25));
    return button;
}

} // namespace

QWidget *CompactAppBar::make(const QString &titleKey, QWidget *page, QToolButton **action)
{
    auto *bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("compactAppBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 6, 10, 6);
    const QColor colour = AppTheme::currentScheme().onSurface;
    QToolButton *back = iconButton(CompactIcons::icon(QStringLiteral("back"), colour, 25), QStringLiteral("backAction"), bar);
    QObject::connect(back, &QToolButton::clicked, page, [] {
        if (Navigator *navigator = Navigator::instance())
            navigator->pop();
    });
    row->addWidget(back);
    QLabel *title = CompactText::translated(titleKey, 20, bar);
    title->setObjectName(QStringLiteral("compactAppBarTitle"));
    row->addWidget(title, 1);
    if (action) {
        *action = iconButton(AppIcons::icon(QStringLiteral("add-circle-outline"), colour, 25),
                             QStringLiteral("addAction"), bar);
        row->addWidget(*action);
    }
    return bar;
}

QToolButton *CompactAppBar::deleteButton(const QString &name, QWidget *parent)
{
    return iconButton(AppIcons::icon(QStringLiteral("delete-outline"), AppTheme::currentScheme().error, 25), name,
                      parent);
}
