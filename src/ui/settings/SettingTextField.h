#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TextFieldController;

// An outlined input bound to a controller's text, its name above it and its message under
// it. It checks itself whenever its text changes, and on validate() (a Save).
class SettingTextField : public QWidget
{
    Q_OBJECT

public:
    // Gives the translation key of what is wrong with the text, or an empty text.
    using Validator = std::function<QString(const QString &)>;

    // lines 1 gives a one-line field, more a multi-line one.
    SettingTextField(TextFieldController *text, const QString &labelKey, int lines, Validator validator = {},
                     QWidget *parent = nullptr);

    // Shows the message of the present text; true when there is none.
    bool validate();
    QString message() const;

private:
    void check();

    TextFieldController *m_text;
    Validator m_validator;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_lines = nullptr;
    QLabel *m_label;
    QLabel *m_message;
    QString m_messageKey;
};
