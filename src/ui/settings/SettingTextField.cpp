#include "SettingTextField.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "fleet/TextFieldController.h"
#include "ui/i18n/TranslationBinding.h"
#include "ui/theme/AppTheme.h"

SettingTextField::SettingTextField(TextFieldController *text, const QString &labelKey, int lines,
                                   Validator validator, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_validator(std::move(validator))
    , m_label(new QLabel(this))
    , m_message(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QWidget *input = nullptr;
    if (lines <= 1) {
        m_line = new QLineEdit(text->text(), this);
        m_line->setObjectName(QStringLiteral("input"));
        // Any change counts, typed or set from outside (assistive technology sets the text);
        // the controller's own changes come back equal and are not checked.
        connect(m_line, &QLineEdit::textChanged, this, [this](const QString &typed) {
            if (typed == m_text->text())
                return;
            m_text->setText(typed);
            check();
        });
        input = m_line;
    } else {
        m_lines = new QPlainTextEdit(text->text(), this);
        m_lines->setObjectName(QStringLiteral("input"));
        m_lines->setFixedHeight(m_lines->fontMetrics().lineSpacing() * lines + 16);
        connect(m_lines, &QPlainTextEdit::textChanged, this, [this] {
            if (m_lines->toPlainText() == m_text->text())
                return;
            m_text->setText(m_lines->toPlainText());
            check();
        });
        input = m_lines;
    }
    // The controller clears its texts after the sheet closed; a field still shown follows.
    connect(text, &TextFieldController::textChanged, this, [this](const QString &value) {
        if (m_line && m_line->text() != value)
            m_line->setText(value);
        if (m_lines && m_lines->toPlainText() != value)
            m_lines->setPlainText(value);
    });
    // The field's name stays above it, also once the field holds text.
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setBuddy(input);
    layout->addWidget(m_label);
    // A field named by a label of its sheet has none of its own, and no empty line for it.
    m_label->setVisible(!labelKey.isEmpty());
    layout->addWidget(input);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::currentScheme().errorText.name()));
    m_message->hide();
    layout->addWidget(m_message);
    TranslationBinding::bind(this, [this, labelKey] {
        const QString label = TranslationBinding::tr(labelKey);
        m_label->setText(label);
        if (m_line)
            m_line->setAccessibleName(label);
        if (m_lines)
            m_lines->setAccessibleName(label);
        m_message->setText(m_messageKey.isEmpty() ? QString() : TranslationBinding::tr(m_messageKey));
    });
}

bool SettingTextField::validate()
{
    check();
    return m_messageKey.isEmpty();
}

QString SettingTextField::message() const
{
    return m_messageKey.isEmpty() ? QString() : m_message->text();
}

void SettingTextField::check()
{
    m_messageKey = m_validator ? m_validator(m_text->text()) : QString();
    m_message->setText(m_messageKey.isEmpty() ? QString() : TranslationBinding::tr(m_messageKey));
    m_message->setVisible(!m_messageKey.isEmpty());
}
