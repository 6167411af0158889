/*
 * Applies a widget's texts at once and repeats that on languageChanged, with the owner as the
 * connection's context.
 */
#include "TranslationBinding.h"

#include "core/i18n/Translator.h"

#include <QObject>

void TranslationBinding::bind(QObject *owner, const std::function<void()> &apply)
{
    apply();
    QObject::connect(&Translator::instance(), &Translator::languageChanged, owner, [apply]() { apply(); });
}

QString TranslationBinding::tr(const QString &key)
{
    return Translator::instance().translate(key);
}
