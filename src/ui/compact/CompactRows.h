#pragma once

class QVBoxLayout;
class QWidget;

// A column of list rows above a closing stretch, emptied and filled again on each rebuild.
class CompactRows
{
public:
    CompactRows() = delete;

    // Takes every row out; each is hidden now and deleted later, since a rebuild may run
    // inside a signal of one of them.
    static void clear(QVBoxLayout *rows);
    // Adds `row` after the last one, above the stretch.
    static void append(QVBoxLayout *rows, QWidget *row);
};
