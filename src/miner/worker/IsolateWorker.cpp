#include "IsolateWorker.h"

#include "core/log/Logger.h"
#include "core/util/Timeouts.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <exception>

IsolateWorker::IsolateWorker(QString name)
    : m_name(std::move(name))
    , m_stormGuardMinMs(Timeouts::current().stormGuardMinMs)
    , m_stormGuardMaxMs(Timeouts::current().stormGuardMaxMs)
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

bool IsolateWorker::stormGuard(qsizetype devices, bool reboots, const QString &logPrefix) const
{
    if (devices <= 10 || !reboots)
        return true;
    const int seconds = QRandomGenerator::global()->bounded(10, 31);
    logger.i(logPrefix + QStringLiteral(u"该线程设备数量超过10台(") + QString::number(devices)
             + QStringLiteral(u"台)且包含重启指令, 线程开始前延时") + QString::number(seconds) + QStringLiteral(u"秒"));
    // 10 to 30 seconds in production; the same share of the span when shortened.
    const int span = std::max(m_stormGuardMaxMs - m_stormGuardMinMs, 0);
    return pause(m_stormGuardMinMs + (seconds - 10) * span / 20);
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
