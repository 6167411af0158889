#pragma once

#include <QString>

#include <optional>
#include <utility>

// An expected failure (I/O, parse error, unreachable miner) comes back as a value with a
// message instead of an exception. Dropping one is a compile warning: every caller either
// handles the failure or passes it on.
template<typename T>
class [[nodiscard]] Result
{
public:
    static Result ok(T value) { return Result(std::move(value), {}); }
    static Result fail(QString error) { return Result(std::nullopt, std::move(error)); }

    bool isOk() const { return m_value.has_value(); }
    explicit operator bool() const { return isOk(); }
    const T &value() const & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    const QString &error() const { return m_error; }

private:
    Result(std::optional<T> value, QString error)
        : m_value(std::move(value))
        , m_error(std::move(error))
    {
    }

    std::optional<T> m_value;
    QString m_error;
};

// The form for an operation that gives nothing back but may fail.
template<>
class [[nodiscard]] Result<void>
{
public:
    static Result ok() { return Result(true, {}); }
    static Result fail(QString error) { return Result(false, std::move(error)); }

    bool isOk() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString &error() const { return m_error; }

private:
    Result(bool ok, QString error)
        : m_ok(ok)
        , m_error(std::move(error))
    {
    }

    bool m_ok;
    QString m_error;
};
