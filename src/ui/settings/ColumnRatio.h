#pragma once

#include <QList>
#include <QObject>

class QTableWidget;

// Keeps a table's column widths in fixed ratios of its width (the settings tables show
// 1 : 2 : 1).
class ColumnRatio : public QObject
{
    Q_OBJECT

public:
    static void apply(QTableWidget *table, QList<int> ratios);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ColumnRatio(QTableWidget *table, QList<int> ratios);
    void resize(QTableWidget *table);
    // The table while it is whole; nothing once its destruction has begun.
    QTableWidget *table() const;

    QObject *m_table;
    QList<int> m_ratios;
};
