/*
 * Runs the administrator-account prompt against a scripted view and a real preference store, then
 * checks which account was handed on, what was reported and what was stored. A test passes
 * withAccount a view, a callback that collects accounts and, where failures matter, one that
 * collects messages. The store is opened once in initTestCase and shared, so init removes both
 * account entries before each test. The view replies inside the call, so results are checked
 * straight after withAccount returns, with no event loop in between.
 */
#include "core/security/AdminAccount.h"
#include "core/security/AdminAccountPrompt.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/security/SecretProtector.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

namespace {

// A view that answers every question with the account it was given (nothing: Cancel).
class AnsweringView : public AdminAccountView
{
public:
    std::optional<AdminAccount> answer;
    // Tells an account taken from the store apart from one asked for again: the accounts handed on
    // look the same in both cases.
    int asked = 0;

    void askAdminAccount(std::function<void(std::optional<AdminAccount>)> reply) override
    {
        ++asked;
        reply(answer);
    }
};

// The whole preferences file as written to disk.
QString preferencesText()
{
    // Serves only to work out the path of the user's INI file from the two application names, so
    // initTestCase must have set them first.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                             QCoreApplication::applicationName());
    QFile file(settings.fileName());
    // A file that cannot be opened gives an empty text, so a "does not contain" check means
    // something only beside one that expects content.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The administrator account: asked for once, stored protected, reused; Cancel stores nothing.
class TestAdminAccount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The names go before preInit, because the path of the preferences is built from them.
        QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("test_admin_account"));
        QVERIFY(HiCache::preInit());
    }

    void init()
    {
        // An entry left by an earlier test or run would be reused instead of asked for. Removing
        // an entry that is not there has to count as success too, as on the very first run.
        QVERIFY(HiCache::getInstance().remove(PrefKeys::adminUserKey));
        QVERIFY(HiCache::getInstance().remove(PrefKeys::adminPasswordKey));
    }

    // Nothing is built in: a fresh store has no account and the operator is asked.
    void askedOnceThenReused()
    {
        AnsweringView view;
        view.answer = AdminAccount{QStringLiteral("root"), QStringLiteral("s3cret-Pw")};
        QList<AdminAccount> used;
        const auto use = [&used](const AdminAccount &account) { used.append(account); };

        // The value of the Result is itself an optional: an empty store loads without an error and
        // yields no account.
        QVERIFY(!AdminAccountStore::load().value());
        // The first call asks and stores the answer; the second finds it in the store. Neither
        // expects a failure, so the failure callback is left empty.
        AdminAccountPrompt::withAccount(&view, use, {});
        AdminAccountPrompt::withAccount(&view, use, {});

        QCOMPARE(view.asked, 1);
        QCOMPARE(used.size(), 2);
        for (const AdminAccount &account : used) {
            QCOMPARE(account.user, QStringLiteral("root"));
            QCOMPARE(account.password, QStringLiteral("s3cret-Pw"));
        }
        // Stored protected: the preferences never hold the password itself.
        const std::optional<QString> stored = HiCache::getInstance().get<QString>(PrefKeys::adminPasswordKey);
        // Tests for presence first, so a missing entry fails here and is not dereferenced.
        QVERIFY(stored && !stored->contains(QStringLiteral("s3cret-Pw")));
        QVERIFY(!preferencesText().contains(QStringLiteral("s3cret-Pw")));
        // Proves that the file was read and holds the entry; without this, an unreadable file
        // would satisfy the check above.
        QVERIFY(preferencesText().contains(QStringLiteral("adminPasswordKey")));
    }

    // A Cancel, an unusable answer or no view at all: nothing is used and nothing stored.
    void nothingWithoutAUsableAnswer_data()
    {
        QTest::addColumn<bool>("hasView");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // Cancel and a missing view end silently, while an answer that was given but cannot be
        // used has to produce a message.
        QTest::addColumn<bool>("failed");
        QTest::newRow("cancel") << true << false << QString() << QString() << false;
        QTest::newRow("no view") << false << false << QString() << QString() << false;
        QTest::newRow("empty password") << true << true << QStringLiteral("root") << QString() << true;
        QTest::newRow("empty user") << true << true << QString() << QStringLiteral("pw") << true;
        QTest::newRow("comma in password") << true << true << QStringLiteral("root") << QStringLiteral("a,b") << true;
        QTest::newRow("bar in user") << true << true << QStringLiteral("ro|ot") << QStringLiteral("pw") << true;
        QTest::newRow("line break in password") << true << true << QStringLiteral("root") << QStringLiteral("pw\nx") << true;
        QTest::newRow("NUL in user") << true << true << QStringLiteral("ro") + QChar(0) + QStringLiteral("ot")
                                     << QStringLiteral("pw") << true;
        QTest::newRow("tab in password") << true << true << QStringLiteral("root") << QStringLiteral("p\tw") << true;
    }

    void nothingWithoutAUsableAnswer()
    {
        QFETCH(bool, hasView);
        QFETCH(bool, answered);
        QFETCH(QString, user);
        QFETCH(QString, password);
        AnsweringView view;
        // Otherwise the answer stays empty, which the view passes on as a Cancel.
        if (answered)
            view.answer = AdminAccount{user, password};
        int used = 0;
        QStringList failures;

        AdminAccountPrompt::withAccount(hasView ? &view : nullptr, [&used](const AdminAccount &) { ++used; },
                                        [&failures](const QString &message) { failures.append(message); });

        QCOMPARE(used, 0);
        // Compares with the "failed" column of the current row: "empty user" needs at least one
        // message, "cancel" must have none.
        QTEST(!failures.isEmpty(), "failed");
        // Both entries are looked up, so an account stored by half fails as well.
        QVERIFY(!HiCache::getInstance().get<QString>(PrefKeys::adminUserKey));
        QVERIFY(!HiCache::getInstance().get<QString>(PrefKeys::adminPasswordKey));
    }

    // A stored password that cannot be read is reported and kept; the operator is not asked
    // for another one over it.
    void unreadablePasswordIsKept()
    {
        QString damaged = SecretProtector::protect(QStringLiteral("pw")).value();
        // Swaps the last four base64 characters for another complete group: the mark and the
        // length stay as they were, but the sealed bytes behind them change.
        damaged.chop(4);
        damaged += QStringLiteral("AAA=");
        QVERIFY(HiCache::getInstance().setString(PrefKeys::adminUserKey, QStringLiteral("root")));
        QVERIFY(HiCache::getInstance().setString(PrefKeys::adminPasswordKey, damaged));
        AnsweringView view;
        // A usable answer lies ready, so a prompt that did ask would hand on "other" and overwrite
        // the damaged entry.
        view.answer = AdminAccount{QStringLiteral("other"), QStringLiteral("pw2")};
        int used = 0;
        QStringList failures;

        AdminAccountPrompt::withAccount(&view, [&used](const AdminAccount &) { ++used; },
                                        [&failures](const QString &message) { failures.append(message); });

        QCOMPARE(view.asked, 0);
        QCOMPARE(used, 0);
        QCOMPARE(failures.size(), 1);
        QCOMPARE(HiCache::getInstance().get<QString>(PrefKeys::adminPasswordKey), damaged);
    }
};

QTEST_GUILESS_MAIN(TestAdminAccount)
#include "TestAdminAccount.moc"
