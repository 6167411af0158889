#pragma once

#include "core/model/KeyValueModel.h"

#include <QColor>
#include <QList>
#include <QString>

class QTextEdit;

// The per-address lists of the command and upgrade sheets: each address, and under it its
// text passed through the translation lookup. Both are the miners' own texts, written as
// plain text and never read as markup.
class KeyedTextList
{
public:
    struct Look
    {
        QColor addressColour;
        QColor textColour;
        int gap = 10;     // between entries
        int trailing = 0; // after the last
    };

    KeyedTextList() = delete;

    static void fill(QTextEdit *list, const QList<KeyValueModel<QString>> &entries, const Look &look);
};
