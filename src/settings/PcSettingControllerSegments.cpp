/*
 * Adds, deletes and switches the network segments scanned for a farm. A segment is stored in two
 * places: its expanded addresses through ScanIpDao and its entry in the farm's list through
 * PlaceService. doAddSegment writes the addresses first and the entry second, and calls
 * _restoreSegmentAddresses when either write fails so that the two agree again. m_tempPlaceId
 * names the farm picked on the page, and when it is empty the current farm receives the segment.
 * m_tempSegmentList, once set, is what the page shows and is reloaded after changes.
 */
#include "PcSettingController.h"

#include "PcSettingShared.h"
#include "PcSettingView.h"

#include <QPointer>
#include <QTimer>

#include "core/db/ScanIpDao.h"
#include "core/log/Logger.h"
#include "core/log/OperatorAlerts.h"
#include "core/service/PlaceService.h"
#include "core/helpers/HiUtils.h"
#include "miner/ip/ParseIpUtils.h"
#include "miner/ip/SegmentRangeCheck.h"
#include "settings/SettingUpdateIds.h"

using PcSettingShared::requiredKey;

// Returns an empty string for a valid segment, otherwise the key of the first error found. The
// reversed-range check comes last, on text that validatorSegment has already accepted.
QString PcSettingController::validateSegment(const QString &segment)
{
    if (segment.isEmpty())
        return requiredKey();
    if (const auto error = HiUtils::validatorSegment(segment))
        return *error;
    // A reversed range would be stored with no address (or fail half-way through the add).
    if (SegmentRangeCheck::hasReversedRange(segment))
        return HiUtils::segmentErrorKey;
    return {};
}

QList<Segment> PcSettingController::shownSegmentList() const
{
    if (m_tempSegmentList)
        return *m_tempSegmentList;
    PlaceService *places = placeService();
    return places ? places->segmentList() : QList<Segment>();
}

// The farm that a new segment goes to. An empty result means there is neither a picked farm nor a
// current one, and doAddSegment then asks the user to choose.
QString PcSettingController::_receivingPlaceId() const
{
    if (!m_tempPlaceId.isEmpty())
        return m_tempPlaceId;
    PlaceService *places = placeService();
    return places ? places->currentPlaceId() : QString();
}

// Returns true once both the addresses and the entry are stored. Invalid text returns false
// without an alert here, while a missing farm raises one.
bool PcSettingController::doAddSegment()
{
    PlaceService *places = placeService();
    const QString placeId = _receivingPlaceId();
    if (!places || placeId.isEmpty()) {
        if (m_view)
            m_view->alert(QStringLiteral(u"注意"), QStringLiteral(u"请先选择一个场地"));
        return false;
    }
    if (!validateSegment(m_segmentController.text()).isEmpty())
        return false;

    // The id is looked up in the current list because addNetworkSegment needs the whole Place, and
    // because a picked farm may have been deleted since. In that case the user is asked to choose
    // again.
    std::optional<Place> farm;
    for (const Place &place : places->placeList()) {
        if (place.id == placeId) {
            farm = place;
            break;
        }
    }
    if (!farm) {
        if (m_view)
            m_view->alert(QStringLiteral(u"注意"), QStringLiteral(u"请先选择一个场地"));
        return false;
    }

    if (m_view)
        m_view->showLoading();
    const QString segment = m_segmentController.text().trimmed();
    const QString desc = m_segmentDescController.text().trimmed();

    // The addresses are expanded and stored before the entry, so a failure leaves the
    // farm's list as it was.
    bool saved = false;
    const auto fail = [this](const QString &error) {
        logger.i(QStringLiteral(u"doAddSegment 执行新增网段出现异常: ") + error);
        if (m_view)
            m_view->alert(QStringLiteral(u"错误"),
                          PcSettingShared::notSavedMessage(QStringLiteral(u"网段"), QStringLiteral("The segment"), error));
    };
    const OperatorAlerts::ToldByCaller told; // a refusal below says why
    // Expansion only builds the models in memory, so a failure here needs no clean-up, unlike the
    // two failures after the addresses have been sent to the store.
    const Result<QList<ScanIpModel>> addresses = ParseIpUtils::parseIpSegment(segment, placeId);
    ScanIpDao *dao = scanIpDao();
    if (!addresses) {
        fail(addresses.error());
    } else if (!dao) {
        fail(QStringLiteral("no address store"));
    } else if (const Result<void> stored = dao->saveBatchScanIp(addresses.value()); !stored) {
        fail(stored.error());
        // A failed batch may have left some of its addresses behind, so they are cleared here too.
        _restoreSegmentAddresses(placeId, segment);
    } else if (const Result<void> listed = addNetworkSegment(*farm, segment, desc); !listed) {
        // The addresses go again: an entry that is not stored keeps none.
        fail(listed.error());
        _restoreSegmentAddresses(placeId, segment);
    } else {
        logger.i(QStringLiteral(u"新增的网段保存完毕: ") + segment + QLatin1Char(' ') + desc + QLatin1Char(' '));
        if (m_view)
            m_view->showSuccess(0);
        update({SettingUpdateIds::scanIpSetting});
        // Closes the sheet and clears the fields later; segment and desc are copies, so nothing
        // here depends on the fields any more.
        resetScanIpSheetPage();
        saved = true;
    }
    if (m_view)
        m_view->dismissLoading(2000);
    return saved;
}

