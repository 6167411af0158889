#pragma once

#include "core/util/Result.h"
#include "miner/firmware/FirmwarePackets.h"

#include <QString>
#include <QThread>

#include <optional>

// Reads a firmware file and builds its packets off the UI thread. The result is read once
// `finished` has come; it is delivered on the thread that made the loader.
class FirmwareLoader : public QThread
{
    Q_OBJECT

public:
    explicit FirmwareLoader(QString path, QObject *parent = nullptr);

    const QString &path() const { return m_path; }
    const Result<FirmwarePackets> &result() const { return m_result; }
    // Why the file was refused, when it was.
    const std::optional<FirmwareFile::Refusal> &refusal() const { return m_refusal; }

protected:
    void run() override;

private:
    const QString m_path;
    Result<FirmwarePackets> m_result = Result<FirmwarePackets>::fail(QStringLiteral("not loaded"));
    std::optional<FirmwareFile::Refusal> m_refusal;
};
