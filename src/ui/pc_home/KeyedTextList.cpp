/*
 * Refills a text edit through one cursor with two blocks per entry, the key and its translated
 * value, each with its own colour and bottom margin.
 */
#include "KeyedTextList.h"

#include "core/i18n/Translator.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

void KeyedTextList::fill(QTextEdit *list, const QList<KeyValueModel<QString>> &entries, const Look &look)
{
    list->clear();
    QTextCursor cursor(list->document());
    QTextCharFormat address;
    address.setForeground(look.addressColour);
    QTextCharFormat text;
    text.setForeground(look.textColour);
    const QTextBlockFormat addressBlock;
    QTextBlockFormat textBlock;
    textBlock.setBottomMargin(look.gap);
    QTextBlockFormat lastTextBlock;
    lastTextBlock.setBottomMargin(look.trailing);
    const Translator &translator = Translator::instance();
    // A cleared document still has one empty block, which the first key reuses; inserting another
    // would leave a blank line on top. Two entries therefore make four blocks.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(addressBlock, address);
        else
            cursor.setBlockFormat(addressBlock);
        cursor.insertText(entries.at(i).key, address);
        cursor.insertBlock(i + 1 == entries.size() ? lastTextBlock : textBlock, text);
        cursor.insertText(translator.translate(entries.at(i).value), text);
    }
}
