/*
 * Makes labels of a fixed pixel size and ties texts and accessible names to the language through
 * callbacks that run again on a change.
 */
#include "CompactText.h"

#include "ui/i18n/TranslationBinding.h"

#include <QLabel>

QLabel *CompactText::translated(const QString &key, int pixelSize, QWidget *parent)
{
    QLabel *label = plain(pixelSize, parent);
    TranslationBinding::bind(label, [label, key] { label->setText(TranslationBinding::tr(key)); });
    return label;
}

QLabel *CompactText::plain(int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The default format would guess, and take text that looks like HTML as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

void CompactText::bindName(QWidget *widget, const std::function<QString()> &name)
{
    TranslationBinding::bind(widget, [widget, name] { widget->setAccessibleName(name()); });
}
