/*
 * Builds the login page and registers it on the fake server; serve() leaves the code at its
 * default, "0".
 */
#include "TarsioWebLogin.h"

#include "support/FakeHttpServer.h"

QByteArray TarsioWebLogin::authBody(const QString &auth, const QString &code)
{
    // Both values go in through one arg() call, so a "%2" inside `auth` stays as written.
    return QStringLiteral("<html><body><script>var authInfo =\n"
                          "{\n"
                          "\t\"auth\" : \"%1\",\n"
                          "    \"code\": \"%2\" ,\r\n"
                          "}\n"
                          ";</script></body></html>\n")
        .arg(auth, code)
        .toUtf8();
}

void TarsioWebLogin::serve(FakeHttpServer &web, const QString &auth)
{
    FakeHttpResponse response;
    response.body = authBody(auth);
    web.route(QStringLiteral("GET"), QStringLiteral("/get_auth.cgi"), response);
}
