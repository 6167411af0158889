#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An address whose miner answered a scan with replies that could not be read into a record;
// `family` is the scan result's family tag.
struct UnreadableReply
{
    QString ip;
    QString family;
};

// The unreadable replies of one scan, gathered window by window, and what the operator is
// told of them once the scan has ended: a scan that stores nothing of a farm that answered
// must not look like a farm without miners. Each miner's reason stays in the log.
class UnreadableReplies
{
public:
    // Addresses named in the notice; the rest are counted.
    static constexpr int shownAddresses = 5;

    void add(const QList<UnreadableReply> &replies);
    void clear();
    qsizetype count() const { return m_addresses.size(); }

    // The notice in the interface language: how many, the lowest addresses, and why for each
    // family among them. The empty text when every answer was read.
    QString notice() const;
    // The notice's title key.
    static QString titleKey();

private:
    QStringList m_addresses;
    bool m_antminers = false;
    bool m_others = false;
};
