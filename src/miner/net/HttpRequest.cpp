/*
 * Fills in request values for the common cases, leaving the rest at its defaults; the URL is not
 * checked here.
 */
#include "HttpRequest.h"

HttpRequest HttpRequest::get(const QString &url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

HttpRequest HttpRequest::post(const QString &url, const QByteArray &body, const QByteArray &contentType)
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = url;
    request.body = body;
    request.headers.append({QByteArrayLiteral("Content-Type"), contentType});
    return request;
}

HttpRequest HttpRequest::postFile(const QString &url, const HttpUpload &upload)
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = url;
    // No Content-Type is set: the writer adds it, since it must name the boundary made there.
    request.upload = upload;
    return request;
}
