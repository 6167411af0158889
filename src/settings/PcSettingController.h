#pragma once

#include "core/model/PcSettingCategoryModel.h"
#include "core/model/Place.h"
#include "core/model/ScheduleModel.h"
#include "core/model/Segment.h"
#include "core/model/TriggerModel.h"
#include "fleet/TextFieldController.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class PcSettingView;
class PlaceService;
class ScanIpDao;

// The state of the settings page, its category panels and their editor sheets. The data
// it edits lives in the farm service, the preferences and the database; views rebuild the
// parts whose update ids it announces. It never opens a widget: it asks its view.
class PcSettingController : public QObject
{
    Q_OBJECT

public:
    explicit PcSettingController(QObject *parent = nullptr);
    ~PcSettingController() override;

    // The registered controller; when none is registered, a new one is registered, started
    // at once and made ready on the next turn of the event loop. registeredHere tells the
    // caller whether it made the registration (and so must remove it).
    static PcSettingController *findOrRegister(bool *registeredHere = nullptr);

    // The screen that shows this controller; none while the settings page is not built.
    void setView(PcSettingView *view);

    void onInit();
    void onReady();
    void onClose();

    // Selects a category and forgets the farm picked in the segment, trigger and schedule
    // panels.
    void onCategoryTap(int index);

    int selectedCategoryIndex() const { return m_selectedCategoryIndex; }
    const QList<PcSettingCategoryModel> &categoryList() const { return m_categoryList; }

    // The shared farm dropdown of the segment, trigger and schedule panels.
    const QString &tempPlaceId() const { return m_tempPlaceId; }
    const std::optional<QList<Segment>> &tempSegmentList() const { return m_tempSegmentList; }
    const std::optional<QList<TriggerModel>> &tempTriggerList() const { return m_tempTriggerList; }
    const std::optional<QList<ScheduleModel>> &tempScheduleList() const { return m_tempScheduleList; }
    void switchTmpPlace(const QString &placeId);
    // The farm those panels show: the picked one, else the current farm.
    std::optional<Place> shownPlace() const;

    // --- Farms ---
    QList<Place> placeList() const;
    // Empty when no farm is current.
    QString currentPlaceId() const;
    TextFieldController &placeNameController() { return m_placeNameController; }
    TextFieldController &placeDescController() { return m_placeDescController; }
    // The translation key of what is wrong with the typed name; empty when it may be saved.
    QString validatePlaceName(const QString &name) const;
    // False when the form is invalid: then nothing happened.
    bool addPlace();
    void resetPlaceSheetPage();
    void changeCurrentPlace(const QString &placeId);
    void delPlace(const Place &place);

    // --- IP segments ---
    TextFieldController &segmentController() { return m_segmentController; }
    TextFieldController &segmentDescController() { return m_segmentDescController; }
    // The translation key of what is wrong with the typed segment; empty when it may be saved.
    static QString validateSegment(const QString &segment);
    // The entries of the shown farm.
    QList<Segment> shownSegmentList() const;
    // False when nothing was saved (no farm, or the form is invalid or could not be stored).
    bool doAddSegment();
    void resetScanIpSheetPage();
    void addNetworkSegment(const Place &place, const QString &segment, const QString &desc);
    void doDelSegment(const QString &segment);
    void enableSegment(const QString &segment, bool enable);

    // --- General ---
    const QString &selectedTheme() const { return m_selectedTheme; }
    const QStringList &themeList() const { return m_themeList; }
    const QString &selectedLanguage() const { return m_selectedLanguage; }
    int selectedTempUnit() const { return m_selectedTempUnit; }
    const QList<QPair<int, QString>> &tempUnitList() const { return m_tempUnitList; }
    double monitorLogProgress() const { return m_monitorLogProgress; }
    // Written by the fleet controller's monitor log, which then announces "basic_setting".
    void setMonitorLogProgress(double percent) { m_monitorLogProgress = percent; }

    // The farm service's scan settings, as the General panel shows them.
    QList<int> autoScanList() const;
    int autoScanSelectedValue() const;
    bool enableScanLoop() const;
    QList<int> threadCountList() const;
    int threadCountSelectedValue() const;

    void changeAutoScan(int minutes);
    void switchAutoScanLoop(bool enable);
    void changeThreadCount(int count);
    void changeTheme(const QString &mode);
    void changeLanguage(const QString &key);
    void changeTempUnit(int unit);
    // True while the fleet controller runs a monitor log: the panel then shows its stop button.
    bool isMonitoring() const;
    void stopMonitorLog();
    void openMonitorLogPath();

    // Announces a change; the views registered under one of the ids rebuild.
    void update(const QStringList &ids);

    // Milliseconds an editor sheet's inputs survive its closing.
    static constexpr int sheetInputClearDelayMs = 500;

signals:
    void updated(const QStringList &ids);

private:
    void _initData();
    void _doDeletePlace(const Place &place);
    void _delNetworkSegment(const QString &placeId, const QString &segment);
    // After a failed save: removes what part of the segment's addresses was stored and
    // stores them once more when an entry with that text was there already.
    void _restoreSegmentAddresses(const QString &placeId, const QString &segment);
    QString _receivingPlaceId() const;
    void _clearTempPlace();

    PlaceService *placeService() const;
    ScanIpDao *scanIpDao() const;

    PcSettingView *m_view = nullptr;

    int m_selectedCategoryIndex = 0;
    QList<PcSettingCategoryModel> m_categoryList;

    TextFieldController m_placeNameController;
    TextFieldController m_placeDescController;
    TextFieldController m_segmentController;
    TextFieldController m_segmentDescController;

    QString m_selectedTheme = QStringLiteral("Light");
    QStringList m_themeList;
    QString m_selectedLanguage = QStringLiteral("en");
    int m_selectedTempUnit = 1;
    QList<QPair<int, QString>> m_tempUnitList;

    QString m_tempPlaceId;
    std::optional<QList<Segment>> m_tempSegmentList;
    std::optional<QList<TriggerModel>> m_tempTriggerList;
    std::optional<QList<ScheduleModel>> m_tempScheduleList;

    double m_monitorLogProgress = 0;
};
