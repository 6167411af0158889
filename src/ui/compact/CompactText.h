#pragma once

#include <QString>

class QLabel;
class QWidget;

// Labels of the compact pages at a given pixel size.
class CompactText
{
public:
    CompactText() = delete;

    // Shows the translation of `key`, kept in the current language.
    static QLabel *translated(const QString &key, int pixelSize, QWidget *parent);
    // Shows text as given, never as rich text.
    static QLabel *plain(int pixelSize, QWidget *parent);
};
