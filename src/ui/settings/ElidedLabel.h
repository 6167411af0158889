#pragma once

#include <QLabel>

// A one-line plain-text label that ends in an ellipsis when its text does not fit; text()
// keeps the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
