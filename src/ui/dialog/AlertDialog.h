#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// An alert over the window: a title, an optional message and one button. It never waits.
// The title and the button are translation keys; the message is shown as given, as plain
// text.
class AlertDialog
{
public:
    AlertDialog() = delete;

    static void open(QWidget *context, const QString &title, const QString &message,
                     const QString &okLabel = QStringLiteral(u"确定"), const QString &objectName = QStringLiteral("alertDialog"));
    // Like open(), in place of an alert of the same `kind` still open over the window: at most
    // one alert of a kind stands at a time, the latest.
    static void openAlone(const QString &kind, QWidget *context, const QString &title, const QString &message,
                          const QString &okLabel, const QString &objectName);
    // A plain-text box over the window, titled with the translation of `title`, that
    // deletes itself when closed, with the window dimmed behind it, and is rejected when
    // `context` goes; the caller adds the buttons and opens it.
    static QMessageBox *makeBox(QWidget *context, const QString &objectName, const QString &title,
                                const QString &message);
    // Widens the box, at least to `minimum`, so that its message takes one line up to a
    // comfortable length and two lines up to twice that. Call it once the texts are set.
    static void fitWidth(QMessageBox *box, int minimum = 0);

private:
    // An alert with its one button, not opened yet.
    static QMessageBox *makeAlert(QWidget *context, const QString &title, const QString &message,
                                  const QString &okLabel, const QString &objectName);
};
