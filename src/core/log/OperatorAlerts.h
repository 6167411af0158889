#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

// Faults the operator must hear of that no screen asked for: a store that cannot be saved, a
// key that cannot be read. Each kind is raised once per run; alerts raised before a window
// listens wait until it takes them.
class OperatorAlerts : public QObject
{
    Q_OBJECT

public:
    static OperatorAlerts &instance();

    // Raises `message` unless an alert of this `kind` was raised already in this run.
    void raiseOnce(const QString &kind, const QString &message);

    // The alerts raised so far that nobody took; later ones arrive through `raised`.
    QStringList takePending();

    // While one lives, what is raised on its thread is left to the code that made it: a
    // settings panel shows its own refusal with the reason, so the operator hears of the
    // fault once. The kind stays unraised, so a later fault nobody shows still reaches them.
    class ToldByCaller
    {
    public:
        ToldByCaller();
        ~ToldByCaller();
        ToldByCaller(const ToldByCaller &) = delete;
        ToldByCaller &operator=(const ToldByCaller &) = delete;
    };

signals:
    void raised(const QString &message);

private:
    QSet<QString> m_kinds;
    QStringList m_pending;
};
