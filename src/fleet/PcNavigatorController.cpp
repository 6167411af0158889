/*
 * Keeps the index of the selected rail page and turns the two link requests into confirmed browser
 * openings. A new index is stored before the view is told, so it is kept even while no view is
 * attached. After a page change, and when ready, `updated` goes out with updateId.
 */
#include "PcNavigatorController.h"

#include "core/constant/HiConstant.h"
#include "core/log/Logger.h"
#include "fleet/PcNavigatorView.h"

#include <QPointer>
#include <QUrl>

const QString PcNavigatorController::updateId = QStringLiteral("pc_navigator");

PcNavigatorController::PcNavigatorController(QObject *parent)
    : QObject(parent)
    , m_destinations{
          {QStringLiteral(u"主页"), QStringLiteral("home-outline"), QStringLiteral("home")},
          {QStringLiteral(u"设置"), QStringLiteral("settings-outline"), QStringLiteral("settings")},
      }
{
}

void PcNavigatorController::handleScreenChanged(int index)
{
    m_selectedIndex = index;
    if (m_view)
        m_view->showPage(index);
    emit updated(updateId);
}

void PcNavigatorController::jumpToVarnelHomePage()
{
    openAfterConfirmation(HiConstant::varnel_home_url());
}

void PcNavigatorController::jumpToAfterSalePage()
{
    openAfterConfirmation(HiConstant::varnel_after_url());
}

void PcNavigatorController::openAfterConfirmation(const QUrl &url)
{
    if (!m_view)
        return;
    // The answer may come after this controller is deleted or its view detached, so the callback
    // holds a guarded pointer and its own copy of the address, and tests both pointers again.
    QPointer<PcNavigatorController> self(this);
    m_view->confirm(QStringLiteral(u"确认"), QStringLiteral(u"此操作会打开浏览器"), QStringLiteral(u"确定"),
                    QStringLiteral(u"取消"), [self, url](bool ok) {
                        if (!ok || !self || !self->m_view)
                            return;
                        if (!self->m_view->openExternalUrl(url))
                            logger.i(QStringLiteral(u"失败, 无法打开 ") + url.toString() + QLatin1Char(' '));
                    });
}

void PcNavigatorController::onReady()
{
    emit updated(updateId);
}

void PcNavigatorController::onClose()
{
    m_view = nullptr;
}
