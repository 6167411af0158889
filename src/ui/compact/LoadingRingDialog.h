#pragma once

#include <QDialog>

// The compact pages' blocking progress dialog: a ring that turns in the middle of the
// window over a transparent barrier. Neither a tap nor Escape closes it, only finish().
class LoadingRingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoadingRingDialog(QWidget *context);

    // Closes and deletes the dialog.
    void finish();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_finishing = false;
};