// Brings the stored addresses of one segment back in line with the farm's list: a full set if the
// list still has the segment, none if it does not. Suppose the segment was already listed and
// adding it again is refused: the addresses of both rounds are removed, then one set is stored.
// Failures are only logged, since the caller has already shown its alert.
void PcSettingController::_restoreSegmentAddresses(const QString &placeId, const QString &segment)
{
    ScanIpDao *dao = scanIpDao();
    PlaceService *places = placeService();
    if (!dao || !places)
        return;
    // Whatever part of the addresses is stored goes first, so they are never stored twice
    // or half.
    if (const auto removed = dao->delScanIp(placeId, segment); !removed) {
        logger.i(QStringLiteral("restoring the addresses of %1 failed: %2").arg(segment, removed.error()));
        // Storing after a failed removal could duplicate addresses, so the work stops.
        return;
    }
    bool remains = false;
    // Asks the service again instead of using m_tempSegmentList, and compares the text exactly, so
    // the same range written differently is not a match.
    for (const Segment &entry : places->getSegmentListByPlaceId(placeId))
        remains = remains || entry.segment == segment;
    if (!remains)
        return;
    const Result<QList<ScanIpModel>> addresses = ParseIpUtils::parseIpSegment(segment, placeId);
    if (!addresses) {
        logger.i(QStringLiteral("restoring the addresses of %1 failed: %2").arg(segment, addresses.error()));
        return;
    }
    if (const auto stored = dao->saveBatchScanIp(addresses.value()); !stored)
        logger.i(QStringLiteral("restoring the addresses of %1 failed: %2").arg(segment, stored.error()));
}

void PcSettingController::resetScanIpSheetPage()
{
    logger.i(QStringLiteral(u"重置网段 Sheet页"));
    if (m_view)
        m_view->closeSheet();
    // With this as context the call is dropped if the controller is destroyed before the delay has
    // passed.
    QTimer::singleShot(sheetInputClearDelayMs, this, [this] {
        logger.i(QStringLiteral(u"重置网段 resetScanIpSheetPage - 重置 输入框 控制器内容"));
        m_segmentController.clear();
        m_segmentDescController.clear();
    });
}

// Stores the entry alone; the addresses must already have been saved by the caller. The Result is
// handed back without an alert, because doAddSegment reports it and undoes the addresses.
Result<void> PcSettingController::addNetworkSegment(const Place &place, const QString &segment, const QString &desc)
{
    PlaceService *places = placeService();
    if (!places)
        return Result<void>::fail(QStringLiteral("no farm service"));
    Result<void> stored = places->addNetworkSegment(place, segment, desc);
    // Set after a refusal as well, so from here on shownSegmentList shows this farm's stored
    // entries.
    m_tempSegmentList = places->getSegmentListByPlaceId(place.id.value_or(QString()));
    update({SettingUpdateIds::scanIpSetting});
    return stored;
}

void PcSettingController::doDelSegment(const QString &segment)
{
    if (!m_view)
        return;
    QPointer<PcSettingController> self(this);
    m_view->confirmDelete(QStringLiteral(u"确认删除网段吗"), [self, segment](bool ok) {
        if (!self || !ok)
            return;
        if (self->m_view)
            self->m_view->showLoading();
        logger.i(QStringLiteral(u"点击了删除网段条目 ") + segment);
        // The farm is read when the user answers, not when the question is opened.
        self->_delNetworkSegment(self->m_tempPlaceId, segment);
        if (self->m_view)
            self->m_view->dismissLoading(2000);
    });
}

void PcSettingController::_delNetworkSegment(const QString &placeId, const QString &segment)
{
    PlaceService *places = placeService();
    if (!places)
        return;
    // An empty placeId means the current farm. It is resolved before the deletion, so the reload
    // below reads the same farm even if the selection changes in between.
    const QString farmId = placeId.isEmpty() ? places->currentPlaceId() : placeId;
    const OperatorAlerts::ToldByCaller told; // a refusal below says why
    const Result<bool> deleted = places->delNetworkSegment(placeId, segment);
    // bool(deleted) tells whether the call succeeded; the flag carried inside the Result is not
    // looked at.
    _reportDeletion(bool(deleted), deleted.error(), QStringLiteral(u"doDelSegment - 删除网段出现异常 "),
                    QStringLiteral(u"网段"), QStringLiteral("The segment"));
    if (m_tempSegmentList)
        m_tempSegmentList = places->getSegmentListByPlaceId(farmId);
    update({SettingUpdateIds::scanIpSetting});
}

void PcSettingController::enableSegment(const QString &segment, bool enable)
{
    PlaceService *places = placeService();
    if (!places)
        return;
    _storeChoice([&] { return places->enableSegment(m_tempPlaceId, segment, enable); });
    if (m_tempSegmentList)
        m_tempSegmentList = places->getSegmentListByPlaceId(m_tempPlaceId);
    // Sent after a failed store too, so the switch is drawn again from the list.
    update({SettingUpdateIds::scanIpSetting});
}
