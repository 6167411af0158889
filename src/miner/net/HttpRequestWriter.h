#pragma once

#include "miner/net/HttpRequest.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

// The bytes of a request as HTTP/1.1 puts them on the wire, in pieces that share the
// caller's buffers (an upload's content is not copied): the head, then the body. One
// exchange per connection ("Connection: close"), an uncompressed reply asked for unless the
// caller asks otherwise, and a multipart/form-data body for an upload.
class HttpRequestWriter
{
public:
    // `url` is the request's URL as HttpUrl parsed it.
    static QList<QByteArray> pieces(const HttpRequest &request, const QUrl &url);
};
