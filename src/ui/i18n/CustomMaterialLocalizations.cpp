/*
 * Looks up the two mode button labels with their Chinese text as the translation key, while the
 * two tooltips hand both their Chinese and their English wording straight to inLanguage().
 */
#include "CustomMaterialLocalizations.h"

#include "core/i18n/Translator.h"

QString CustomMaterialLocalizations::inputTimeModeButtonLabel()
{
    return Translator::instance().translate(QStringLiteral(u"切换到输入模式"));
}

QString CustomMaterialLocalizations::dialModeButtonLabel()
{
    return Translator::instance().translate(QStringLiteral(u"切换到表盘模式"));
}

QString CustomMaterialLocalizations::backButtonTooltip()
{
    return Translator::instance().inLanguage(QStringLiteral(u"返回"), QStringLiteral("Back"));
}

QString CustomMaterialLocalizations::deleteButtonTooltip()
{
    return Translator::instance().inLanguage(QStringLiteral(u"删除"), QStringLiteral("Delete"));
}
