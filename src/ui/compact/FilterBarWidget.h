#pragma once

#include <QList>
#include <QMargins>
#include <QWidget>

class QPushButton;
class TranslateAnimationWidget;

// Fifteen chips, one per optional column of the compact table, in rows that wrap. A chip
// reports its column's filter key and new state. The chips keep their states while the
// bar is hidden; a new bar starts with all of them selected.
class FilterBarWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FilterBarWidget(const QMargins &insets, QWidget *parent = nullptr);

    void setShow(bool show, bool animate = true);
    bool isShow() const;
    QList<QPushButton *> chips() const { return m_chips; }

signals:
    void selected(const QString &filterKey, bool selected);

private:
    TranslateAnimationWidget *m_animation;
    QList<QPushButton *> m_chips;
};
