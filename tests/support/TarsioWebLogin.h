#pragma once

#include <QByteArray>
#include <QString>

class FakeHttpServer;

// The web-login endpoint of the maker's miners on a FakeHttpServer. GET "/get_auth.cgi"
// (the query "num" carries the caller's clock) answers the one-time value the way the
// miners write it: inside other text, an object spread over several lines whose last member
// is followed by a comma.
class TarsioWebLogin
{
public:
    TarsioWebLogin() = delete;

    static QByteArray authBody(const QString &auth, const QString &code = QStringLiteral("0"));
    // Routes "/get_auth.cgi" to answer `auth` with status 200.
    static void serve(FakeHttpServer &web, const QString &auth);
};
