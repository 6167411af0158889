#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// A file sent as one field of a multipart/form-data body: its bytes as they were loaded
// (shared, never copied), so every try and every miner gets the same content whatever
// becomes of the file on disk.
struct HttpUpload
{
    QByteArray fieldName = QByteArrayLiteral("file");
    QByteArray content;
    // The file name the form carries.
    QString fileName;
};

// One HTTP request as a value: it can be sent again as it stands, which a retry needs.
// The URL's host must be an IPv4 literal with decimal octets (a name is never resolved);
// only "http" is spoken.
struct HttpRequest
{
    QByteArray method = QByteArrayLiteral("GET");
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // When set, the body is this file as a multipart form; `body` is then not sent.
    std::optional<HttpUpload> upload;

    static HttpRequest get(const QString &url);
    static HttpRequest post(const QString &url, const QByteArray &body, const QByteArray &contentType);
    static HttpRequest postFile(const QString &url, const HttpUpload &upload);
};
