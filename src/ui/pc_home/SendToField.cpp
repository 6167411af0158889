/*
 * Sizes a read-only text box from its font and margins, and replaces its text only on a change.
 */
#include "SendToField.h"

SendToField::SendToField(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("sendToField"));
    setReadOnly(true);
    setMinimumHeight(linesHeight(this, 1));
    setMaximumHeight(linesHeight(this, 3));
}

void SendToField::showText(const QString &text)
{
    if (toPlainText() != text)
        setPlainText(text);
}

int SendToField::linesHeight(const QPlainTextEdit *edit, int lines)
{
    // The document margin counts for top and bottom: 3 lines of 16 with a margin of 4 give 48 + 8,
    // plus the contents margins.
    const QMargins margins = edit->contentsMargins();
    return edit->fontMetrics().lineSpacing() * lines + static_cast<int>(2 * edit->document()->documentMargin())
        + margins.top() + margins.bottom();
}
