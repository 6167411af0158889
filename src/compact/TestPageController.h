#pragma once

#include "core/model/PingDataModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class CompactDialogView;
class FanOut;

// The developer test page's actions: languages, the machine-record store filled from the
// sample reply, the probe batch of many workers, one miner query, the custom fields of the
// farm settings document. Reachable only from the compact home's hidden debug button; what
// deletes data asks first. Its network targets are the settings of TestPageTargets.
class TestPageController : public QObject
{
    Q_OBJECT

public:
    static constexpr int probeCount = 1000;
    static constexpr int probePort = 1234;
    static constexpr int probeWorkers = 20;

    explicit TestPageController(CompactDialogView &view, QObject *parent = nullptr);
    ~TestPageController() override;

    void _switchI18n(const QString &code);
    void _switchSystemI18n();
    void _testSaveData();
    void _testCleanData();
    void _selectCount();
    void _deleteSettingPageCache();
    void _testIsolate();
    void _testScanMachine();
    void _addCustomField(const QString &name);
    void _removeCustomField(const QString &name);

    // The probe batch's targets: the probe prefix followed by 0 to 999, port 1234, "ping".
    static QList<PingDataModel> probeTargets();

signals:
    void saveFinished();
    // The texts the probe batch's workers reported.
    void probeFinished(const QStringList &texts);
    // The single miner query is over; answered when a reply came.
    void machineQueried(bool answered);

private:
    void _finishSave();
    void _afterFieldChange(const QString &doneTitle);

    CompactDialogView &m_view;
    FanOut *m_save;
    FanOut *m_probe;
    QStringList m_probeTexts;
};
