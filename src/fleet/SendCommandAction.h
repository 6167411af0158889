#pragma once

#include "core/model/KeyValueModel.h"
#include "core/model/ScanIpModel.h"
#include "fleet/KeyedTexts.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class FleetView;
class PcHomeController;
class TextFieldController;

// The free command of the fleet page: the operator types one command, it goes to every
// selected machine over the command workers, and each machine's reply is kept under its
// address for the send-command sheet. No result message: the replies are the result.
//
// Owned by its fleet controller; announces "send_command_sheet" through `updated`.
class SendCommandAction : public QObject
{
    Q_OBJECT

public:
    static const QString updateId;

    explicit SendCommandAction(PcHomeController &controller);

    void setView(FleetView *view) { m_view = view; }

    TextFieldController *commandController() const { return m_commandController; }
    TextFieldController *sendToController() const { return m_sendToController; }
    // Reply per address, in the order of first arrival.
    const QList<KeyValueModel<QString>> &commandResults() const { return m_commandResults.entries(); }
    bool isSendingCommand() const { return m_isSendingCommand; }
    // Whether the workers of a send still run.
    bool isRunning() const;
    // The command field's message (a translation key), empty while the field is valid.
    const QString &commandError() const { return m_commandError; }
    // The selected machines' addresses, in the order of selection.
    QStringList selectedAddresses() const;

    // The command form's check: "该字段为必填项" for an empty text (blanks pass), else empty.
    static QString validateCommand(const QString &text);
    // Checks the form, keeps its message for the sheet and announces it; true when valid.
    bool validateForm();

    void _buildSendCommandDialog();
    // The sheet's Send button: the command as typed goes to every selected machine.
    void sendCommand();
    // What closing the sheet resets: the command, the send-to line, the replies, the message.
    void reset();

signals:
    void updated(const QStringList &ids);
    void isSendingCommandChanged(bool sending);
    // A send has ended, its replies stored (or it could not start).
    void runEnded();

private:
    void _multiCommandAction(const QList<QList<ScanIpModel>> &shards);
    void _parseCommandAndSave(const QStringList &batch);
    void setSending(bool sending);

    PcHomeController &m_controller;
    FleetView *m_view = nullptr;
    TextFieldController *m_commandController;
    TextFieldController *m_sendToController;
    KeyedTexts m_commandResults;
    bool m_isSendingCommand = false;
    QString m_commandError;
};
