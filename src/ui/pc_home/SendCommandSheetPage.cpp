/*
 * Builds the sheet that sends a command to the selected machines and lists their replies. The
 * state lives in the controller's SendCommandAction, and the widgets only mirror it: one refresh
 * closure copies the target line, command text, error and replies into them, run by the
 * translation binding and by updates carrying the action's id. Edits travel the other way, into
 * the action's command controller and then through validation, and the button asks the action to
 * send what it holds.
 */
#include "SendCommandSheetPage.h"

#include "fleet/PcHomeController.h"
#include "fleet/SendCommandAction.h"
#include "fleet/TextFieldController.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/pc_home/FleetSheet.h"
#include "ui/pc_home/KeyedTextList.h"
#include "ui/pc_home/SendToField.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kEntryGap = 10;

// Falls back to the secondary colour when the scheme defines no valid tertiary one. The replies
// and the running bar share the result.
QColor replyColor()
{
    const ColorScheme &scheme = AppTheme::currentScheme();
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

void fillReplies(QTextEdit *list, const QList<KeyValueModel<QString>> &results)
{
    KeyedTextList::fill(list, results, {replyColor(), replyColor(), kEntryGap, kEntryGap});
    // The wrap width has to be set before the height is read, since the height depends on how the
    // lines break. The list then gets exactly that height plus both frame edges: a document 120
    // high with a frame width of 1 gives 122. Its scroll bars are off, so text beyond this height
    // would have no bar to reach it.
    list->document()->setTextWidth(list->viewport()->width());
    list->setFixedHeight(static_cast<int>(list->document()->size().height()) + 2 * list->frameWidth());
}

} // namespace

// The body is created without a parent and handed to FleetSheet::page, which supplies the page
// that is returned. The closures below use the body or one of its page's widgets as connection
// context, so they stop with the widgets they touch.
QWidget *SendCommandSheetPage::build(PcHomeController *controller)
{
    SendCommandAction *action = controller->sendCommandAction();

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("send_command_sheet"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(8);

    auto *command = new QPlainTextEdit(body);
    command->setObjectName(QStringLiteral("commandField"));
    command->setFixedHeight(SendToField::linesHeight(command, 3));
    layout->addWidget(command);
    auto *commandError = new QLabel(body);
    commandError->setObjectName(QStringLiteral("commandError"));
    // Plain text keeps any markup characters in the message literal.
    commandError->setTextFormat(Qt::PlainText);
    layout->addWidget(commandError);

    auto *sendTo = new SendToField(body);
    layout->addWidget(sendTo);

    auto *send = new QPushButton(body);
    send->setObjectName(QStringLiteral("sendButton"));
    layout->addWidget(send, 0, Qt::AlignRight);

    auto *responseTitle = new QLabel(body);
    responseTitle->setObjectName(QStringLiteral("responseTitle"));
    responseTitle->setTextFormat(Qt::PlainText);
    layout->addWidget(responseTitle, 0, Qt::AlignLeft);

    auto *replies = new QTextEdit(body);
    replies->setObjectName(QStringLiteral("responseList"));
    replies->setReadOnly(true);
    replies->setAcceptRichText(false);
    replies->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    replies->setFrameShape(QFrame::NoFrame);
    replies->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    replies->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    replies->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    layout->addWidget(replies);
    // Takes up the spare height, so the widgets above stay together at the top.
    layout->addStretch(1);

    auto *page = FleetSheet::page(controller, QStringLiteral(u"指令"), body);

    // Above the title: the running bar while a send runs, then a fixed gap.
    auto *progress = new QProgressBar(page);
    progress->setObjectName(QStringLiteral("sendCommandProgress"));
    // An equal minimum and maximum make Qt show a busy bar with no percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; }"
                                           "QProgressBar::chunk { background: %1; }")
                                .arg(replyColor().name()));
    // The signal connected below reports only later changes, so a sheet opened during a send needs
    // the current state first.
    progress->setVisible(action->isSendingCommand());
    if (auto *pageLayout = qobject_cast<QVBoxLayout *>(page->layout())) {
        // The bar goes in at index 0 and the gap at index 1, which moves the page's former first
        // item to index 2.
        pageLayout->insertWidget(0, progress);
        pageLayout->insertSpacing(1, 13);
    }
    QObject::connect(action, &SendCommandAction::isSendingCommandChanged, progress, &QWidget::setVisible);

    // The closures can be called after the action is gone; the guarded pointer then reads null and
    // they do nothing.
    const QPointer<SendCommandAction> guard(action);
    auto refresh = [guard, body, command, commandError, sendTo, send, responseTitle, replies] {
        if (!guard)
            return;
        // The send-to line follows the selection at every rebuild; the operator cannot edit it.
        const QString target = TranslationBinding::tr(QStringLiteral(u"发送到")) + QStringLiteral(": ")
            + guard->selectedAddresses().join(QStringLiteral(" , "));
        guard->sendToController()->setText(target);
        sendTo->showText(target);
        // Text is replaced only when it differs, because setPlainText resets the cursor and the
        // undo history. Signals are blocked meanwhile so that the replacement isn't taken for an
        // operator's edit, which would write it back and validate it again.
        if (command->toPlainText() != guard->commandController()->text()) {
            const QSignalBlocker blocker(command);
            command->setPlainText(guard->commandController()->text());
        }
        commandError->setText(TranslationBinding::tr(guard->commandError()));
        // Visibility follows the untranslated error, and a hidden label takes no room in the
        // layout.
        commandError->setVisible(!guard->commandError().isEmpty());
        send->setText(TranslationBinding::tr(QStringLiteral(u"发送")));
        responseTitle->setText(TranslationBinding::tr(QStringLiteral(u"响应")) + QStringLiteral(": "));
        fillReplies(replies, guard->commandResults());
        // The reply list may have a new fixed height, so the enclosing layout is told to ask for
        // the size again.
        body->updateGeometry();
    };
    const ColorScheme &scheme = AppTheme::currentScheme();
    commandError->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.errorText.name()));
    // Nothing in this function calls refresh directly; the button and title texts are set only
    // through this binding and the updates below.
    TranslationBinding::bind(body, refresh);
    QObject::connect(controller, &PcHomeController::updated, body, [refresh](const QStringList &ids) {
        // Updates meant for other sections are ignored, which spares refilling the replies for
        // them.
        if (ids.contains(SendCommandAction::updateId))
            refresh();
    });
    // Checked whenever the operator edits it.
    QObject::connect(command, &QPlainTextEdit::textChanged, body, [guard, command] {
        if (!guard)
            return;
        // The text is stored first because validateForm is given none and has to work from what
        // the action holds.
        guard->commandController()->setText(command->toPlainText());
        guard->validateForm();
    });
    QObject::connect(send, &QPushButton::clicked, body, [guard] {
        if (guard)
            guard->sendCommand();
    });
    return page;
}
