#pragma once

#include <QPointer>
#include <QWidget>

class PcHomeController;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QToolButton;
class SendToField;
class UpgradeAction;
class UpgradeDropZone;

// The body of the upgrade sheet: the drop zone with the upload button or the loaded file and
// its remove button, the send-to line, the Upgrade button and the status of every address.
// Its parts follow the upgrade's announcements ("upgrade_upload_button",
// "upgrade_send_to_input", "upgrade_response"); all it shows lives in the upgrade action.
class UpgradeWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 600;

    explicit UpgradeWidget(PcHomeController *controller, QWidget *parent = nullptr);

    UpgradeDropZone *dropZone() const { return m_dropZone; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void onUpdated(const QStringList &ids);
    void rebuildUploadButton();
    void rebuildSendToInput();
    void rebuildResponse();
    void retranslate();

    QPointer<UpgradeAction> m_action;
    QLabel *m_title;
    UpgradeDropZone *m_dropZone;
    QStackedWidget *m_zoneContent;
    QPushButton *m_upload;
    QLabel *m_refusal = nullptr;
    QLabel *m_fileName;
    QToolButton *m_remove;
    SendToField *m_sendTo;
    QPushButton *m_upgrade;
    QLabel *m_responseTitle;
    QTextEdit *m_response;
};
