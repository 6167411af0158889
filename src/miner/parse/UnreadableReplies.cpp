/*
 * Collects addresses and two family flags over several add calls, then turns them into one
 * translated text on request. The flags stay set until clear, so each reason appears once however
 * many miners share it. Building the notice changes no state.
 */
#include "miner/parse/UnreadableReplies.h"

#include <algorithm>

#include "core/i18n/Translator.h"
#include "miner/net/Ipv4Address.h"

void UnreadableReplies::add(const QList<UnreadableReply> &replies)
{
    for (const UnreadableReply &reply : replies) {
        m_addresses.append(reply.ip);
        (reply.family == QLatin1String("antminer") ? m_antminers : m_others) = true;
    }
}

void UnreadableReplies::clear()
{
    m_addresses.clear();
    m_antminers = false;
    m_others = false;
}

QString UnreadableReplies::titleKey()
{
    return QStringLiteral(u"注意");
}

QString UnreadableReplies::notice() const
{
    if (m_addresses.isEmpty())
        return QString();
    // Sorted as a copy, so the collected list keeps its order of arrival.
    QStringList lowest = m_addresses;
    std::sort(lowest.begin(), lowest.end(), [](const QString &a, const QString &b) {
        // Compared as numbers, so an address ending in .9 comes before one ending in .10. An
        // address that does not parse counts as 0 and sorts first.
        return Ipv4Address::value(a).value_or(0) < Ipv4Address::value(b).value_or(0);
    });
    QString addresses = lowest.mid(0, shownAddresses).join(QStringLiteral(", "));
    // With 7 addresses, 5 are listed and the ellipsis follows, while the count in the text is
    // still 7.
    if (lowest.size() > shownAddresses)
        addresses += QStringLiteral(", …");

    const Translator &translator = Translator::instance();
    QStringList lines{translator.translate(QStringLiteral(u"已应答但无法读取的矿机"),
                                           {{QStringLiteral("count"), QString::number(m_addresses.size())},
                                            {QStringLiteral("addresses"), addresses}})};
    if (m_antminers)
        lines.append(translator.translate(QStringLiteral(u"蚂蚁矿机固件的统计回复无法读取")));
    if (m_others)
        lines.append(translator.translate(QStringLiteral(u"统计回复中没有算力")));
    lines.append(translator.translate(QStringLiteral(u"每台矿机的原因见程序日志")));
    return lines.join(QLatin1Char('\n'));
}
