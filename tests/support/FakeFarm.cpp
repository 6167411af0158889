/*
 * Runs many simulated miners spread over a few threads. start() works out the addresses, starts
 * the threads and creates each miner on the thread that will serve it; stop() undoes this in
 * reverse. Work on a miner's sockets is sent to its thread with a blocking call, so the result is
 * there when the method returns, but such a method must not be called from one of the farm's own
 * threads: it would wait for itself.
 */
#include "FakeFarm.h"

#include "support/FakeMiner.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <optional>

namespace {

// The value is in host byte order, so adding one gives the next address and the top eight bits are
// the first octet.
std::optional<quint32> loopbackValue(const QString &text)
{
    QHostAddress address;
    // The round trip refuses forms QHostAddress would read loosely (leading zeros, short forms).
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol || address.toString() != text) {
        return std::nullopt;
    }
    const quint32 value = address.toIPv4Address();
    if ((value >> 24) != 127) {
        return std::nullopt;
    }
    return value;
}

bool skipped(quint32 value)
{
    const quint32 last = value & 0xff;
    return last == 0 || last == 255;
}

} // namespace

// `context` lives on `thread` and is the target through which work is sent there. The miners are
// raw pointers owned by this host and deleted in stop().
struct FakeFarm::Host
{
    QThread thread;
    QObject context;
    std::vector<FakeMiner *> miners;
};

FakeFarm::FakeFarm() = default;

FakeFarm::~FakeFarm()
{
    stop();
}

QString FakeFarm::addressAt(const QString &base, int offset)
{
    const auto start = loopbackValue(base);
    if (!start || offset < 0) {
        return {};
    }
    quint64 value = *start;
    while (skipped(static_cast<quint32>(value))) {
        ++value;
    }
    for (int i = 0; i < offset; ++i) {
        ++value;
        while (skipped(static_cast<quint32>(value))) {
            ++value;
        }
    }
    if ((value >> 24) != 127) {
        return {};
    }
    return QHostAddress(static_cast<quint32>(value)).toString();
}

