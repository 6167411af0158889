#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVariantAnimation;

// The fleet page's selection bar: "Selected: n" at the left and the fourteen action
// buttons at the right, shown while a machine is selected; it grows in and shrinks away
// in 200 ms. In a window too narrow for all fourteen the strip scrolls sideways rather
// than widening the page past the window.
class FleetSelectionBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int animationMs = 200;

    explicit FleetSelectionBar(std::function<void(const QString &key)> pressed, QWidget *parent = nullptr);

    void setCount(qsizetype count);
    bool isOpen() const { return m_count > 0; }
    QLabel *countLabel() const { return m_label; }
    const QList<QPushButton *> &buttons() const { return m_buttons; }
    // The height the open bar takes at that width (more when the strip must scroll).
    int openHeight(int width) const;

signals:
    // The label's text or the width changed what the open bar needs.
    void openHeightChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();

    QLabel *m_label;
    QScrollArea *m_scroll;
    QWidget *m_buttonRow;
    QList<QPushButton *> m_buttons;
    QVariantAnimation *m_animation;
    qsizetype m_count = 0;
};
