#pragma once

#include <QObject>
#include <QString>

// The text of one input field, held by a controller and bound by its view: the view shows
// `text` and writes back what the operator types.
class TextFieldController : public QObject
{
    Q_OBJECT

public:
    explicit TextFieldController(QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    void clear() { setText(QString()); }

signals:
    void textChanged(const QString &text);

private:
    QString m_text;
};
