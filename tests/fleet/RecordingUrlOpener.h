#pragma once

#include "fleet/UrlOpener.h"

#include <QList>
#include <QUrl>

// Records the URLs handed to the desktop instead of opening them; answers as told.
class RecordingUrlOpener : public UrlOpener
{
public:
    QList<QUrl> urls;
    bool answer = true;

    bool openUrl(const QUrl &url) override
    {
        urls.append(url);
        return answer;
    }
};
