#pragma once

#include <QHash>
#include <QString>

// The two translation tables, by language code: "en" and "zh".
class TranslationLibrary
{
public:
    using Table = QHash<QString, QString>;

    static const Table &enUs();
    static const Table &zhCn();
    static const QHash<QString, Table> &keys();
};
