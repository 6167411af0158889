/*
 * Checks saving, listing, finding and deleting logins, and how passwords are stored. Before each
 * test init() opens a new in-memory database and builds the DAO on it, and cleanup() takes both
 * down, so no rows pass from one test to the next. Most checks go through the DAO alone; the two
 * password tests also use SQL directly, to see or to write what the table really holds.
 */
#include <QtTest>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "core/db/LoginCredentialsDao.h"

namespace {

// Leaves the id unset, so the table assigns one on saving.
LoginCredentialsModel login(const QString &machineType, const QString &username, const QString &password)
{
    LoginCredentialsModel record;
    record.machineType = machineType;
    record.username = username;
    record.password = password;
    return record;
}

} // namespace

class TestLoginCredentialsDao : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyTable();
    void listsTheNewestTwenty();
    void makersLoginIsTheOldestOfTypeOne();
    void deletesOneMachineType();
    void passwordIsStoredProtected();
    void plainPasswordReadsUnchanged();

private:
    // Reads the column past the DAO, so the text comes back as stored. A failure gives an empty
    // text, which is why the caller checks for that first.
    QString storedPassword(qint64 id);

    QSqlDatabase m_db;
    std::unique_ptr<LoginCredentialsDao> m_dao;
    // Gives each test its own connection name; adding a connection under a name in use would
    // replace the existing one.
    int m_connection = 0;
};

void TestLoginCredentialsDao::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
    QCoreApplication::setApplicationName(QStringLiteral("test_login_credentials_dao"));
}

void TestLoginCredentialsDao::init()
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("login-%1").arg(++m_connection));
    // Such a database lives only as long as its connection, so each test starts without rows.
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(m_db.open());
    // Building the DAO also provides the table: plainPasswordReadsUnchanged() inserts with plain
    // SQL before calling any DAO method.
    m_dao = std::make_unique<LoginCredentialsDao>(m_db);
}

// The order matters. QSqlDatabase::removeDatabase() expects that nothing uses the connection any
// more, so the DAO and the member handle go first, and the name is copied while the handle still
// has it.
void TestLoginCredentialsDao::cleanup()
{
    m_dao.reset();
    const QString name = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

QString TestLoginCredentialsDao::storedPassword(qint64 id)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT password FROM tb_login_credentials WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return {};
    return query.value(0).toString();
}

void TestLoginCredentialsDao::emptyTable()
{
    QCOMPARE(m_dao->getLoginCredentialsList().value().size(), 0);
    // Finding no login is a success with an empty record, not an error.
    QCOMPARE(m_dao->getLoginCredentials().value(), LoginCredentialsModel{});
    // The result is the number of rows removed, so deleting nothing also succeeds.
    QCOMPARE(m_dao->delLoginCredentials(QStringLiteral("1")).value(), 0);
}

void TestLoginCredentialsDao::listsTheNewestTwenty()
{
    // In a new table the identifiers run from 1, so each save returns the loop's own number.
    for (int i = 1; i <= 25; ++i)
        QCOMPARE(m_dao->saveLoginCredentials(login(QStringLiteral("2"), QStringLiteral("user%1").arg(i),
                                                   QStringLiteral("pw")))
                     .value(),
                 i);
    const QList<LoginCredentialsModel> list = m_dao->getLoginCredentialsList().value();
    QCOMPARE(list.size(), 20);
    // Of the identifiers 1 to 25 the list keeps 25 down to 6, newest first; the oldest five drop
    // out.
    QCOMPARE(list.first().id, std::optional<qint64>(25));
    QCOMPARE(list.last().id, std::optional<qint64>(6));
}

void TestLoginCredentialsDao::makersLoginIsTheOldestOfTypeOne()
{
    // A login of another type must not be taken for the maker's, even when it is the only row.
    QVERIFY(m_dao->saveLoginCredentials(login(QStringLiteral("2"), QStringLiteral("ant"), QStringLiteral("a"))).isOk());
    QCOMPARE(m_dao->getLoginCredentials().value(), LoginCredentialsModel{});

    const qint64 first =
        m_dao->saveLoginCredentials(login(QStringLiteral("1"), QStringLiteral("first"), QStringLiteral("p1"))).value();
    QVERIFY(m_dao->saveLoginCredentials(login(QStringLiteral("1"), QStringLiteral("second"), QStringLiteral("p2"))).isOk());
    const LoginCredentialsModel found = m_dao->getLoginCredentials().value();
    // The row with the lower identifier wins, so saving a second login of type 1 does not replace
    // the first.
    QCOMPARE(found.id, std::optional<qint64>(first));
    QCOMPARE(found.username, std::optional<QString>(QStringLiteral("first")));
    QCOMPARE(found.password, std::optional<QString>(QStringLiteral("p1")));
}

void TestLoginCredentialsDao::deletesOneMachineType()
{
    QVERIFY(m_dao->saveLoginCredentials(login(QStringLiteral("1"), QStringLiteral("root"), QStringLiteral("x"))).isOk());
    QVERIFY(m_dao->saveLoginCredentials(login(QStringLiteral("2"), QStringLiteral("ant"), QStringLiteral("y"))).isOk());
    // The returned 1 counts the removed rows; the row of the other type must stay.
    QCOMPARE(m_dao->delLoginCredentials(QStringLiteral("2")).value(), 1);
    const QList<LoginCredentialsModel> left = m_dao->getLoginCredentialsList().value();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().machineType, std::optional<QString>(QStringLiteral("1")));
}

void TestLoginCredentialsDao::passwordIsStoredProtected()
{
    const QString password = QStringLiteral("s3cret-Passw0rd");
    const qint64 id = m_dao->saveLoginCredentials(login(QStringLiteral("1"), QStringLiteral("root"), password)).value();

    const QString stored = storedPassword(id);
    QVERIFY(!stored.isEmpty());
    // Searching for the password inside the stored text also catches one that was merely given a
    // prefix or suffix.
    QVERIFY(!stored.contains(password));
    // Reading through the DAO turns the stored text back into the password.
    QCOMPARE(m_dao->getLoginCredentials().value().password, std::optional<QString>(password));
}

void TestLoginCredentialsDao::plainPasswordReadsUnchanged()
{
    // Written past the DAO, so the password is unprotected. Reading has to tell such a text from a
    // protected one and return it as it is.
    QSqlQuery insert(m_db);
    QVERIFY(insert.exec(QStringLiteral(
        "INSERT INTO tb_login_credentials (machineType, username, password) VALUES ('1', 'root', 'plain-pw')")));
    QCOMPARE(m_dao->getLoginCredentials().value().password, std::optional<QString>(QStringLiteral("plain-pw")));
}

QTEST_GUILESS_MAIN(TestLoginCredentialsDao)
#include "TestLoginCredentialsDao.moc"
