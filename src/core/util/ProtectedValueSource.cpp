#include "ProtectedValueSource.h"

#include <QList>
#include <QRegularExpression>
#include <QtGlobal>

#include <mutex>

namespace {

struct Sources
{
    std::mutex mutex;
    QList<const ProtectedValueSource *> living;
};

Sources &sources()
{
    // Never destroyed: the program's preferences store is a source too, and it goes only at
    // static destruction, which may come after this list's own.
    static Sources *instance = new Sources;
    return *instance;
}

} // namespace

ProtectedValueSource::ProtectedValueSource(std::function<Held()> heldValues)
    : m_heldValues(std::move(heldValues))
{
    std::lock_guard lock(sources().mutex);
    sources().living.append(this);
}

ProtectedValueSource::~ProtectedValueSource()
{
    std::lock_guard lock(sources().mutex);
    sources().living.removeOne(this);
}

QString ProtectedValueSource::prefix()
{
#ifdef Q_OS_WIN
    return QStringLiteral("dpapi1:");
#else
    return QStringLiteral("sbox1:");
#endif
}

bool ProtectedValueSource::containsProtected(const QString &text)
{
    return text.contains(prefix());
}

QStringList ProtectedValueSource::protectedValuesIn(const QString &text)
{
    // The prefix, then the Base64 of the sealed bytes.
    static const QRegularExpression value(QRegularExpression::escape(prefix()) + QStringLiteral("[A-Za-z0-9+/]*=*"));
    QStringList values;
    for (const QRegularExpressionMatch &match : value.globalMatch(text))
        values.append(match.captured());
    return values;
}

bool ProtectedValueSource::anyHolds()
{
    // Held while asking, so no source goes away in the middle of its answer.
    std::lock_guard lock(sources().mutex);
    for (const ProtectedValueSource *source : std::as_const(sources().living)) {
        const Held held = source->m_heldValues();
        if (held.partlyUnread || !held.values.isEmpty())
            return true;
    }
    return false;
}

ProtectedValueSource::Held ProtectedValueSource::allHeld()
{
    std::lock_guard lock(sources().mutex);
    Held all;
    for (const ProtectedValueSource *source : std::as_const(sources().living)) {
        const Held held = source->m_heldValues();
        all.values += held.values;
        all.partlyUnread = all.partlyUnread || held.partlyUnread;
    }
    return all;
}
