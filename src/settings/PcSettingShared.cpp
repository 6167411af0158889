#include "PcSettingShared.h"

#include <QUuid>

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
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-'));
}

} // namespace PcSettingShared
