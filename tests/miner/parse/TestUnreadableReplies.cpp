/*
 * Gives lists of unread miners to an UnreadableReplies object, one list per scan window, and
 * compares the notice it builds with complete expected texts. The language is shared state of the
 * whole process, so a row sets it before the notice is built and cleanup() puts English back
 * afterwards. The second test fills, clears and refills one object to show that nothing is carried
 * over.
 */
#include <QTest>

#include "core/i18n/Translator.h"
#include "miner/parse/UnreadableReplies.h"

// Lets a table column carry lists of this type, since Qt Test stores column values through the
// meta-type system. It has to stand outside the namespace below.
Q_DECLARE_METATYPE(UnreadableReply)

namespace {

// Gives all addresses the same family and keeps their order, so unsorted input reaches the code
// under test unsorted.
QList<UnreadableReply> replies(const QStringList &addresses, const QString &family)
{
    QList<UnreadableReply> list;
    for (const QString &address : addresses)
        list.append({address, family});
    return list;
}

const QString antminer = QStringLiteral("antminer");
const QString tarsio = QStringLiteral("tarsio");

} // namespace

// The end-of-scan notice of miners whose replies could not be read, word for word in both
// languages: how many, the lowest addresses, and why for each family among them.
class TestUnreadableReplies : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each row, even a failed one, so a Chinese row cannot change the texts a later
    // test expects.
    void cleanup() { Translator::instance().setLanguage(QStringLiteral("en")); }

    void notice_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<QList<UnreadableReply>>>("windows");
        QTest::addColumn<QString>("notice");
        const QList<UnreadableReply> threeAntminers =
            replies({QStringLiteral("127.0.0.30"), QStringLiteral("127.0.0.4"), QStringLiteral("127.0.0.100")}, antminer);
        QTest::newRow("Antminers, English")
            << "en" << QList<QList<UnreadableReply>>{threeAntminers}
            << QStringLiteral("Miners that answered but could not be read: 3 (127.0.0.4, 127.0.0.30, 127.0.0.100).\n"
                              "Antminer: its firmware does not answer the statistics command in the form this program reads.\n"
                              "The reason for each miner is in the program log (app.log).");
        QTest::newRow("Antminers, Chinese")
            << "zh" << QList<QList<UnreadableReply>>{threeAntminers}
            << QStringLiteral(u"已应答但回复无法读取的矿机: 3 台 (127.0.0.4, 127.0.0.30, 127.0.0.100)。\n"
                              u"蚂蚁矿机: 其固件对统计命令的回复不是本程序能读取的格式。\n"
                              u"每台矿机的原因见程序日志 (app.log)。");
        const QList<QList<UnreadableReply>> mixed{
            replies({QStringLiteral("127.0.1.9"), QStringLiteral("127.0.1.8"), QStringLiteral("127.0.1.7")}, antminer),
            replies({QStringLiteral("127.0.0.250"), QStringLiteral("127.0.1.1"), QStringLiteral("127.0.1.2")}, tarsio),
            replies({QStringLiteral("127.0.1.3")}, antminer)};
        QTest::newRow("both families over three windows, English")
            << "en" << mixed
            << QStringLiteral("Miners that answered but could not be read: 7 (127.0.0.250, 127.0.1.1, 127.0.1.2, "
                              "127.0.1.3, 127.0.1.7, …).\n"
                              "Antminer: its firmware does not answer the statistics command in the form this program reads.\n"
                              "Tarsio: the statistics reply carries no hash rate.\n"
                              "The reason for each miner is in the program log (app.log).");
        QTest::newRow("the maker's miners, Chinese")
            << "zh" << QList<QList<UnreadableReply>>{replies({QStringLiteral("127.0.0.2")}, tarsio)}
            << QStringLiteral(u"已应答但回复无法读取的矿机: 1 台 (127.0.0.2)。\n"
                              u"Tarsio: 统计回复中没有算力。\n"
                              u"每台矿机的原因见程序日志 (app.log)。");
        // Windows without entries give an empty text, not a notice that counts 0 miners.
        QTest::newRow("every answer read") << "en" << QList<QList<UnreadableReply>>{{}, {}} << QString();
    }
    void notice()
    {
        QFETCH(QString, language);
        QFETCH(QList<QList<UnreadableReply>>, windows);
        Translator::instance().setLanguage(language);
        UnreadableReplies unreadable;
        for (const QList<UnreadableReply> &window : windows)
            unreadable.add(window);
        // QTEST fetches the column called "notice" itself, so it needs no QFETCH.
        QTEST(unreadable.notice(), "notice");
    }

    // A new scan starts from nothing.
    void clearForgetsTheLastScan()
    {
        UnreadableReplies unreadable;
        unreadable.add(replies({QStringLiteral("127.0.0.1")}, antminer));
        unreadable.clear();
        unreadable.add(replies({QStringLiteral("127.0.0.2")}, tarsio));
        // The count, the address and the family are checked separately, because one of them could
        // outlive clear() while the others are reset.
        QCOMPARE(unreadable.count(), 1);
        QVERIFY(!unreadable.notice().contains(QStringLiteral("127.0.0.1")));
        QVERIFY(!unreadable.notice().contains(QStringLiteral("Antminer")));
    }
};

QTEST_GUILESS_MAIN(TestUnreadableReplies)
#include "TestUnreadableReplies.moc"
