#include "ConfigService.h"

#include "core/i18n/Translator.h"
#include "core/log/Logger.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

ConfigService::ConfigService(QUrl homeUrl, QObject *parent)
    : QObject(parent)
    , m_homeUrl(std::move(homeUrl))
    , m_http(new QNetworkAccessManager(this))
{
}

ConfigService::~ConfigService() = default;

ConfigService *ConfigService::to()
{
    return ServiceRegistry::instance().find<ConfigService>();
}

void ConfigService::init(std::function<void()> done)
{
    initLocale();
    getTheme();
    network(std::move(done));
}

void ConfigService::initLocale()
{
    const QString code = Preferences::instance().language();
    if (code.isEmpty()) {
        Translator::instance().setLanguage(QStringLiteral("en"));
        return;
    }
    logger.i(QStringLiteral(u"初始化语言完毕 ") + code);
    Translator::instance().setLanguage(code);
}

void ConfigService::getTheme()
{
    m_themeMode = Preferences::instance().themeMode();
}

void ConfigService::network(std::function<void()> done)
{
    QNetworkRequest request(m_homeUrl);
    request.setTransferTimeout(Timeouts::current().homeProbeMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_http->get(request);
    // Only the status matters: the body is dropped as it arrives, so a huge or endless page
    // costs no memory. The bound holds it while the window's loop is too busy to drop it:
    // the network thread then stops reading instead of queueing the page.
    reply->setReadBufferSize(probeBufferBytes);
    connect(reply, &QNetworkReply::readyRead, reply, [reply]() { reply->skip(reply->bytesAvailable()); });
    // The transfer time-out only counts silence: a server that trickles bytes would hold
    // start-up for ever, so the whole request gets the same deadline.
    QTimer::singleShot(Timeouts::current().homeProbeMs, reply, [reply]() {
        if (reply->isRunning())
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)]() {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QString failure;
        if (reply->error() != QNetworkReply::NoError)
            failure = reply->errorString();
        else if (status < 200 || status > 299)
            failure = QStringLiteral("HTTP status %1").arg(status);
        if (!failure.isEmpty())
            logger.i(QStringLiteral(u"请求网络失败:") + m_homeUrl.toString() + QLatin1Char(' ') + failure);
        if (done)
            done();
    });
}

void ConfigService::onLocaleUpdate(const QString &code)
{
    // Switched first: whoever follows the stored language sees the new one in force.
    Translator::instance().setLanguage(code);
    if (const Result<void> stored = Preferences::instance().setLanguage(code); !stored)
        logger.i(QStringLiteral(u"语言保存失败 - ") + stored.error());
    logger.i(QStringLiteral(u"切换语言 ") + code);
}
