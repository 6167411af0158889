#pragma once

#include <QHeaderView>

#include <functional>

// The check-box column of the fleet grid: one check box per row, ticked while the row is
// selected; a click toggles the row's selection.
class CheckHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    static constexpr int columnWidth = 50;

    explicit CheckHeaderView(QWidget *parent = nullptr);

    void setSelectionAllowed(std::function<bool()> allowed) { m_selectionAllowed = std::move(allowed); }
    void setSelectionModel(QItemSelectionModel *selectionModel) override;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    std::function<bool()> m_selectionAllowed;
};
