#pragma once

class QUrl;

// Hands a URL to the desktop: a web address to the external browser, a file URL to the
// system's default handler. The program registers the desktop's one by type in the
// ServiceRegistry at start; tests register one that only records, so no test ever starts a
// browser.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    // False when the system reports that it cannot open the URL.
    virtual bool openUrl(const QUrl &url) = 0;
};