void FakeFarm::raiseOpenFileLimit()
{
    rlimit limit{};
    // A failure is ignored; the farm then runs with the limit it has.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

bool FakeFarm::start(const FakeFarmOptions &options)
{
    stop();
    m_error.clear();
    raiseOpenFileLimit();
    // A negative count is taken as zero.
    const int total = std::max(0, options.tarsio) + std::max(0, options.antminer);
    for (int i = 0; i < total; ++i) {
        const QString address = addressAt(options.base, i);
        if (address.isEmpty()) {
            m_error = QStringLiteral("%1 + %2 is not a loopback address").arg(options.base).arg(i);
            m_addresses.clear();
            return false;
        }
        m_addresses.append(address);
    }
    m_port = options.port;

    // Never more threads than miners, and at least one even for an empty farm: 8 threads for 3
    // miners become 3. The inner max() keeps the upper bound from falling below the lower one,
    // which clamp() requires.
    const int threads = std::clamp(options.threads, 1, std::max(1, total));
    for (int t = 0; t < threads; ++t) {
        auto host = std::make_unique<Host>();
        host->context.moveToThread(&host->thread);
        host->thread.start();
        m_hosts.push_back(std::move(host));
    }
    // Sized before any thread writes to it, so each miner fills its own slot and the vector never
    // grows.
    m_miners.resize(static_cast<size_t>(total), nullptr);

    for (int t = 0; t < threads; ++t) {
        Host *host = m_hosts[static_cast<size_t>(t)].get();
        QString error;
        QMetaObject::invokeMethod(
            &host->context,
            [&, t, host] {
                // Miners are dealt out in turn: with 5 miners on 2 threads, the first serves 0, 2
                // and 4, the second 1 and 3.
                for (int i = t; i < total; i += threads) {
                    const auto family = i < options.tarsio ? FakeMinerFamily::Tarsio : FakeMinerFamily::Antminer;
                    const QString &address = m_addresses[i];
                    auto *miner = new FakeMiner(FakeMinerState::forIndex(family, i, address), QHostAddress(address), m_port);
                    // Recorded before listen() is tried, so that stop() also deletes a miner that
                    // could not listen.
                    host->miners.push_back(miner);
                    m_miners[static_cast<size_t>(i)] = miner;
                    if (!miner->listen(&error)) {
                        return;
                    }
                }
            },
            Qt::BlockingQueuedConnection);
        if (!error.isEmpty()) {
            m_error = error;
            // stop() leaves `m_error` alone, so error() still tells the reason after the farm is
            // gone.
            stop();
            return false;
        }
    }
    return true;
}

// The miners must be deleted on the thread their sockets belong to, while its event loop still
// runs; only then is the thread told to quit and waited for, since destroying a running QThread
// aborts the program. Without hosts this just clears the lists.
void FakeFarm::stop()
{
    for (auto &host : m_hosts) {
        QMetaObject::invokeMethod(
            &host->context,
            [&host] {
                for (FakeMiner *miner : host->miners) {
                    delete miner;
                }
                host->miners.clear();
            },
            Qt::BlockingQueuedConnection);
        host->thread.quit();
        host->thread.wait();
    }
    m_hosts.clear();
    m_miners.clear();
    m_addresses.clear();
}

QString FakeFarm::error() const
{
    return m_error;
}

int FakeFarm::size() const
{
    return static_cast<int>(m_miners.size());
}

// An index out of range gives an empty string, whereas the methods that reach a miner throw
// through at().
QString FakeFarm::address(int index) const
{
    return m_addresses.value(index);
}

QStringList FakeFarm::addresses() const
{
    return m_addresses;
}

// -1 for an address that is not in the farm.
int FakeFarm::indexOf(const QString &address) const
{
    return static_cast<int>(m_addresses.indexOf(address));
}

quint16 FakeFarm::port() const
{
    return m_port;
}

// Returns after the miner's own thread has run applyListening(), so a test may connect straight
// away under the new behaviour.
void FakeFarm::setBehaviour(int index, const FakeMinerBehaviour &behaviour)
{
    FakeMiner *miner = m_miners.at(static_cast<size_t>(index));
    miner->setBehaviour(behaviour);
    QMetaObject::invokeMethod(miner, [miner] { miner->applyListening(); }, Qt::BlockingQueuedConnection);
}

void FakeFarm::setBehaviourAll(const FakeMinerBehaviour &behaviour)
{
    for (int i = 0; i < size(); ++i) {
        setBehaviour(i, behaviour);
    }
}

FakeMinerBehaviour FakeFarm::behaviour(int index) const
{
    return m_miners.at(static_cast<size_t>(index))->behaviour();
}

FakeMinerState FakeFarm::state(int index) const
{
    return m_miners.at(static_cast<size_t>(index))->state();
}

void FakeFarm::setState(int index, const FakeMinerState &state)
{
    m_miners.at(static_cast<size_t>(index))->setState(state);
}

void FakeFarm::setLed(int index, bool on)
{
    m_miners.at(static_cast<size_t>(index))->setLed(on);
}

// Asks the miner itself; address() keeps the one given at the start.
QString FakeFarm::listeningAddress(int index) const
{
    return m_miners.at(static_cast<size_t>(index))->listeningAddress();
}

QStringList FakeFarm::journal(int index) const
{
    return m_miners.at(static_cast<size_t>(index))->journal();
}

void FakeFarm::clearJournals()
{
    for (FakeMiner *miner : m_miners) {
        miner->clearJournal();
    }
}

int FakeFarm::connectionCount(int index) const
{
    return m_miners.at(static_cast<size_t>(index))->connectionCount();
}

// The local is captured by reference, which works because the call blocks until the miner's thread
// has written it.
bool FakeFarm::hasWaitingConnection(int index) const
{
    FakeMiner *miner = m_miners.at(static_cast<size_t>(index));
    bool waiting = false;
    QMetaObject::invokeMethod(miner, [miner, &waiting] { waiting = miner->hasWaitingConnection(); }, Qt::BlockingQueuedConnection);
    return waiting;
}
