#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

// Looks keys up in the current language, then in English, then gives the key itself.
// Used on the UI thread; screens rebuild their texts on languageChanged().
class Translator : public QObject
{
    Q_OBJECT

public:
    using Parameters = QList<std::pair<QString, QString>>;

    // The program's translator; it starts in English.
    static Translator &instance();

    explicit Translator(QObject *parent = nullptr);

    // "en", "zh" or any other language code; a country part ("zh_CN", "zh-Hans") is dropped.
    void setLanguage(const QString &code);
    QString language() const;

    QString translate(const QString &key) const;
    // The looked-up text with every "@name" replaced by its value, in the given order.
    QString translate(const QString &key, const Parameters &parameters) const;

    static QString lookup(const QString &language, const QString &key);

    // A text the translation table has no entry for: the Chinese one while the language is
    // Chinese, else the English one.
    QString inLanguage(const QString &chinese, const QString &english) const;

signals:
    void languageChanged(const QString &language);

private:
    // The program's own log lines that follow the interface language get its words.
    void showLanguageInLog() const;

    QString m_language = QStringLiteral("en");
    bool m_givesLogWords = false;
};
