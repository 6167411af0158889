#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The log lines of the retrying exchange, shared by its blocking and asynchronous forms.
class TcpLog
{
public:
    // The reply with each of `secrets` masked: a miner may echo the command it was sent.
    static QString tryLine(int attempt, const std::optional<QString> &reply, const QStringList &secrets = {});
    static QString retriesExhausted();
};
