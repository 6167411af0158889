#pragma once

#include <QPlainTextEdit>

// The read-only send-to line of the operation sheets: the addresses an operation goes to,
// one to three lines high, which the operator can select but not edit.
class SendToField : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit SendToField(QWidget *parent = nullptr);

    // Sets the text only when it changed, so a selection survives a rebuild.
    void showText(const QString &text);

    // The height of `lines` lines of `edit`, with its margins.
    static int linesHeight(const QPlainTextEdit *edit, int lines);
};
