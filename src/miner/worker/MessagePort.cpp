/*
 * A mutex-guarded queue of texts, first in, first out, kept in a shared box so that every copy of
 * a port works on the same queue and the same open flag.
 */
#include "MessagePort.h"

#include <QMutex>
#include <QMutexLocker>

struct MessagePort::Box
{
    mutable QMutex mutex;
    QStringList inbox;
    bool open = true;
};

MessagePort::MessagePort()
    : m_box(std::make_shared<Box>())
{
}

void MessagePort::send(const QString &text) const
{
    QMutexLocker lock(&m_box->mutex);
    if (m_box->open)
        m_box->inbox.append(text);
}

std::optional<QString> MessagePort::take() const
{
    QMutexLocker lock(&m_box->mutex);
    if (m_box->inbox.isEmpty())
        return std::nullopt;
    return m_box->inbox.takeFirst();
}

void MessagePort::close() const
{
    QMutexLocker lock(&m_box->mutex);
    // Closing also drops what was queued, so a later take() finds nothing.
    m_box->open = false;
    m_box->inbox.clear();
}

bool MessagePort::isOpen() const
{
    QMutexLocker lock(&m_box->mutex);
    return m_box->open;
}
