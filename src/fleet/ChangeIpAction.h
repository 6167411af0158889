#pragma once

#include "core/model/ChangeIpModel.h"
#include "core/model/ScanIpModel.h"
#include "miner/worker/MessagePort.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class FanOut;
class FleetView;
class PcHomeController;
class PcNetworkInfo;
class QuickActions;
class TextFieldController;

// The IP change: the change-IP sheet's state and its operations. The selected miners become
// rows; while listening, LED watchers report each miner whose locator LED is lit, and the
// n-th one found gets order n and the n-th address of the typed range. Save sends the DNS
// servers, the static address and a reboot to every row with a target, over the command
// workers, ending with the result message. With a single row the typed address is used.
//
// The mask, gateway and DNS fields start from the computer's own network settings (the
// PcNetworkInfo registered in the service registry, else the system's), which arrive while
// the sheet is open and fill only the fields the operator has not typed in.
//
// Owned by its fleet controller; announces the views to rebuild through `updated`.
class ChangeIpAction : public QObject
{
    Q_OBJECT

public:
    static const QString inputsId;  // "change_ip_settings_inputs"
    static const QString buttonsId; // "change_ip_settings_buttons"
    static const QString gridId;    // "change_ip_settings_grid"
    // The untranslated messages of an address field that holds something else.
    static const QString rangeExample;
    static const QString addressExample;

    ChangeIpAction(PcHomeController &controller, QuickActions &actions);
    ~ChangeIpAction() override;

    void setView(FleetView *view) { m_view = view; }

    // Fields read by the sheet.
    const QList<ChangeIpModel> &changeIpList() const { return m_changeIpList; }
    TextFieldController *targetIpController() const { return m_targetIp; }
    TextFieldController *maskController() const { return m_mask; }
    TextFieldController *gatewayController() const { return m_gateway; }
    TextFieldController *dns1Controller() const { return m_dns1; }
    TextFieldController *dns2Controller() const { return m_dns2; }
    // The check box: the typed mask, gateway and DNS servers are sent.
    bool manualNetwork() const { return m_manualNetwork; }
    bool isListening() const { return m_isListening; }
    // True once Listen or Save checked the whole form since the sheet opened: the sheet then
    // shows every field's message.
    bool formChecked() const { return m_formChecked; }

    // The checks of the fields, in their order; a message (a translation key or one of the
    // examples) or an empty text. Address fields are checked only while manual is set.
    static QString validateRange(const QString &text);
    static QString validateAddress(const QString &text, bool manual);
    // Checks the whole form; true when valid.
    bool validateForm();

    // The action button "4": the rows from the selection, the computer's settings asked
    // for, the sheet opened.
    void _buildChangeIpDialog();
    void setUseDefaultMachineGateway(bool value);
    void changeIpListenStart();
    void changeIpListenStop();
    void changeIpSave();
    // closeDialog: listening ended, rows and texts emptied, the check box cleared.
    void reset();
    // The fleet page leaves the screen: listening goes on, and the sheet of a listening run
    // is to come back with the page, with its rows, orders and targets.
    void pageGone();
    // Whether such a sheet waits for the page.
    bool isSheetAway() const { return m_sheetAway; }
    // The page is back: the sheet of a listening run comes back as it stands.
    void pageBack();

    // The commands of Save, in sending order.
    static QStringList commands(const QString &dns1, const QString &dns2, const QString &mask, const QString &gateway);

signals:
    void updated(const QStringList &ids);
    // The watchers of a listening run have all ended.
    void listeningEnded();

private:
    void rebuildRows();
    void openSheet();
    void _fetchIPSettings(quint64 opening);
    void _fetchDNS(quint64 opening);
    // Sets a field the computer's settings fill, unless the operator typed in it.
    void prefill(TextFieldController *field, const QString &text);
    bool _multiWhilePingAction(const QList<QList<ScanIpModel>> &shards);
    void _parseLedStatusResult(const QString &address);
    void _changeIpListenOver();
    // Sends "stop" to every watcher and ends the listening run: no later report of it counts.
    void endListening();
    void saveConfirmed();
    void sendChanges();
    void alert(const QString &title, const QString &message);
    PcNetworkInfo *networkInfo();

    PcHomeController &m_controller;
    QuickActions &m_actions;
    FleetView *m_view = nullptr;
    QList<ChangeIpModel> m_changeIpList;
    // The stored machine-type label of each row's address, which the rows do not hold.
    QHash<QString, QString> m_machineTypes;
    TextFieldController *m_targetIp;
    TextFieldController *m_mask;
    TextFieldController *m_gateway;
    TextFieldController *m_dns1;
    TextFieldController *m_dns2;
    bool m_manualNetwork = false;
    bool m_isListening = false;
    bool m_formChecked = false;
    bool m_sheetAway = false;
    FanOut *m_ledRun;
    QList<MessagePort> m_ledStopPorts;
    // Each opening of the sheet; answers of the computer's settings for an older one are dropped.
    quint64 m_opening = 0;
    bool m_prefilling = false;
    QSet<const TextFieldController *> m_typed;
    std::unique_ptr<PcNetworkInfo> m_systemInfo;
};
