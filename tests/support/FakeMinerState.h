#pragma once

#include "support/FirmwareReceiver.h"

#include <QList>
#include <QString>

enum class FakeMinerFamily {
    Tarsio,
    Antminer,
};

struct FakePool
{
    QString url;
    QString user;
    QString password;
};

// What one simulated miner reports and remembers. forIndex() derives every value from the
// miner's index, so two runs of the same farm answer alike; commands change the state.
struct FakeMinerState
{
    FakeMinerFamily family = FakeMinerFamily::Tarsio;
    int index = 0;
    QString address;

    QString dna;      // the maker's DNA, or the Antminer's hash-board serial number (none: no "sn")
    QString cpu;      // controller CPU; every fifth maker's miner is a "V410" board
    QString model;
    QString firmware;
    QString mac;
    double ghsSpeed = 0; // GH/s
    double ghsAvg = 0;   // GH/s
    int ambientTemp = 0;
    QList<QList<int>> chipTemps; // per hash board
    QList<int> fans;
    qint64 elapsed = 0;
    qint64 when = 0;

    QList<FakePool> pools; // always three slots
    int nextAntminerPoolSlot = 0;

    QString ipMode;   // "DHCP" or "Static"
    QString staticIp; // the address of the last static-address command
    QString mask;
    QString gateway;
    QString dns1;
    QString dns2;

    // An Antminer whose firmware answers in the classic shape of the API: "STATUS" a list,
    // and bmminer's "}{" between the two objects of its stats.
    bool classicApi = false;
    // A maker's miner on older firmware: its statistics carry no GHSspd item.
    bool noRealtimeRate = false;

    bool ledOn = false; // an Antminer never reports it
    QString workMode = QStringLiteral("0");
    QString workLevel = QStringLiteral("0");
    bool sleeping = false;
    int reboots = 0;
    FakeFirmware received; // firmware packets reassembled

    bool isV410() const { return cpu.contains(QStringLiteral("V410")); }

    static FakeMinerState forIndex(FakeMinerFamily family, int index, const QString &address);
};
