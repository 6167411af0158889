#pragma once

#include <QWidget>

#include <functional>

// The upgrade sheet's drop zone: a box with a dashed rounded border in the theme's primary
// colour, faded while a dragged file hovers over it. Of the files dropped on it only the
// first is handed on; what it shows inside is its owner's.
class UpgradeDropZone : public QWidget
{
    Q_OBJECT

public:
    using Dropped = std::function<void(const QString &path, const QString &name)>;

    explicit UpgradeDropZone(Dropped dropped, QWidget *parent = nullptr);

    bool isDragging() const { return m_isDragging; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setDragging(bool dragging);

    Dropped m_dropped;
    bool m_isDragging = false;
};
