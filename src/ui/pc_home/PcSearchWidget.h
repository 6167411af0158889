#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QFrame;
class QGraphicsDropShadowEffect;
class QLineEdit;
class QPushButton;
class QToolButton;
class TextFieldController;

// The fleet page's search box: a field bound to the controller's search text, with a clear
// cross while it holds text, and the button "搜索". Enter and the button submit the text;
// the cross only empties the field.
//
// Wiring on the fleet page (PcHomeController c), in a 350 x 40 box of the header row:
//   auto *search = new PcSearchWidget({[c](const QString &t) { c->onSubmitted(t); },
//                                      c->searchController(), TranslationBinding::tr(u"搜索IP")});
//   TranslationBinding::bind(search, [search] { search->setHintText(TranslationBinding::tr(u"搜索IP")); });
// The field follows the controller's text by itself (a scan that empties it shows at once).
class PcSearchWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int gap = 10;
    static constexpr int restingElevation = 1;
    static constexpr int hoverElevation = 3;

    struct Fields
    {
        std::function<void(const QString &)> onSubmitted;
        TextFieldController *controller = nullptr;
        QString hintText;
    };

    explicit PcSearchWidget(Fields fields, QWidget *parent = nullptr);

    void setHintText(const QString &hintText);
    // The field's shadow depth: raised while the pointer is over it.
    int elevation() const { return m_elevation; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void submit();
    void showText(const QString &text);
    void setElevation(int elevation);
    void applyHintColour();

    std::function<void(const QString &)> m_onSubmitted;
    QPointer<TextFieldController> m_controller;
    QFrame *m_box;
    QLineEdit *m_field;
    QToolButton *m_clear;
    QPushButton *m_search;
    QGraphicsDropShadowEffect *m_shadow;
    int m_elevation = restingElevation;
};
