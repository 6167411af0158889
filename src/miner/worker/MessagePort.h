#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A worker's own message port: the spawner sends texts to it, the worker takes them between
// its requests. Copies of a port are the same port; once the worker has closed it, what is
// sent goes nowhere. Safe to use from any thread.
class MessagePort
{
public:
    MessagePort();

    // Queues the text for the worker; nothing once the port is closed.
    void send(const QString &text) const;
    // The oldest text not taken yet, or none.
    std::optional<QString> take() const;
    void close() const;
    bool isOpen() const;

    bool operator==(const MessagePort &other) const { return m_box == other.m_box; }

private:
    struct Box;
    std::shared_ptr<Box> m_box;
};

Q_DECLARE_METATYPE(MessagePort)
