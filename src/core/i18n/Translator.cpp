/*
 * Holds the current language code and turns keys into texts through TranslationLibrary. Nothing
 * looked up is cached, so a change of language shows at the next call.
 */
#include "Translator.h"

#include "TranslationLibrary.h"

#include "core/log/Logger.h"

#include <QRegularExpression>

Translator &Translator::instance()
{
    // The program's translator gives the program's log its words too.
    static Translator &translator = []() -> Translator & {
        static Translator made;
        made.m_givesLogWords = true;
        // The language starts as "en", so a first setLanguage("en") returns early; without this
        // call the log would keep its Chinese key text.
        made.showLanguageInLog();
        return made;
    }();
    return translator;
}

Translator::Translator(QObject *parent)
    : QObject(parent)
{
}

void Translator::setLanguage(const QString &code)
{
    static const QRegularExpression countryPart(QStringLiteral("[_-].*$"));
    QString language = code;
    language.remove(countryPart);
    language = language.toLower();
    // Compared after trimming and lowering: going from "en_US" to "EN-gb" gives "en" both times
    // and signals nothing.
    if (language == m_language)
        return;
    m_language = language;
    // The log's words and m_language are updated before the signal, so slots already see the new
    // language.
    showLanguageInLog();
    emit languageChanged(m_language);
}

void Translator::showLanguageInLog() const
{
    if (m_givesLogWords)
        Logger::setDroppedLinesWords(translate(QString::fromUtf16(Logger::droppedLinesKey)));
}

QString Translator::language() const
{
    return m_language;
}

QString Translator::inLanguage(const QString &chinese, const QString &english) const
{
    return m_language.startsWith(QStringLiteral("zh")) ? chinese : english;
}

QString Translator::translate(const QString &key) const
{
    return lookup(m_language, key);
}

QString Translator::translate(const QString &key, const Parameters &parameters) const
{
    QString text = lookup(m_language, key);
    // Each pass works on the result of the last, so a value containing a later "@name" is expanded
    // too, and "@a" given before "@ab" would break the longer one.
    for (const auto &[name, value] : parameters)
        text.replace(QLatin1Char('@') + name, value);
    return text;
}

QString Translator::lookup(const QString &language, const QString &key)
{
    const auto &tables = TranslationLibrary::keys();
    const auto table = tables.constFind(language);
    if (table != tables.constEnd()) {
        const auto text = table->constFind(key);
        if (text != table->constEnd())
            return *text;
    }
    const auto &english = TranslationLibrary::enUs();
    const auto text = english.constFind(key);
    return text != english.constEnd() ? *text : key;
}
