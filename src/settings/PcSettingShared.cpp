/*
 * Supplies the settings controller's files with messages, record ids and access to the fleet
 * page's controller, and keeps no state of its own. requiredKey returns a key still to be
 * translated, while the message functions return finished text in the interface language.
 */
#include "PcSettingShared.h"

#include <QUuid>

#include "core/i18n/Translator.h"
#include "core/service/ServiceRegistry.h"
#include "fleet/PcHomeController.h"

namespace PcSettingShared {

QString requiredKey()
{
    return QStringLiteral(u"该字段为必填项");
}

PcHomeController *homeController()
{
    return ServiceRegistry::instance().find<PcHomeController>();
}

QString newId()
{
    // The form without braces has 36 characters; removing its four hyphens leaves 32.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-'));
}

QString controlCharacterMessage()
{
    return Translator::instance().inLanguage(QStringLiteral(u"不能包含换行、制表符或其他控制字符"),
                                             QStringLiteral("Must not contain line breaks, tabs or other control characters"));
}

QString fieldSeparatorMessage()
{
    return Translator::instance().inLanguage(QStringLiteral(u"不能包含 \",\" 或 \"|\""),
                                             QStringLiteral("Must not contain \",\" or \"|\""));
}

QString notSavedMessage(const QString &zhWhat, const QString &enWhat, const QString &reason)
{
    // The reason is appended as it came, in either language: "The trigger" and "disk full" give
    // "The trigger was not saved: disk full".
    return Translator::instance().inLanguage(zhWhat + QStringLiteral(u"未保存: "), enWhat + QStringLiteral(" was not saved: "))
           + reason;
}

QString notDeletedMessage(const QString &zhWhat, const QString &enWhat, const QString &reason)
{
    return Translator::instance().inLanguage(zhWhat + QStringLiteral(u"未删除: "), enWhat + QStringLiteral(" was not deleted: "))
           + reason;
}

} // namespace PcSettingShared
