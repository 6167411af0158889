#pragma once

#include <QString>

#include <optional>

// The log lines of the retrying exchange, shared by its blocking and asynchronous forms.
class TcpLog
{
public:
    static QString tryLine(int attempt, const std::optional<QString> &reply);
    static QString retriesExhausted();
};
