/*
 * Makes a firmware file and replays its upgrade through the plain client. run() turns the file
 * into one shared command list, points every target at it and leaves the timing to runShards().
 */
#include "UpgradeFloor.h"

#include "miner/firmware/FirmwarePackets.h"
#include "miner/worker/CommandWorker.h"
#include "support/FakeFarm.h"

#include <QFile>
#include <QHostAddress>

namespace UpgradeFloor {

bool writeFirmware(const QString &path, int sizeMb)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray piece(1024 * 1024, '\0');
    for (int mb = 0; mb < sizeMb; ++mb) {
        // The bytes vary by page and by megabyte: byte 0 is 0 in the first piece and 7 in the
        // second, byte 4096 of the first is 1.
        for (qsizetype i = 0; i < piece.size(); ++i)
            piece[i] = static_cast<char>((i * 31 + mb * 7 + i / 4096) % 256);
        if (file.write(piece) != piece.size())
            return false;
    }
    return true;
}

std::optional<PlainClient::Run> run(const QString &path, const QString &base, int miners, int threads)
{
    std::vector<std::string> commands;
    {
        const Result<FirmwarePackets> packets = FirmwarePackets::fromFile(path);
        if (!packets)
            return std::nullopt;
        commands.reserve(size_t(packets.value().size()) + 1);
        for (qsizetype i = 0; i < packets.value().size(); ++i) {
            const QByteArrayView packet = packets.value().packet(i);
            // Copied with an explicit length, so zero bytes survive and the strings outlast
            // `packets`, which ends with this block.
            commands.emplace_back(packet.data(), size_t(packet.size()));
        }
    }
    commands.push_back(CommandWorker::rebootCommand.toStdString());
    std::vector<PlainClient::Miner> targets;
    // All targets point at the local list, which is valid because runShards() joins its threads
    // before returning.
    for (int i = 0; i < miners; ++i)
        targets.push_back({QHostAddress(FakeFarm::addressAt(base, i)).toIPv4Address(), &commands});
    return PlainClient::runShards(targets, threads);
}

} // namespace UpgradeFloor
