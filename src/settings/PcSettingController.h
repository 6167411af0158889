#pragma once

#include "core/model/LoginCredentialsModel.h"
#include "core/model/PcSettingCategoryModel.h"
#include "core/model/Place.h"
#include "core/model/PoolModel.h"
#include "core/model/ScheduleModel.h"
#include "core/model/Segment.h"
#include "core/model/TriggerModel.h"
#include "core/security/AdminAccount.h"
#include "core/util/Result.h"
#include "fleet/TextFieldController.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class PcSettingView;
class LoginCredentialsDao;
class PlaceService;
class ScanIpDao;

// The state of the settings page, its category panels and their editor sheets. The data
// it edits lives in the farm service, the preferences and the database; views rebuild the
// parts whose update ids it announces. It never opens a widget: it asks its view.
// Each category's definitions live in a file of their own, PcSettingController<Category>.cpp.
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
    Result<void> addNetworkSegment(const Place &place, const QString &segment, const QString &desc);
    void doDelSegment(const QString &segment);
    void enableSegment(const QString &segment, bool enable);

    // --- Pools ---
    QList<PoolModel> poolList() const;
    TextFieldController &poolNameController() { return m_poolNameController; }
    TextFieldController &poolWorkerController() { return m_poolWorkerController; }
    TextFieldController &pool1Controller() { return m_pool1Controller; }
    TextFieldController &pool2Controller() { return m_pool2Controller; }
    TextFieldController &pool3Controller() { return m_pool3Controller; }
    TextFieldController &poolPasswordController() { return m_poolPasswordController; }
    // What is wrong with a preset field, or an empty text. The miner's pool command puts
    // the fields between "," and "|", so those two characters are refused.
    static QString validatePoolField(const QString &text);
    // False when nothing was stored (invalid form or a failure); the sheet then stays open.
    bool addPool();
    bool editPool(const PoolModel &model);
    void delPool(const PoolModel &model);
    // Stores a copy of the preset under a new id, with its original's password as stored.
    bool copyPool(const PoolModel &model);

    // --- Alert triggers ---
    // The triggers the panel shows: those of the picked farm, else the current farm's.
    QList<TriggerModel> shownTriggerList() const;
    const QString &triggerAttribute() const { return m_triggerAttribute; }
    const QString &triggerCondition() const { return m_triggerCondition; }
    const QString &triggerPoolIndex() const { return m_triggerPoolIndex; }
    TextFieldController &triggerValueController() { return m_triggerValueController; }
    // "°F" when the preference asks for Fahrenheit, else "°C".
    static QString getTempUnit();
    bool showDropdownInForm() const { return m_triggerAttribute == QStringLiteral("1"); }
    void changeTriggerValue(const QString &key);
    void changeTriggerConditionValue(const QString &key);
    void changeTriggerPoolValue(const QString &index);
    // The row text: attribute, condition, value (and unit for a temperature), translated.
    static QString triggerDesc(const TriggerModel &trigger);
    // False when nothing was stored (no farm, empty temperature, no such pool preset).
    bool doAddTrigger();
    void resetTriggerSheetPage();
    void doDelTrigger(const TriggerModel &trigger);
    void doEnableTrigger(const TriggerModel &trigger, bool value);

    // --- Login credentials ---
    const QList<LoginCredentialsModel> &loginCredentialsList() const { return m_loginCredentialsList; }
    const QString &loginCredentialsMachineType() const { return m_loginCredentialsMachineType; }
    TextFieldController &usernameController() { return m_usernameController; }
    TextFieldController &passwordController() { return m_passwordController; }
    static QString validateRequired(const QString &text);
    // Login credentials: required, and no control characters.
    static QString validateCredentialField(const QString &text);
    void changeLoginCredentialsMachineTypeValue(const QString &value);
    // True when the listed rows hold the chosen machine type: Save then only warns.
    bool isLoginCredentialsTypeListed() const;
    // False when nothing was stored (type already listed, invalid form or a failure).
    bool doAddLoginCredentials();
    void resetLoginCredentialsSheetPage();
    void doDelLoginCredentials(const QString &machineType);

    // --- Miner administrator account, shown with the login credentials ---
    AdminAccountSummary adminAccountSummary() const { return AdminAccountStore::summary(); }
    TextFieldController &adminUserController() { return m_adminUserController; }
    TextFieldController &adminPasswordController() { return m_adminPasswordController; }
    // The sheet starts from the stored user name and an empty password (never shown).
    void prepareAdminAccountSheet();
    // Both fields checked as a pool command's fields, then stored protected. False when
    // nothing was stored; a failure is shown with its reason and the sheet keeps its input.
    bool doSaveAdminAccount();
    void resetAdminAccountSheet();

    // --- Schedules ---
    // The schedules the panel shows: those of the picked farm, else the current farm's.
    QList<ScheduleModel> shownScheduleList() const;
    // The add button's guard: true when the sheet may open; otherwise the view shows why
    // (auto scan off, or the current farm's records older than one auto-scan interval).
    bool scheduleAddGuard();
    // Whether the current farm's oldest stored record is at most one auto-scan interval old
    // at nowMs (both ends count); no record is not fresh, a record without a time is.
    bool isTimeDifferenceWithinRange(qint64 nowMs) const;
    // The translation key of what is wrong with the typed machine count; empty when it may
    // be saved. Its whole-number part must be at least 1 and fit an int.
    static QString validateScheduleCount(const QString &text);
    // The cron text "m h * * days", "*" for all seven days.
    static QString buildScheduleCode(int hour, int minute, const QStringList &days);
    // The Repeat column: "每天" for all seven days, else the day labels joined by ", ",
    // translated.
    static QString showRepeatValue(const QStringList &days);
    // The schedule of the sheet's choices for the shown farm; none when the count is refused
    // or no day is chosen (then the view alerts).
    std::optional<ScheduleModel> buildSchedule(const QString &action, int hour, int minute, const QStringList &days,
                                               const QString &count) const;
    // Stores the schedule and starts its job; false when there is no farm to add to.
    bool scheduleCheckAndSave(const ScheduleModel &schedule);
    void resetScheduleSheetPage();
    void doDelSchedule(const ScheduleModel &schedule);
    void doEnableSchedule(const ScheduleModel &schedule, bool value);
    double threadDelay() const;
    void changeThreadDelay(double seconds);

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
    // Stores a switch or choice; one that could not be stored is logged and shown with the
    // reason (the store raising no alert beside it), and the panel shows the stored value again.
    bool _storeChoice(const std::function<Result<void>()> &write);
    void _cleanTextController();
    bool _poolFormValid() const;
    PoolModel _poolFromFields(const QString &id) const;
    // Stores the preset in the fields under `id` through the farm service's add or edit.
    bool _storePool(const QString &operation, const QString &id, Result<void> (PlaceService::*store)(const PoolModel &));
    std::optional<QString> _getPoolSettingName(int index) const;
    QString _shownPlaceId() const;
    // The end of a deletion: the success mark, or the failure logged under logLine and shown
    // with the store's reason.
    void _reportDeletion(bool deleted, const QString &error, const QString &logLine, const QString &zhWhat, const QString &enWhat);
    bool _readLoginCredentials();
    void _loadLoginCredentialsSettings();
    void _clearTempPlace();

    PlaceService *placeService() const;
    ScanIpDao *scanIpDao() const;
    LoginCredentialsDao *loginCredentialsDao() const;

    PcSettingView *m_view = nullptr;

    int m_selectedCategoryIndex = 0;
    QList<PcSettingCategoryModel> m_categoryList;

    TextFieldController m_placeNameController;
    TextFieldController m_placeDescController;
    TextFieldController m_segmentController;
    TextFieldController m_segmentDescController;
    TextFieldController m_poolNameController;
    TextFieldController m_poolWorkerController;
    TextFieldController m_pool1Controller;
    TextFieldController m_pool2Controller;
    TextFieldController m_pool3Controller;
    TextFieldController m_poolPasswordController;

    QString m_triggerAttribute = QStringLiteral("1");
    QString m_triggerCondition = QStringLiteral("4");
    QString m_triggerPoolIndex = QStringLiteral("0");
    TextFieldController m_triggerValueController;

    QList<LoginCredentialsModel> m_loginCredentialsList;
    QString m_loginCredentialsMachineType = QStringLiteral("1");
    TextFieldController m_usernameController;
    TextFieldController m_passwordController;
    TextFieldController m_adminUserController;
    TextFieldController m_adminPasswordController;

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
