#pragma once

#include <QWidget>

class QVariantAnimation;

// What the compact table shows at its end while it loads more rows: a white bar, 60 logical
// pixels high with a thin top border, and a spinning progress indicator in its centre.
class LoadMoreBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 60;
    static constexpr int spinnerSize = 24;

    explicit LoadMoreBar(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {barHeight, barHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_spin;
    double m_angle = 0;
};
