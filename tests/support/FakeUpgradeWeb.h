#pragma once

#include "support/FakeHttpServer.h"

#include <QList>
#include <QMutex>
#include <QString>

// One request to a simulated board's upload path, as the board read it.
struct FakeUpload
{
    QByteArray contentType; // the request's Content-Type header
    int parts = 0;          // parts of the multipart form
    QString fieldName;      // the form field of the file part; empty when the form has no file
    QString fileName;
    qint64 size = -1;       // of the file part's content
    quint64 checksum = 0;   // FirmwareReceiver::checksum of that content
    bool credentials = false; // the request carried an Authorization or Cookie header
};

// How the board answers an upload.
struct FakeUploadBehaviour
{
    int status = 200;
    bool confirm = true; // a 200 answer carries the family's confirmation text
    int delayMs = 0;     // a slow board: beyond the client's receive limit this is a time-out
    bool refuse = false; // nothing listens: every connection is refused
    // How the answer goes out once the upload is read: a reset or an endless reply instead.
    FakeHttpResponse::Answer answer = FakeHttpResponse::Answer::Normal;
};

// The web interface through which an Antminer ("/cgi-bin/upgrade.cgi") or a V410 board
// ("/upload") takes a firmware image, on one loopback address and a port the test chooses
// (the client's miner port, HttpUrl::setMinerPort). Every POST to the upload path is read
// as a multipart form and journalled with its file part's name, size and checksum; the
// image itself is not kept.
//
//     FakeUpgradeWeb web(FakeUpgradeWeb::Kind::Antminer);
//     QVERIFY2(web.start(farm.address(2), 18155), qPrintable(web.error()));
//     ... QCOMPARE(web.uploads().first().checksum, FirmwareReceiver::checksum(bytes));
class FakeUpgradeWeb
{
public:
    enum class Kind {
        Antminer,
        V410,
    };

    explicit FakeUpgradeWeb(Kind kind);

    bool start(const QString &address, quint16 port);
    void stop() { m_server.stop(); }
    QString error() const { return m_server.error(); }
    QString path() const;

    // May be called while the board runs; refusing stops the listener, and leaving the
    // refusal starts it again on the same address and port.
    bool setBehaviour(const FakeUploadBehaviour &behaviour);
    QList<FakeUpload> uploads() const;
    void clearUploads();

    // The form's parts as (headers, content) pairs; none when the body is no such form.
    static QList<QPair<QByteArray, QByteArray>> multipartParts(const QByteArray &contentType, const QByteArray &body);

private:
    FakeHttpResponse answer(const FakeHttpRequest &request);

    const Kind m_kind;
    FakeHttpServer m_server;
    QString m_address;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    FakeUploadBehaviour m_behaviour;
    QList<FakeUpload> m_uploads;
};
