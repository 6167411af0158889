#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the run through its normal exit when the session asks the program to stop: SIGTERM
// (a log-out, a shutdown), SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal went).
// The event loop then returns from exec() as after the last close, so the temporary login
// pages, the window and the services go the usual way and the preferences are written.
// The handler only writes the signal's number to a socket pair; the rest runs on the loop.
class ExitSignals : public QObject
{
    Q_OBJECT

public:
    explicit ExitSignals(QObject *parent = nullptr);
    // Puts the handlers back as they were before.
    ~ExitSignals() override;

    // False when the handlers could not be installed (the signals then end the program at once).
    bool isActive() const { return m_notifier != nullptr; }

private:
    void onSignal();

    QSocketNotifier *m_notifier = nullptr;
};
