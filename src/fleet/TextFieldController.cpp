/*
 * Stores a field's text and signals only real changes, which stops echo loops.
 */
#include "TextFieldController.h"

TextFieldController::TextFieldController(QObject *parent)
    : QObject(parent)
{
}

void TextFieldController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged(m_text);
}
