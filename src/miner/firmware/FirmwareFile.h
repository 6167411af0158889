#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads a firmware image from disk for the upgrade: a regular file of at least one byte
// and at most `maxBytes`. Anything else (a device, a FIFO, a link to either, a directory)
// is refused before it is opened, since reading it could block or never end; no more than
// one byte past the bound is ever read.
class FirmwareFile
{
public:
    enum class Refusal {
        Unreadable,
        NotRegular,
        Empty,
        TooLarge,
    };

    struct Read
    {
        QByteArray bytes;
        std::optional<Refusal> refusal; // none: `bytes` is the whole file
        QString error;                  // for the log: what went wrong, with the path
    };

    static Read read(const QString &path, qint64 maxBytes);
};
