#include "ProtectedValueSource.h"

#include <QList>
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

ProtectedValueSource::ProtectedValueSource(std::function<bool()> holdsProtectedValue)
    : m_holdsProtectedValue(std::move(holdsProtectedValue))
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

bool ProtectedValueSource::anyHolds()
{
    // Held while asking, so no source goes away in the middle of its answer.
    std::lock_guard lock(sources().mutex);
    for (const ProtectedValueSource *source : std::as_const(sources().living)) {
        if (source->m_holdsProtectedValue())
            return true;
    }
    return false;
}
