#pragma once

#include "core/util/Result.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class FleetView;
class QUrl;
class WebLoginPages;

// Opens a miner's own web page in the external browser, already signed in. V410 boards take
// a login token in the URL, built from a one-time value the miner hands out; every other
// miner gets a temporary page that posts the administrator account to its login form.
// Failures are logged, and no log line holds a password, the token or the signed URL. A
// stored password that cannot be read is never replaced by another: the opening is refused
// and the page tells the operator why.
//
// Owned by its fleet controller; the URL goes to the UrlOpener registered in the
// ServiceRegistry.
class WebLoginAction : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const Result<QString> &value)>;

    explicit WebLoginAction(QObject *parent = nullptr);

    // Asked for the administrator account while none is stored, and told of a refusal; may
    // be null.
    void setView(FleetView *view) { m_view = view; }

    // The address cell's text (an alarm suffix such as "-temp" is dropped) and the CPU text.
    void openMinerByGoogle(const QString &ip, const std::optional<QString> &cpu);
    // The login token: the miner's one-time value followed by the password's digest.
    void _computeHashAndConcat(const QString &ip, const QString &password, Done done);
    // The miner's one-time value, over HTTP with its own time limit.
    void _getRoundNum(const QString &ip, Done done);

    const WebLoginPages &pages() const { return *m_pages; }

private:
    void openAutoLoginPage(const QString &ip, const QString &userName, const QString &password);
    void openWithToken(const QString &ip, const QString &password);
    // The password of the stored login of the maker's miners; none when no record is stored
    // or the record has none. Fails when its stored password, or the table, cannot be read.
    static Result<std::optional<QString>> storedPassword();
    static bool open(const QUrl &url);
    static void logFailure(const QString &ip, const QString &error);
    // A refusal: logged, and shown on the page.
    void refuse(const QString &ip, const QString &message);

    FleetView *m_view = nullptr;
    WebLoginPages *m_pages;
};
