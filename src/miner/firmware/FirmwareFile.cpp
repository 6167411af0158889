#include "FirmwareFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr qint64 kPieceBytes = 1024 * 1024;

FirmwareFile::Read refused(FirmwareFile::Refusal refusal, const QString &why, const QString &path)
{
    return {{}, refusal, why + QStringLiteral(": ") + path};
}

} // namespace

FirmwareFile::Read FirmwareFile::read(const QString &path, qint64 maxBytes)
{
    using R = Refusal;
    const QFileInfo info(path);
    if (!info.exists())
        return refused(R::Unreadable, QStringLiteral("no such file"), path);
    // isFile() follows links: a link to /dev/zero or to a FIFO is not a file.
    if (!info.isFile())
        return refused(R::NotRegular, QStringLiteral("not a regular file"), path);
    if (info.size() > maxBytes)
        return refused(R::TooLarge, QStringLiteral("larger than %1 bytes").arg(maxBytes), path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(R::Unreadable, file.errorString(), path);
    // In pieces up to one byte past the bound: the file may grow while it is read.
    QByteArray bytes;
    bytes.reserve(std::min(file.size(), maxBytes) + 1);
    while (bytes.size() <= maxBytes) {
        const QByteArray piece = file.read(std::min<qint64>(kPieceBytes, maxBytes + 1 - bytes.size()));
        if (file.error() != QFileDevice::NoError)
            return refused(R::Unreadable, file.errorString(), path);
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > maxBytes)
        return refused(R::TooLarge, QStringLiteral("larger than %1 bytes").arg(maxBytes), path);
    if (bytes.isEmpty())
        return refused(R::Empty, QStringLiteral("empty file"), path);
    return {bytes, std::nullopt, {}};
}
