#include "SettingPage.h"

#include "compact/SettingViewModel.h"
#include "core/service/ServiceRegistry.h"
#include "ui/compact/CompactText.h"

#include <QLabel>
#include <QVBoxLayout>

SettingPage::SettingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingPage"));
    ServiceRegistry::instance().find<SettingViewModel>();
    QLabel *title = CompactText::translated(QStringLiteral(u"设置"), 20, this);
    title->setObjectName(QStringLiteral("settingTitle"));
    title->setContentsMargins(16, 10, 16, 10);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addStretch();
}
