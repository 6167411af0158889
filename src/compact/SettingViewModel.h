#pragma once

#include "compact/CompactScan.h"
#include "core/model/CustomField.h"
#include "core/model/NetworkSegment.h"
#include "core/model/Place.h"
#include "core/util/Result.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class FarmSettingsDocument;
class HomeViewModel;
class PlaceService;
class ScanIpDao;

// View model of the compact settings: the settings page with its scan, the farm page, the
// IP-range page and the developer test page. It keeps no copy of the farm settings
// document: every field is read from, and every change made on, the one document the farm
// service (and with it the desktop console) works on, so neither side's save undoes the
// other's change. Farms and segments change through the farm service, which also removes
// a deleted farm's addresses, triggers and schedules. Lives for the whole run; so does its
// scan, which a page that leaves the screen neither stops nor keeps.
class SettingViewModel : public QObject
{
    Q_OBJECT

public:
    static const QString selectPlaceRadioId;        // "selectPlaceRadio"
    static const QString settingPageCurrentPlaceId; // "settingPageCurrentPlace"
    static const QString networkSegmentListId;      // "NetworkSegmentList"

    explicit SettingViewModel(QObject *parent = nullptr);
    ~SettingViewModel() override;

    void onInit();
    void onClose();
    // Takes the program's document and address store again; an update without ids.
    void doInit();

    // 0 offline, 1 online.
    int usageModel() const;
    std::optional<Place> currentPlace() const;
    QString currentPlaceId() const;
    QList<Place> placeList() const;
    QList<CustomField> fieldList() const;
    // The address store; null before the database service is registered.
    ScanIpDao *scanIpDao() const;
    CompactScan &compactScan() const { return *m_scan; }
    bool isScanning() const;

    // Stores the whole document.
    void saveSettingConfig();
    void changeUsageMode(int mode);
    // The current farm's enabled segment texts, in group order.
    QStringList getCurrentEnableSegment() const;
    void addCustomField(const QString &name);
    void removeCustomField(const QString &name);

    Result<void> addPlace(const Place &place);
    Result<void> changeCurrentPlace(const QString &placeId);
    // Deletes the farm with its addresses, triggers and schedules; a failure leaves it whole.
    Result<void> delPlace(const Place &place);

    // The current farm's segment group; none without a current farm or group.
    std::optional<NetworkSegment> getCurrentSegment() const;
    Result<void> addNetworkSegment(const QString &segment);
    // Removes the first segment with that text and its stored addresses; after a failure
    // the segment stays.
    Result<void> delNetworkSegment(const QString &segment);
    Result<void> enableSegment(const QString &segment, bool enable);

    // One compact scan of the current farm's enabled segments into the home list of `home`.
    CompactScan::Outcome doScan(HomeViewModel &home);

signals:
    void updated(const QStringList &ids);
    // The shared document was stored (by either side): usage mode, farms or segments may differ.
    void changed();
    void scanningChanged(bool scanning);

private:
    PlaceService *places() const;
    FarmSettingsDocument *document() const;
    void _attach(FarmSettingsDocument *document);
    // The compact home list pages the current farm: it follows every change of it.
    void _reloadHome() const;

    CompactScan *m_scan;
    QPointer<FarmSettingsDocument> m_attached;
    QMetaObject::Connection m_documentChanged;
};
