#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in rows that wrap at the available width, a fixed spacing apart within
// a row and between rows.
class ChipFlowLayout : public QLayout
{
    Q_OBJECT

public:
    explicit ChipFlowLayout(int spacing, QWidget *parent = nullptr);
    ChipFlowLayout(int spacing, int rowSpacing, QWidget *parent);
    ~ChipFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
    int m_rowGap;
};
