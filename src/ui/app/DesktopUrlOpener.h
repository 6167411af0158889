#pragma once

#include "fleet/UrlOpener.h"

// The desktop's URL handling: a web address opens in the external browser, a file URL with
// the system's default handler, each as an application of its own.
class DesktopUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override;
};
