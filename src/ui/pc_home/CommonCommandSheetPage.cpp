/*
 * Builds a body with the busy animation above a translated, centred label and hands it to a
 * SheetPage that has its top bar switched off.
 */
#include "CommonCommandSheetPage.h"

#include "ui/i18n/TranslationBinding.h"
#include "ui/pc_home/BusyAnimation.h"
#include "ui/sheet/SheetPage.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget *CommonCommandSheetPage::build()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("common_command_sheet_page"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 24, 24, 24);
    // This stretch and the equal one after the label share the spare height, which keeps the
    // picture and the text vertically centred.
    layout->addStretch(1);
    layout->addWidget(new BusyAnimation(body), 0, Qt::AlignHCenter);
    auto *text = new QLabel(body);
    text->setObjectName(QStringLiteral("busyText"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    TranslationBinding::bind(text, [text]() { text->setText(TranslationBinding::tr(QStringLiteral(u"指令正在执行中"))); });

    SheetPage::Parts parts;
    parts.body = body;
    parts.topBar = false;
    return new SheetPage(parts);
}
