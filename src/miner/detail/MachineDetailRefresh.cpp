/*
 * Runs one miner's refresh as a fan-out with a single worker and passes its reply to a callback.
 * The worker's result is stored when it arrives and handed over when the fan-out reports its end,
 * after which the run object deletes itself.
 */
#include "MachineDetailRefresh.h"

#include "miner/detail/MachineDetailWorker.h"
#include "miner/worker/FanOut.h"

#include <QPointer>

namespace {

// One refresh: a fan-out of a single worker, owned by the caller's context so that the
// worker is stopped when the context goes. It deletes itself once the reply is handed over.
class RefreshRun : public QObject
{
public:
    RefreshRun(QObject *context, MachineDetailRefresh::Done done)
        : QObject(context)
        , m_fanOut(new FanOut(this))
        , m_done(std::move(done))
    {
        // Stores the reply without calling `done`; if no result arrives before the end, the
        // default reply with its failed record is handed over.
        connect(m_fanOut, &FanOut::resultsReceived, this, [this](quint64, const QVariant &payload) {
            m_reply = payload.value<MachineDetailReply>();
        });
        connect(m_fanOut, &FanOut::finished, this, [this](quint64) { finish(); });
    }

    void start(const MachineDetailRequest &request)
    {
        // One shard holding one request, which is why the factory below can take `shard.front()`.
        QList<QList<MachineDetailRequest>> shards{{request}};
        const auto started = m_fanOut->start(shards, [](const QList<MachineDetailRequest> &shard, const QString &name) {
            return new MachineDetailWorker(shard.front(), name);
        });
        // When the start fails, `done` runs with the default reply before start() returns.
        if (!started)
            finish();
    }

private:
    void finish()
    {
        // Callback and reply move to locals first, since `done` may destroy the context and this
        // object with it. No member is touched after the call.
        const Done done = std::move(m_done);
        const MachineDetailReply reply = m_reply;
        deleteLater();
        if (done)
            done(reply);
    }

    using Done = MachineDetailRefresh::Done;
    FanOut *m_fanOut;
    Done m_done;
    MachineDetailReply m_reply;
};

} // namespace

MachineDetailRoad MachineDetailRefresh::roadOf(const MachineLogModel &row)
{
    return row.machineType.value_or(QString()).contains(QStringLiteral(u"蚂蚁矿机")) ? MachineDetailRoad::Antminer
                                                                                   : MachineDetailRoad::Tarsio;
}

void MachineDetailRefresh::start(QObject *context, const MachineDetailRequest &request, Done done)
{
    qRegisterMetaType<MachineDetailReply>();
    (new RefreshRun(context, std::move(done)))->start(request);
}
