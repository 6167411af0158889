/*
 * Keeps one QTranslator for Qt's own texts and reloads it through load() whenever the Translator's
 * language changes.
 */
#include "QtTranslations.h"

#include "core/i18n/Translator.h"
#include "core/log/Logger.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

void load(QTranslator *qt, const QString &language)
{
    // The old texts go first, so English or a failed load leaves Qt's built-in texts and not those
    // of the previous language.
    QCoreApplication::removeTranslator(qt);
    // Qt's texts are English already.
    if (language == u"en")
        return;
    if (!qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        logger.i(QStringLiteral("Qt's own texts have no translation for %1 in %2; they stay English")
                     .arg(language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        return;
    }
    QCoreApplication::installTranslator(qt);
}

} // namespace

namespace QtTranslations {

void follow()
{
    // The static initialiser connects once, so a further call to follow() only reloads; the load
    // below covers the current language, for which no signal comes.
    static QTranslator *const qt = [] {
        auto *translator = new QTranslator(QCoreApplication::instance());
        QObject::connect(&Translator::instance(), &Translator::languageChanged, translator,
                         [translator](const QString &language) { load(translator, language); });
        return translator;
    }();
    load(qt, Translator::instance().language());
}

} // namespace QtTranslations
