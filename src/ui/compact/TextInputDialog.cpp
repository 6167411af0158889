/*
 * Asks for one line of text in a window-modal dialog and hands the result to a callback. open()
 * builds the dialog, connects the callback to finished and returns at once. Both an edit and the
 * OK button run validate(), which shows or clears the error line, and only OK goes on to accept
 * the dialog. The dialog deletes itself on close, so a caller should not keep the returned pointer
 * beyond that.
 */
#include "TextInputDialog.h"

#include "ui/compact/CompactText.h"
#include "ui/dialog/DialogBarrier.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/theme/AppTheme.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TextInputDialog::TextInputDialog(QWidget *parent, const QString &titleKey, const QString &messageKey,
                                 CompactDialogView::TextCheck check)
    : QDialog(parent)
    , m_check(std::move(check))
    , m_field(new QLineEdit(this))
    , m_message(CompactText::plain(12, this))
{
    setObjectName(QStringLiteral("textInputDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TranslationBinding::tr(titleKey));
    QLabel *title = CompactText::translated(titleKey, 20, this);
    QLabel *message = CompactText::translated(messageKey, 14, this);
    message->setWordWrap(true);
    m_field->setObjectName(QStringLiteral("textInputField"));
    // The message says what to type.
    CompactText::bindName(m_field, [messageKey] { return TranslationBinding::tr(messageKey); });
    m_message->setObjectName(QStringLiteral("textInputMessage"));
    // The colour is read once from the scheme in use now; a theme change while the dialog is open
    // does not restyle this line.
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::currentScheme().errorText.name()));
    m_message->hide();

    auto *buttons = new QDialogButtonBox(this);
    // Named before the box lays them out (which polishes them), so the style sheet draws the
    // OK as the filled button that ends the form.
    auto *cancel = new QPushButton(TranslationBinding::tr(QStringLiteral(u"取消")));
    cancel->setObjectName(QStringLiteral("textInputCancel"));
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    auto *ok = new QPushButton(TranslationBinding::tr(QStringLiteral(u"确定")));
    ok->setObjectName(QStringLiteral("textInputOk"));
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    // Enter in the field presses the default button, so it passes the same check as a click.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The box's accepted signal is not connected straight to accept(): a refused text must leave
    // the dialog open with its message showing.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (validate())
            accept();
    });
    // The field is checked again whenever it is edited.
    connect(m_field, &QLineEdit::textEdited, this, [this] { validate(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addWidget(m_field);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    setMinimumWidth(300);
}

TextInputDialog *TextInputDialog::open(QWidget *context, const QString &titleKey, const QString &messageKey,
                                       CompactDialogView::TextCheck check,
                                       std::function<void(std::optional<QString>)> answer)
{
    auto *dialog = new TextInputDialog(context ? context->window() : nullptr, titleKey, messageKey, std::move(check));
    // finished follows accept() and reject() alike, so Cancel, Escape and the window's close
    // button all give nullopt. The field can still be read here because deletion on close is
    // deferred to the event loop.
    connect(dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        if (answer)
            answer(result == QDialog::Accepted ? std::optional<QString>(dialog->m_field->text()) : std::nullopt);
    });
    DialogBarrier::cover(dialog);
    // The qualified name is needed because the static open() hides QDialog::open().
    dialog->QDialog::open();
    return dialog;
}

// The check returns the translation key of an error, or nullopt to accept. Without a check every
// text passes, the empty one included.
bool TextInputDialog::validate()
{
    const std::optional<QString> error = m_check ? m_check(m_field->text()) : std::nullopt;
    m_message->setText(error ? TranslationBinding::tr(*error) : QString());
    m_message->setVisible(error.has_value());
    return !error;
}
