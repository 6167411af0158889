/*
 * Runs one batch of commands through a FanOut and sorts the replies into two address lists.
 * start() gives the fan-out a factory for the workers; their result texts come back in batches to
 * _parseResult, and finished is passed on when the fan-out ends. The lists are only ever appended
 * to, so one object is meant to serve one run.
 */
#include "CommandRun.h"

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/model/KeyValueModel.h"
#include "miner/worker/CommandWorker.h"
#include "miner/worker/FanOut.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

CommandRun::CommandRun(QObject *parent)
    : QObject(parent)
    , m_fanOut(new FanOut(this))
{
    // A couple of hundred thread starts would hold the window for a moment.
    m_fanOut->setStartsInBackground(true);
    connect(m_fanOut, &FanOut::startFailed, this, [this](quint64, const QString &error) { emit startFailed(error); });
    connect(m_fanOut, &FanOut::resultsReceived, this,
            [this](quint64, const QVariant &payload) { _parseResult(payload.toStringList()); });
    connect(m_fanOut, &FanOut::finished, this, [this](quint64) {
        const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_fanOut->startedAtMs();
        logger.i(QStringLiteral(u"计算完毕 整体结束, 已经kill所有线程. 耗时: [") + QString::number(elapsed) + QLatin1Char(']'));
        emit finished();
    });
}

Result<bool> CommandRun::start(const QList<QList<ScanIpModel>> &shards, const IsolateMultiMessageData &prototype,
                               const MakeWorker &make)
{
    // The prototype is copied for each shard, so replacing the addresses leaves the caller's
    // object as it was.
    const Result<quint64> started = m_fanOut->start(shards, [&prototype, &make](const QList<ScanIpModel> &shard, const QString &name) {
        IsolateMultiMessageData data = prototype;
        data.ips = shard;
        return make ? make(std::move(data), name) : new CommandWorker(std::move(data), name);
    });
    if (!started)
        return Result<bool>::fail(started.error());
    return Result<bool>::ok(m_fanOut->isRunning());
}

bool CommandRun::isRunning() const
{
    return m_fanOut->isRunning();
}

void CommandRun::_parseResult(const QStringList &batch)
{
    logger.i(QStringLiteral(u"发送指令, 收到返回值 [") + LogText::outside(batch) + QLatin1Char(']'));
    for (const QString &text : batch) {
        // The false turns exceptions off: malformed text gives a discarded value, so one bad reply
        // cannot throw and lose the rest of the batch.
        const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
        const Result<KeyValueModel<QString>> entry = KeyValueModel<QString>::decode(json);
        // An entry that does not decode has no known address and joins neither list, so the two
        // together may hold fewer addresses than were sent.
        if (!entry) {
            logger.i(QStringLiteral(u"解析返回值失败: ") + LogText::outside(entry.error()));
            continue;
        }
        const KeyValueModel<QString> &pair = entry.value();
        logger.i(QStringLiteral(u"解析更改后的返回值 ") + LogText::outside(pair.toString()));
        // An error status in the reply is a failure too, whatever the miner's family.
        const bool failed = pair.value == CommandWorker::noAnswer || pair.value == CommandWorker::failed
            || CommandWorker::hasErrorStatus(pair.value);
        (failed ? m_failList : m_successList).append(pair.key);
    }
}
