#pragma once

class PcHomeController;
class QWidget;

// The send-command sheet: title "指令", a running progress bar while a send runs, the
// required command field, the read-only send-to line, the Send button and, under "响应",
// each address with its reply as plain text. All its state lives in the fleet controller;
// the body follows the controller's "send_command_sheet" announcements.
class SendCommandSheetPage
{
public:
    SendCommandSheetPage() = delete;

    static QWidget *build(PcHomeController *controller);
};
