#pragma once

#include "core/model/ScanIpModel.h"
#include "fleet/FirmwareLoader.h"
#include "fleet/KeyedTexts.h"
#include "miner/firmware/FirmwarePackets.h"
#include "miner/firmware/UpgradeCommandList.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class FanOut;

class FleetView;
class PcHomeController;
class TextFieldController;

// The firmware upgrade of the fleet page: the file the operator picked or dropped, its
// packets, and the runs that send it to the selected machines with a status per address.
//
// The file, its name and its packets change together: only when a file was read whole,
// and all three are cleared when reading fails; the sheet then says why. The file is read off the UI thread behind
// the loading overlay. The packets are held once; every worker of a run shares them.
// While a run goes on a second one is refused.
//
// Owned by its fleet controller; announces its update ids through `updated`.
class UpgradeAction : public QObject
{
    Q_OBJECT

public:
    static const QString uploadButtonId; // the drop zone
    static const QString sendToInputId;  // the send-to line and the Upgrade button
    static const QString responseId;     // the status list
    static const QString upgradingNow;
    static const QStringList extensions;

    explicit UpgradeAction(PcHomeController &controller);
    ~UpgradeAction() override;

    void setView(FleetView *view) { m_view = view; }

    const QString &upgradeFile() const { return m_upgradeFile; }
    const QString &upgradeFileName() const { return m_upgradeFileName; }
    const FirmwarePackets &upgradeCommands() const { return m_upgradeCommands; }
    // Why the last file was not loaded, in the current language; empty once a file loads,
    // is removed or the sheet closes.
    QString upgradeFileRefusal() const;
    // The latest status per address, in the order in which the addresses started.
    const QList<KeyValueModel<QString>> &upgradeStatus() const { return m_upgradeStatus.entries(); }
    // The send-to line, which the sheet fills from the selection at each build.
    TextFieldController *sendToController() const { return m_sendToController; }
    QStringList selectedAddresses() const;
    bool isUpgrading() const;
    bool isLoading() const { return m_loader != nullptr; }
    // A run that ended while no page showed it: its sheet with the statuses and its result
    // message wait for the page, once.
    bool hasKeptResult() const { return m_resultKept; }
    void showKeptResult();

    // Whether a file name carries a firmware extension (after its last ".", any case).
    static bool acceptsFileName(const QString &name);

    void _buildUpgradeDialog();
    void uploadFile();
    void dragUploadFile(const QString &path, const QString &name);
    void removeUploadFile();
    void doUpgrade();
    // What closing the sheet resets: the file, its name, its packets and the statuses. A
    // run still going carries on and writes its statuses again.
    void reset();

signals:
    void updated(const QStringList &ids);
    // A run has ended (or could not start).
    void upgradeEnded();

private:
    void load(const QString &path, const QString &name);
    void uploadUpgrade(const QString &path, const QString &name);
    void onLoaded(FirmwareLoader *loader, const QString &name);
    void clearFile();
    void startUpgrade();
    QList<ScanIpModel> selectedDevices() const;
    void _multiUpgradeAction(const QList<QList<ScanIpModel>> &shards, const UpgradeCommandList &cmdList);
    void _upgradeBegin(const QString &text);
    void _parseUpgradeResult(const QStringList &batch);
    void onRunEnded();
    void alert(const QString &title, const QString &message);

    PcHomeController &m_controller;
    FleetView *m_view = nullptr;
    QString m_upgradeFile;
    QString m_upgradeFileName;
    FirmwarePackets m_upgradeCommands;
    KeyedTexts m_upgradeStatus;
    FanOut *m_fanOut;
    TextFieldController *m_sendToController;
    QPointer<FirmwareLoader> m_loader;
    std::optional<FirmwareFile::Refusal> m_refusal;
    bool m_resultKept = false;
};
