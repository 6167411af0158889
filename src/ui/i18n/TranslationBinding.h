#pragma once

#include <QString>

#include <functional>

class QObject;

// Keeps a widget's texts in the current language.
class TranslationBinding
{
public:
    TranslationBinding() = delete;

    // Runs `apply` now and again after every language change, while `owner` lives.
    static void bind(QObject *owner, const std::function<void()> &apply);
    // The text of `key` in the current language.
    static QString tr(const QString &key);
};
