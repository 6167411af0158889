#pragma once

#include <QWidget>

class QDialog;

// The dimmed screen behind a dialog: black at 54 % over the window the dialog belongs to,
// as behind a sheet. It takes no part in the dialog and goes when the dialog goes.
class DialogBarrier : public QWidget
{
    Q_OBJECT

public:
    // Dims the window of `dialog`'s parent until `dialog` is finished or destroyed.
    static DialogBarrier *cover(QDialog *dialog);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit DialogBarrier(QWidget *host);
};
