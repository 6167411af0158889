#include "ConfigService.h"

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/i18n/Translator.h"
#include "core/log/Logger.h"
#include "core/service/ServiceRegistry.h"
#include "core/util/Timeouts.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

const QString ConfigService::themeModeKey = QStringLiteral("theme_mode_");

QString ConfigService::themeModeText(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

std::optional<ConfigService::ThemeMode> ConfigService::parseThemeMode(const QString &text)
{
    for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark, ThemeMode::System}) {
        if (text == themeModeText(mode))
            return mode;
    }
    return std::nullopt;
}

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
    const QString code = HiCache::getInstance().get<QString>(PrefKeys::i18nKey).value_or(QString());
    if (code.isEmpty()) {
        Translator::instance().setLanguage(QStringLiteral("en"));
        return;
    }
    logger.i(QStringLiteral(u"初始化语言完毕 ") + code);
    Translator::instance().setLanguage(code);
}

void ConfigService::getTheme()
{
    const auto text = HiCache::getInstance().get<QString>(themeModeKey);
    m_themeMode = text ? parseThemeMode(*text) : std::nullopt;
}

void ConfigService::network(std::function<void()> done)
{
    QNetworkRequest request(m_homeUrl);
    request.setTransferTimeout(Timeouts::current().homeProbeMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_http->get(request);
    // Only the status matters: the body is dropped as it arrives, so a huge or endless page
    // costs no memory.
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
    if (const Result<void> stored = HiCache::getInstance().setString(PrefKeys::i18nKey, code); !stored)
        logger.i(QStringLiteral(u"语言保存失败 - ") + stored.error());
    Translator::instance().setLanguage(code);
    logger.i(QStringLiteral(u"切换语言 ") + code);
}
