#pragma once

#include "compact/CompactDialogView.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// The compact pages' text-input dialog: a title, a message, one field with an optional
// check whose message stands under the field, "取消" and "确定". It never waits: "确定"
// closes it only while the check accepts the text, and `answer` gets the text, or nothing
// when it was closed any other way.
class TextInputDialog : public QDialog
{
    Q_OBJECT

public:
    static TextInputDialog *open(QWidget *context, const QString &titleKey, const QString &messageKey,
                                 CompactDialogView::TextCheck check,
                                 std::function<void(std::optional<QString>)> answer);

    QLineEdit *field() const { return m_field; }

private:
    TextInputDialog(QWidget *parent, const QString &titleKey, const QString &messageKey,
                    CompactDialogView::TextCheck check);
    // Shows the check's message; true when the text is accepted.
    bool validate();

    CompactDialogView::TextCheck m_check;
    QLineEdit *m_field;
    QLabel *m_message;
};
