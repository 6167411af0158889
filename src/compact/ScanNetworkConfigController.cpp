/*
 * Carries out the add, delete, count and on/off actions for segments, standing between the dialog
 * view and the settings view model. An add goes from the dialog through _checkSegment to
 * _addSegment, which expands the text, stores the addresses and then the list entry, and takes the
 * addresses out again when either write fails. Failures arrive as Result values and end in a log
 * line and an alert. The dialog callbacks hold a QPointer, because an answer can come after the
 * controller is gone.
 */
#include "ScanNetworkConfigController.h"

#include "compact/CompactDialogView.h"
#include "compact/SettingViewModel.h"
#include "core/db/ScanIpDao.h"
#include "core/i18n/Translator.h"
#include "core/log/Logger.h"
#include "core/log/OperatorAlerts.h"
#include "core/helpers/HiUtils.h"
#include "miner/ip/ParseIpUtils.h"
#include "miner/ip/SegmentRangeCheck.h"

#include <QPointer>
#include <QScopeGuard>

ScanNetworkConfigController::ScanNetworkConfigController(SettingViewModel &model, CompactDialogView &view,
                                                         QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_view(view)
{
}

std::optional<QString> ScanNetworkConfigController::_checkSegment(const QString &text) const
{
    if (text.isEmpty())
        return QStringLiteral(u"请输入网段");
    // Without a segment group there is nothing to compare with, and a group without a list counts
    // as an empty one. The text is then judged by its form alone.
    if (const std::optional<NetworkSegment> group = m_model.getCurrentSegment()) {
        for (const Segment &segment : group->segmentList.value_or(QList<Segment>())) {
            if (segment.segment == text) {
                logger.i(QStringLiteral(u"新增网段: 输入的网段 [") + text + QStringLiteral(u"] , 已经存在"));
                return QStringLiteral(u"网段已存在");
            }
        }
    }
    // The form is checked after the duplicate search and before the range check, so
    // hasReversedRange sees text that validatorSegment has accepted.
    if (const std::optional<QString> error = HiUtils::validatorSegment(text))
        return error;
    // A reversed range would be stored with no address.
    if (SegmentRangeCheck::hasReversedRange(text))
        return HiUtils::segmentErrorKey;
    return std::nullopt;
}

void ScanNetworkConfigController::_doAdd()
{
    QPointer<ScanNetworkConfigController> self(this);
    // With the controller gone, the check accepts the text, and the second callback then drops it
    // on its own test of self. A missing or empty text adds nothing either.
    m_view.askText(
        QStringLiteral(u"新增"), QStringLiteral(u"请输入新扫描网段"),
        [self](const QString &text) { return self ? self->_checkSegment(text) : std::nullopt; },
        [self](const std::optional<QString> &text) {
            if (self && text && !text->isEmpty())
                self->_addSegment(*text);
        });
}

void ScanNetworkConfigController::_addSegment(const QString &typed)
{
    // The id is read once, so the stored addresses and a later removal go to the same farm.
    // addNetworkSegment looks up the current farm for itself, so both must still agree when it is
    // called. An empty id leaves before the loading dialog opens.
    const QString placeId = m_model.currentPlaceId();
    if (placeId.isEmpty())
        return;
    m_view.showLoadingDialog();
    // The guard closes the loading dialog on every return below, after success as well as failure.
    const auto closeDialog = qScopeGuard([this] { m_view.closeLoadingDialog(); });
    const QString segment = typed.trimmed();
    const OperatorAlerts::ToldByCaller told; // a refusal below says why
    // Returns nothing, so "return failed(...)" can log, alert and leave this void method in one
    // statement.
    const auto failed = [this](const QString &error) {
        logger.i(QStringLiteral(u"doAddSegment 执行新增网段出现异常: ") + error);
        m_view.alert(QStringLiteral(u"错误"), Translator::instance().inLanguage(QStringLiteral(u"网段未保存: "),
                                                                                QStringLiteral("The segment was not saved: "))
                                                 + error);
    };

    // The addresses are stored before the entry, so a failure leaves the farm's list as it was.
    ScanIpDao *dao = m_model.scanIpDao();
    if (!dao)
        return failed(QStringLiteral("no address store"));
    // A text that can't be expanded ends here, before anything is written, so this failure needs
    // no removal.
    const Result<QList<ScanIpModel>> addresses = ParseIpUtils::parseIpSegment(segment, placeId);
    if (!addresses)
        return failed(addresses.error());
    if (const auto stored = dao->saveBatchScanIp(addresses.value()); !stored) {
        // The slices stored before the failure go again; the check refused an equal segment.
        if (const auto removed = dao->delScanIp(placeId, segment); !removed)
            logger.i(QStringLiteral(u"doAddSegment 执行新增网段出现异常: ") + removed.error());
        // The operator is told the error of the write itself; a failed removal goes to the log
        // alone.
        return failed(stored.error());
    }
    if (const Result<void> listed = m_model.addNetworkSegment(segment); !listed) {
        // An entry that is not stored keeps no address.
        if (const auto removed = dao->delScanIp(placeId, segment); !removed)
            logger.i(QStringLiteral(u"doAddSegment 执行新增网段出现异常: ") + removed.error());
        return failed(listed.error());
    }
    logger.i(QStringLiteral(u"新增的网段保存完毕: ") + segment + QLatin1Char(' '));
}

void ScanNetworkConfigController::_doDelSegment(const QString &segment)
{
    QPointer<ScanNetworkConfigController> self(this);
    // The segment is captured by value, because the answer can come after the caller's string is
    // gone.
    m_view.confirmDelete(QStringLiteral(u"确认删除网段吗"), [self, segment](bool ok) {
        if (!self || !ok)
            return;
        self->m_view.showLoadingDialog();
        logger.i(QStringLiteral(u"点击了删除网段条目 ") + segment);
        const OperatorAlerts::ToldByCaller told; // a refusal below says why
        // The model also reports success when there is no farm service or segment group, so such a
        // deletion ends without an alert.
        const Result<void> deleted = self->m_model.delNetworkSegment(segment);
        self->m_view.closeLoadingDialog();
        if (!deleted) {
            logger.i(QStringLiteral(u"doDelSegment - 删除网段出现异常 ") + deleted.error());
            self->m_view.alert(QStringLiteral(u"错误"), deleted.error());
        }
    });
}

void ScanNetworkConfigController::_showIpCount(const QString &placeId, const QString &segment)
{
    logger.i(QStringLiteral(u"准备查询 场地 = [") + placeId + QStringLiteral(u"] 网段 = [") + segment
             + QStringLiteral(u"] 数量"));
    ScanIpDao *dao = m_model.scanIpDao();
    // A missing store is turned into a failed Result, so it takes the same path as a failed query
    // below.
    const Result<qint64> count = dao ? dao->selectCount(segment, placeId)
                                     : Result<qint64>::fail(QStringLiteral("no address store"));
    if (!count) {
        logger.i(QStringLiteral(u"查询网段数量出现异常 ") + count.error());
        m_view.alert(QStringLiteral(u"错误"), count.error());
        return;
    }
    m_view.alert(QStringLiteral(u"IP数量"), QString::number(count.value()));
}

void ScanNetworkConfigController::checkSegment(const QString &segment, bool enable)
{
    logger.i(QStringLiteral(u"点击了复选框: ") + segment + QStringLiteral(u" value : [")
             + (enable ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(']'));
    const OperatorAlerts::ToldByCaller told; // a refusal below says why
    // The model emits its update after a refusal too, which lets a page read the stored state
    // again. The alert adds the reason.
    if (const Result<void> stored = m_model.enableSegment(segment, enable); !stored) {
        logger.i(QStringLiteral(u"网段设置保存失败 - ") + stored.error());
        m_view.alert(QStringLiteral(u"错误"), stored.error());
    }
}

void ScanNetworkConfigController::pressSegment(const QString &segment)
{
    const QString placeId = m_model.currentPlaceId();
    logger.i(QStringLiteral(u"扫描网段, 当前场地: ") + placeId + QStringLiteral(u" 点击了: ") + segment
             + QLatin1Char(' '));
    _showIpCount(placeId, segment);
}
