/*
 * Lays out the upgrade controls once and afterwards only refreshes them from the UpgradeAction.
 * The buttons and the drop zone call the action; the controller's updated signal comes back with
 * ids, each of which selects one rebuild method. A palette change rebuilds the parts that carry
 * theme colours, and retranslate sets the fixed texts and then runs all three rebuilds. The action
 * is held through a QPointer, so a rebuild returns early once it is gone.
 */
#include "UpgradeWidget.h"

#include "core/i18n/Translator.h"
#include "fleet/PcHomeController.h"
#include "fleet/TextFieldController.h"
#include "fleet/UpgradeAction.h"
#include "ui/sheet/CurrentPageOnly.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/pc_home/KeyedTextList.h"
#include "ui/pc_home/SendToField.h"
#include "ui/pc_home/UpgradeDropZone.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kZoneHeight = 100;
constexpr int kResponseHeight = 300;
constexpr int kEntryGap = 10;
constexpr int kTrailingSpace = 50;
constexpr int kFileNameSize = 15;
constexpr int kRemoveGap = 20;
constexpr int kFieldPadding = 8;

} // namespace

UpgradeWidget::UpgradeWidget(PcHomeController *controller, QWidget *parent)
    : QWidget(parent)
    , m_action(controller->upgradeAction())
{
    setObjectName(QStringLiteral("upgradeWidget"));
    setFixedHeight(height);
    // The closures below copy this guarded pointer, so a click or drop after the action is
    // destroyed does nothing.
    const QPointer<UpgradeAction> action = m_action;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("upgradeTitle"));
    m_title->setTextFormat(Qt::PlainText);
    layout->addWidget(m_title, 0, Qt::AlignLeft);
    layout->addSpacing(10);

    m_dropZone = new UpgradeDropZone(
        [action](const QString &path, const QString &name) {
            if (action)
                action->dragUploadFile(path, name);
        },
        this);
    m_dropZone->setObjectName(QStringLiteral("upgradeDropZone"));
    m_dropZone->setFixedHeight(kZoneHeight);
    auto *zone = new QHBoxLayout(m_dropZone);
    m_zoneContent = new QStackedWidget(m_dropZone);
    m_zoneContent->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // With no file loaded: the upload button, and under it why the last file was refused.
    auto *offer = new QWidget(m_zoneContent);
    auto *offerColumn = new QVBoxLayout(offer);
    offerColumn->setContentsMargins(0, 0, 0, 0);
    m_upload = new QPushButton(offer);
    m_upload->setObjectName(QStringLiteral("uploadFile"));
    offerColumn->addWidget(m_upload, 0, Qt::AlignHCenter);
    m_refusal = new QLabel(offer);
    m_refusal->setObjectName(QStringLiteral("upgradeFileRefusal"));
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setAlignment(Qt::AlignHCenter);
    offerColumn->addWidget(m_refusal);
    connect(m_upload, &QPushButton::clicked, this, [action] {
        if (action)
            action->uploadFile();
    });
    auto *loaded = new QWidget(m_zoneContent);
    auto *loadedRow = new QHBoxLayout(loaded);
    loadedRow->setContentsMargins(0, 0, 0, 0);
    loadedRow->setSpacing(kRemoveGap);
    m_fileName = new QLabel(loaded);
    m_fileName->setObjectName(QStringLiteral("upgradeFileName"));
    m_fileName->setTextFormat(Qt::PlainText);
    m_fileName->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont nameFont = m_fileName->font();
    nameFont.setPixelSize(kFileNameSize);
    nameFont.setWeight(QFont::Medium);
    m_fileName->setFont(nameFont);
    loadedRow->addWidget(m_fileName);
    m_remove = new QToolButton(loaded);
    m_remove->setObjectName(QStringLiteral("removeUploadFile"));
    m_remove->setAutoRaise(true);
    connect(m_remove, &QToolButton::clicked, this, [action] {
        if (action)
            action->removeUploadFile();
    });
    loadedRow->addWidget(m_remove);
    // The order of these two calls gives the indexes that rebuildUploadButton uses: 0 for the
    // offer, 1 for the loaded file.
    m_zoneContent->addWidget(offer);
    m_zoneContent->addWidget(loaded);
    CurrentPageOnly::follow(m_zoneContent);
    zone->addWidget(m_zoneContent, 0, Qt::AlignCenter);
    layout->addWidget(m_dropZone);
    layout->addSpacing(20);

    m_sendTo = new SendToField(this);
    // The margin must be set before the heights are measured. SendToField's constructor measured
    // with the default margin, so both limits are computed again here, now with 8 above and 8
    // below the text.
    m_sendTo->document()->setDocumentMargin(kFieldPadding);
    // Click focus keeps the read-only line out of the Tab order while its text can still be
    // selected with the mouse.
    m_sendTo->setFocusPolicy(Qt::ClickFocus);
    m_sendTo->setMinimumHeight(SendToField::linesHeight(m_sendTo, 1));
    m_sendTo->setMaximumHeight(SendToField::linesHeight(m_sendTo, 3));
    layout->addWidget(m_sendTo);
    layout->addSpacing(15);
    m_upgrade = new QPushButton(this);
    m_upgrade->setObjectName(QStringLiteral("upgradeButton"));
    connect(m_upgrade, &QPushButton::clicked, this, [action] {
        if (action)
            action->doUpgrade();
    });
    layout->addWidget(m_upgrade, 0, Qt::AlignRight);

    m_responseTitle = new QLabel(this);
    m_responseTitle->setObjectName(QStringLiteral("upgradeResponseTitle"));
    m_responseTitle->setTextFormat(Qt::PlainText);
    layout->addWidget(m_responseTitle, 0, Qt::AlignLeft);
    m_response = new QTextEdit(this);
    m_response->setObjectName(QStringLiteral("upgradeResponse"));
    m_response->setReadOnly(true);
    m_response->setAcceptRichText(false);
    m_response->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_response->setFrameShape(QFrame::NoFrame);
    m_response->setLineWrapMode(QTextEdit::WidgetWidth);
    // A long list of replies scrolls within this height, as the widget's own height is fixed too.
    m_response->setFixedHeight(kResponseHeight);
    m_response->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    layout->addWidget(m_response);
    layout->addStretch(1);

    connect(controller, &PcHomeController::updated, this, &UpgradeWidget::onUpdated);
    // retranslate uses the widgets made above, so the binding must not move ahead of them.
    TranslationBinding::bind(this, [this] { retranslate(); });
}

void UpgradeWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A theme switch: the list and the remove icon take the new colours.
    if (event->type() == QEvent::PaletteChange) {
        // The send-to line is left out because its rebuild sets no colours.
        rebuildUploadButton();
        rebuildResponse();
    }
}

void UpgradeWidget::onUpdated(const QStringList &ids)
{
    // One announcement may carry several ids, so each is tested on its own; unknown ids change
    // nothing.
    if (ids.contains(UpgradeAction::uploadButtonId))
        rebuildUploadButton();
    if (ids.contains(UpgradeAction::sendToInputId))
        rebuildSendToInput();
    if (ids.contains(UpgradeAction::responseId))
        rebuildResponse();
}

void UpgradeWidget::rebuildUploadButton()
{
    if (!m_action)
        return;
    const QString &name = m_action->upgradeFileName();
    m_fileName->setText(name);
    const QString refusal = m_action->upgradeFileRefusal();
    m_refusal->setText(refusal);
    // A hidden label takes no room in the column, so without a refusal the page is only as high as
    // the button.
    m_refusal->setVisible(!refusal.isEmpty());
    m_refusal->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::currentScheme().errorText.name()));
    // An empty file name means that no file is loaded. The page is chosen only after its texts are
    // set, because the size taken next depends on them.
    m_zoneContent->setCurrentIndex(name.isEmpty() ? 0 : 1);
    m_zoneContent->currentWidget()->adjustSize();
    // The stack is held to the size of the page in view and not to the larger of the two, which
    // keeps the visible content centred in the drop zone. Each change of name or refusal needs
    // this step again.
    m_zoneContent->setFixedSize(m_zoneContent->currentWidget()->sizeHint());
    m_remove->setIcon(AppIcons::icon(QStringLiteral("close"), AppTheme::currentScheme().onSurface));
}

void UpgradeWidget::rebuildSendToInput()
{
    if (!m_action)
        return;
    // The send-to line follows the selection at every rebuild; the operator cannot edit it.
    const QString target = TranslationBinding::tr(QStringLiteral(u"发送到")) + QStringLiteral(": ")
        + m_action->selectedAddresses().join(QStringLiteral(" , "));
    // The action's text controller and the field get the same line, so the two agree. Addresses A
    // and B appear as "A , B" after the label and its colon.
    m_action->sendToController()->setText(target);
    m_sendTo->showText(target);
    // With no upgrade command to send, the button is off. It is judged only here, so a change in
    // the commands shows once the send-to id is announced or the texts are translated again.
    m_upgrade->setEnabled(!m_action->upgradeCommands().isEmpty());
}

void UpgradeWidget::rebuildResponse()
{
    // The whole status is handed over each time with colours read from the current palette, so one
    // call serves both new replies and a theme switch.
    if (!m_action)
        return;
    // The theme's primary as its palette gives it for text: the light theme's is too pale
    // to read on a white sheet, so there the darker tertiary stands in.
    KeyedTextList::fill(m_response, m_action->upgradeStatus(),
                        {palette().color(QPalette::Link), palette().color(QPalette::Text), kEntryGap, kTrailingSpace});
}

void UpgradeWidget::retranslate()
{
    m_title->setText(TranslationBinding::tr(QStringLiteral(u"机器升级描述")));
    m_upload->setText(TranslationBinding::tr(QStringLiteral(u"上传或拖拽")));
    m_upgrade->setText(TranslationBinding::tr(QStringLiteral(u"升级")));
    // The clear button shows only its cross.
    m_remove->setAccessibleName(Translator::instance().inLanguage(QStringLiteral(u"移除文件"), QStringLiteral("Remove file")));
    // The tool tip copies the accessible name, so that name must be set first.
    m_remove->setToolTip(m_remove->accessibleName());
    m_responseTitle->setText(TranslationBinding::tr(QStringLiteral(u"响应")) + QStringLiteral(" : \n"));
    // The send-to line contains a translated label and has to be put together again; the refusal
    // and the replies are fetched anew from the action.
    rebuildUploadButton();
    rebuildSendToInput();
    rebuildResponse();
}
