#include "IsolateWorker.h"

#include "core/log/Logger.h"
#include "core/util/Timeouts.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <exception>

IsolateWorker::IsolateWorker(QString name)
    : m_name(std::move(name))
{
}

void IsolateWorker::send(int kind, const QVariant &payload)
{
    emit message(WorkerMessage{kind, payload});
}

bool IsolateWorker::pause(int ms) const
{
    const QDeadlineTimer deadline(std::max(ms, 0));
    const int slice = std::max(Timeouts::current().interruptSliceMs, 1);
    while (!deadline.hasExpired()) {
        if (isInterruptionRequested())
            return false;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(slice, deadline.remainingTime())));
    }
    return !isInterruptionRequested();
}

void IsolateWorker::run()
{
    // Nothing may leave the thread as an exception; the spawner still gets the last message.
    try {
        work();
    } catch (const std::exception &error) {
        logger.i(m_name + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    } catch (...) {
        logger.i(m_name + QStringLiteral(": unknown error"));
    }
    send(WorkerMessage::Finished, m_name);
}
