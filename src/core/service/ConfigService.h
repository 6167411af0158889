#pragma once

#include "core/cache/Preferences.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// Lives for the whole run: sets the interface language from the saved choice, reads the
// saved theme mode and checks the network once at start-up; switches the language later.
class ConfigService : public QObject
{
    Q_OBJECT

public:
    using ThemeMode = Preferences::ThemeMode;

    // homeUrl: the maker's home page, fetched once by network().
    explicit ConfigService(QUrl homeUrl, QObject *parent = nullptr);
    ~ConfigService() override;

    // The registered instance; nullptr before start-up registered it.
    static ConfigService *to();

    // Locale, theme mode, then the network check; done runs when all three are over.
    void init(std::function<void()> done);
    void initLocale();
    void getTheme();
    // One GET of the home page; a failure is only logged. done runs when it is over.
    void network(std::function<void()> done);
    // The most of the home page's body the check holds at a time: only its status matters.
    static constexpr qint64 probeBufferBytes = 64 * 1024;

    // Switches the interface to the language at once, then stores it and logs it.
    void onLocaleUpdate(const QString &code);

    // The saved mode; none when nothing (readable) was saved.
    std::optional<ThemeMode> themeMode() const { return m_themeMode; }
    QUrl homeUrl() const { return m_homeUrl; }

private:
    QUrl m_homeUrl;
    std::optional<ThemeMode> m_themeMode;
    QNetworkAccessManager *m_http;
};
