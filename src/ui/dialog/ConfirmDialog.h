#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// An OK/Cancel confirmation over the window. It never waits: `answer` gets true for OK,
// false for Cancel or any other way of closing it, also when `context` goes while it is
// open (it goes with it). Texts are translation keys. A destructive confirmation draws its
// OK in the theme's error colour.
class ConfirmDialog
{
public:
    ConfirmDialog() = delete;

    static void open(QWidget *context, const QString &title, const QString &message, const QString &okLabel,
                     const QString &cancelLabel, std::function<void(bool)> answer, bool destructive = false);
    // Confirmations are at least this wide.
    static constexpr int minimumWidth = 400;
    // A message box lays itself out to its texts and ignores a minimum width: a spacer in
    // its grid holds it open. Call it once every text and button is set.
    static void keepWidth(QMessageBox *box, int width = minimumWidth);
};
