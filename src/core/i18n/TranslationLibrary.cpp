/*
 * Merges the generated and the hand-kept entries into one key-to-text hash per language. Each hash
 * is built on first use and kept for the rest of the run.
 */
#include "TranslationLibrary.h"

#include "ProgramTranslations.h"
#include "TranslationTable.h"

namespace {

TranslationLibrary::Table buildTable(bool chinese)
{
    TranslationLibrary::Table table;
    // The hand-kept entries go in last: insert() replaces the value of a key already there, so
    // they win over a generated entry with the same key.
    for (const auto *entries : {&TranslationTable::entries(), &ProgramTranslations::entries()}) {
        for (const TranslationTable::Entry &entry : *entries)
            table.insert(QString::fromUtf16(entry.key), QString::fromUtf16(chinese ? entry.chinese : entry.english));
    }
    return table;
}

} // namespace

const TranslationLibrary::Table &TranslationLibrary::enUs()
{
    static const Table table = buildTable(false);
    return table;
}

const TranslationLibrary::Table &TranslationLibrary::zhCn()
{
    static const Table table = buildTable(true);
    return table;
}

const QHash<QString, TranslationLibrary::Table> &TranslationLibrary::keys()
{
    static const QHash<QString, Table> tables = {
        {QStringLiteral("en"), enUs()},
        {QStringLiteral("zh"), zhCn()},
    };
    return tables;
}
