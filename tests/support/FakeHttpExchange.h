#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

// One request as the simulated miner's web server received it.
struct FakeHttpRequest
{
    QString method;
    QString target; // as sent: path and query
    QString path;   // the target up to "?"
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // in the order sent, names as sent
    QByteArray body;                               // a chunked body arrives decoded

    // The first header of that name (compared without case), or an empty array.
    QByteArray header(const QByteArray &name) const;
};

// What the web server answers to one request.
struct FakeHttpResponse
{
    enum class Answer {
        Normal,
        Never,      // reads the request, then stays silent with the connection open
        CloseAtOnce,   // closes the connection without an answer once the request is read
        Reset,         // resets the connection once the request is read
        EndlessChunks, // a chunked 200 whose chunks never end
        EndlessHeaders // a status line, then header lines without end
    };

    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // added after the standard ones
    Answer answer = Answer::Normal;
    int delayMs = 0; // pause before the answer

    static FakeHttpResponse plain(int status, QByteArray body)
    {
        FakeHttpResponse response;
        response.status = status;
        response.contentType = "text/plain";
        response.body = std::move(body);
        return response;
    }
};
