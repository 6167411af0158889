#include "SettingPanel.h"

#include <QStringList>
#include <QVBoxLayout>

#include "core/i18n/Translator.h"
#include "settings/PcSettingController.h"

SettingPanel::SettingPanel(PcSettingController *controller, const QString &updateId, QWidget *parent)
    : QFrame(parent)
    , m_controller(controller)
    , m_updateId(updateId)
{
    setObjectName(QStringLiteral("settingPanel"));
    setStyleSheet(QStringLiteral("#settingPanel { border-radius: 15px; background-color: palette(alternate-base); }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    connect(controller, &PcSettingController::updated, this, [this](const QStringList &ids) {
        if (ids.contains(m_updateId))
            rebuild();
    });
    connect(&Translator::instance(), &Translator::languageChanged, this, [this] { rebuild(); });
}

void SettingPanel::rebuild()
{
    // The old content leaves the tree at once but is deleted later: the rebuild may run
    // inside a signal of one of its own widgets.
    if (m_body) {
        layout()->removeWidget(m_body);
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto *content = new QVBoxLayout(m_body);
    content->setContentsMargins(0, 0, 0, 0);
    build(content);
    layout()->addWidget(m_body);
}

QString SettingPanel::translated(const QString &key)
{
    return Translator::instance().translate(key);
}
