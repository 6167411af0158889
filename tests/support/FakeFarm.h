#pragma once

#include "support/FakeMinerBehaviour.h"
#include "support/FakeMinerState.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class FakeMiner;
class QObject;
class QThread;

struct FakeFarmOptions
{
    int tarsio = 0;
    int antminer = 0;
    // First address; each test executable takes its own block (see tests/support/README.md).
    QString base = QStringLiteral("127.0.10.1");
    quint16 port = 4028;
    int threads = 2;
};

// A farm of simulated miners on loopback, one listening socket per miner, served on threads of
// its own so a test may call blocking clients from worker threads and asynchronous ones from
// the UI thread alike. Miners 0 .. tarsio-1 are the maker's, the rest Antminers. Consecutive
// addresses from `base`, skipping last octets 0 and 255, all inside 127.0.0.0/8.
//
//     FakeFarm farm;
//     QVERIFY2(farm.start({.tarsio = 2, .antminer = 1, .base = "127.31.0.1"}), qPrintable(farm.error()));
//     FakeMinerBehaviour slow;
//     slow.delayMs = 300;
//     farm.setBehaviour(1, slow);
//     ... QCOMPARE(farm.journal(1), QStringList{"estats"});
class FakeFarm
{
public:
    FakeFarm();
    ~FakeFarm();
    FakeFarm(const FakeFarm &) = delete;
    FakeFarm &operator=(const FakeFarm &) = delete;

    // False when an address could not be bound or the options are not on loopback; error()
    // says why. A farm already running is stopped first.
    bool start(const FakeFarmOptions &options);
    void stop();
    QString error() const;

    int size() const;
    QString address(int index) const;
    QStringList addresses() const;
    int indexOf(const QString &address) const;
    quint16 port() const;

    void setBehaviour(int index, const FakeMinerBehaviour &behaviour);
    void setBehaviourAll(const FakeMinerBehaviour &behaviour);
    FakeMinerBehaviour behaviour(int index) const;

    FakeMinerState state(int index) const;
    void setState(int index, const FakeMinerState &state);
    // Lights or clears the locator LED of miner `index`, as the operator's button does.
    void setLed(int index, bool on);
    // The address miner `index` listens on now; after a static address and a reboot, the new one.
    QString listeningAddress(int index) const;

    // The commands miner `index` received, in order.
    QStringList journal(int index) const;
    void clearJournals();
    int connectionCount(int index) const;
    // A client waits for held miner `index` to accept its connection.
    bool hasWaitingConnection(int index) const;

    // The address `offset` places after `base`, skipping last octets 0 and 255; empty when it
    // would leave 127.0.0.0/8 or `base` is not a plain loopback IPv4 literal.
    static QString addressAt(const QString &base, int offset);
    // Raises the soft open-file limit to the hard one: a farm needs a socket per miner.
    static void raiseOpenFileLimit();

private:
    struct Host;
    std::vector<std::unique_ptr<Host>> m_hosts;
    std::vector<FakeMiner *> m_miners;
    QStringList m_addresses;
    quint16 m_port = 4028;
    QString m_error;
};
