/*
 * Wraps a circular icon button with a margin at its end and routes its click either to the owner's
 * callback or to ModalSheet.
 */
#include "SheetCloseButton.h"

#include "ui/i18n/TranslationBinding.h"
#include "ui/sheet/CircularIconButton.h"
#include "ui/sheet/ModalSheet.h"

#include <QHBoxLayout>

SheetCloseButton::SheetCloseButton(std::function<void()> onClosed, QWidget *parent)
    : QWidget(parent)
    , m_button(new CircularIconButton(this))
    , m_onClosed(std::move(onClosed))
{
    m_button->setObjectName(QStringLiteral("sheetCloseButton"));
    // An icon alone: assistive technology reads its name in the interface language.
    TranslationBinding::bind(m_button, [this] { m_button->setAccessibleName(TranslationBinding::tr(QStringLiteral(u"关闭"))); });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, endSpace, 0);
    layout->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, [this]() {
        // A given callback replaces the default entirely, so it has to close the sheet itself. The
        // default closes the window's top sheet, found through this widget.
        if (m_onClosed)
            m_onClosed();
        else
            ModalSheet::closeTop(this);
    });
}
