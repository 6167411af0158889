/*
 * Draws the pool presets as a scrolling column of cards under an add button. The base class's
 * rebuild() calls build(), which reads poolList() and makes every card anew, so no card is ever
 * updated in place. Each card's buttons keep their own copy of the preset and pass it to the edit
 * sheet or to the controller.
 */
#include "PoolSetting.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/PcSettingController.h"
#include "settings/SettingUpdateIds.h"
#include "ui/settings/ElidedLabel.h"
#include "ui/settings/PasswordField.h"
#include "ui/settings/PoolSettingsSheetPage.h"
#include "ui/settings/SettingTable.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"

namespace {

// Every text keeps to one line and ends in an ellipsis when it does not fit.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    return new ElidedLabel(text, parent);
}

QToolButton *iconButton(const QString &name, const QString &icon, const QString &label, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    // The icon takes the theme's colour once, here. A theme switch reaches it only because the
    // panel is then rebuilt.
    button->setIcon(AppIcons::icon(icon, AppTheme::currentScheme().onSurface, 18));
    // The button shows no text, so the label serves as both its accessible name and its tooltip.
    button->setAccessibleName(label);
    button->setToolTip(button->accessibleName());
    button->setAutoRaise(true);
    return button;
}

} // namespace

PoolSetting::PoolSetting(PcSettingController *controller, QWidget *parent)
    : SettingPanel(controller, SettingUpdateIds::poolSetting, parent)
{
    // Called here and not in the base constructor, because a virtual call made there would not
    // reach this class's build().
    rebuild();
}

void PoolSetting::build(QVBoxLayout *content)
{
    addDescription(content, QStringLiteral(u"创建矿池描述"));

    auto *add = addButton(QStringLiteral("addPool"));
    // std::nullopt opens the sheet for a new preset, while the edit button of a card passes its
    // pool.
    connect(add, &QPushButton::clicked, this,
            [this] { PoolSettingsSheetPage::open(this, controller(), std::nullopt); });
    content->addWidget(add, 0, Qt::AlignLeft);

    // Widgets made without a parent here get one when they are added to a layout that is installed
    // on a widget.
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    content->addWidget(divider);

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("poolList"));
    auto *cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);
    for (const PoolModel &pool : controller()->poolList())
        cards->addWidget(card(pool));
    // The stretch takes up the spare height, so a few fixed-height cards stay at the top instead
    // of spreading out.
    cards->addStretch();
    auto *scroll = new QScrollArea;
    // Lets the list follow the width of the viewport, so the cards fill the panel.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The cards sit on the panel's own colour, like the other panels' tables.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > #poolList { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the list. The list already has its layout by now, which
    // QScrollArea needs to size it properly.
    scroll->setWidget(list);
    content->addWidget(scroll, 1);
}

// Builds one card: a surface with the texts on the left and three action buttons on the right. The
// card has no parent until build() adds it to the list's layout.
QWidget *PoolSetting::card(const PoolModel &pool)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("poolCard"));
    card->setFixedHeight(165);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);

    auto *surface = new QFrame(card);
    surface->setObjectName(QStringLiteral("poolSurface"));
    // The id selector limits the style to this frame, so the labels inside do not get a rounded
    // background of their own.
    surface->setStyleSheet(QStringLiteral("#poolSurface { border-radius: 8px; background: palette(base); }"));
    auto *lines = new QGridLayout(surface);
    lines->setColumnStretch(0, 1);
    lines->setColumnStretch(1, 4);
    QLabel *name = plainLabel(pool.name.value_or(QString()), surface);
    name->setObjectName(QStringLiteral("poolName"));
    QFont large = name->font();
    large.setPointSize(20);
    name->setFont(large);
    // The name spans both columns of grid row 0, so the labelled fields start at row 1.
    lines->addWidget(name, 0, 0, 1, 2);
    // Absent values are shown as empty text. The password goes through PasswordField::mask()
    // before it reaches a label, while the edit button's copy of the pool keeps the stored value.
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("Worker: "), pool.worker.value_or(QString())},
        {QStringLiteral("Pool 1: "), pool.pool1.value_or(QString())},
        {QStringLiteral("Pool 2: "), pool.pool2.value_or(QString())},
        {QStringLiteral("Pool 3: "), pool.pool3.value_or(QString())},
        {QStringLiteral("Password: "), PasswordField::mask(pool.password.value_or(QString()))},
    };
    for (int line = 0; line < fields.size(); ++line) {
        lines->addWidget(plainLabel(fields.at(line).first, surface), line + 1, 0);
        QLabel *value = plainLabel(fields.at(line).second, surface);
        value->setObjectName(QStringLiteral("poolValue%1").arg(line));
        lines->addWidget(value, line + 1, 1);
    }
    row->addWidget(surface, 1);

    auto *actions = new QVBoxLayout;
    QToolButton *edit = iconButton(QStringLiteral("editPool"), QStringLiteral("edit"), QStringLiteral("Edit"), card);
    QToolButton *copyButton = iconButton(QStringLiteral("copyPool"), QStringLiteral("copy"), QStringLiteral("Copy"), card);
    QToolButton *remove = SettingTable::deleteButton(QStringLiteral("deletePool"), card);
    // The lambdas copy the pool, since the parameter is a reference into the list build() is
    // walking and a click comes long after that loop.
    connect(edit, &QToolButton::clicked, this, [this, pool] { PoolSettingsSheetPage::open(this, controller(), pool); });
    connect(copyButton, &QToolButton::clicked, this, [this, pool] { controller()->copyPool(pool); });
    connect(remove, &QToolButton::clicked, this, [this, pool] { controller()->delPool(pool); });
    actions->addWidget(edit);
    actions->addWidget(copyButton);
    actions->addWidget(remove);
    row->addLayout(actions);
    return card;
}
