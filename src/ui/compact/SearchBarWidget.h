#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
class TranslateAnimationWidget;

// A search field with a "搜索" button that hands the text, exactly as typed, to the owner.
// Enter does not search. Hiding the bar empties it.
class SearchBarWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SearchBarWidget(const QString &hintText, QWidget *parent = nullptr);

    void setShow(bool show, bool animate = true);
    bool isShow() const;
    QLineEdit *field() const { return m_field; }
    QPushButton *searchButton() const { return m_button; }

signals:
    void search(const QString &text);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setElevation(int elevation);

    TranslateAnimationWidget *m_animation;
    QWidget *m_surface;
    QLineEdit *m_field;
    QPushButton *m_button;
    QString m_text;
};
