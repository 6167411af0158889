#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class ModalSheetTitle;
class QScrollArea;

// One page of a modal sheet: a top bar (empty box, title, close button), the body in a
// scrolling area and an optional action bar that stays at the bottom while the body
// scrolls.
class SheetPage : public QWidget
{
    Q_OBJECT

public:
    struct Parts
    {
        QString titleKey;             // translation key of the title
        std::function<void()> onClosed; // the owner's close operation; none closes the sheet
        QWidget *body = nullptr;
        // Optional: controls aligned to the end, the action last; a bar with a horizontally
        // expanding size policy takes the whole width and places its controls itself.
        QWidget *actionBar = nullptr;
        bool topBar = true;           // the busy sheet has none
    };

    explicit SheetPage(Parts parts, QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }
    QSize sizeHint() const override;
    // The height the whole page needs at `width`: a body that wraps (the column chooser's
    // chips) is measured at that width, not at its narrowest.
    int contentHeight(int width) const;

private:
    QWidget *m_topBar = nullptr;
    ModalSheetTitle *m_title = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_body;
    QWidget *m_actionBar = nullptr;
};
