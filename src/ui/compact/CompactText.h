#pragma once

#include <QString>

#include <functional>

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
    // Gives `widget` the accessible name `name` makes, again after every language change.
    static void bindName(QWidget *widget, const std::function<QString()> &name);
};
