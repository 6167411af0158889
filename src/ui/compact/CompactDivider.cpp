/*
 * Centres a horizontal line with stretch factors, so the layout works out its width again at every
 * resize.
 */
#include "CompactDivider.h"

#include <QFrame>
#include <QHBoxLayout>

namespace {
// 5 % of the width on each side of the line, 90 % for the line.
constexpr int kSideStretch = 1;
// The row has 1 + 18 + 1 = 20 parts: a page 400 pixels wide gives margins of 20 and a line of 360.
constexpr int kLineStretch = 18;
} // namespace

QWidget *CompactDivider::make(QWidget *parent, QFrame **line)
{
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *frame = new QFrame(holder);
    frame->setObjectName(QStringLiteral("compactDivider"));
    frame->setFrameShape(QFrame::HLine);
    frame->setMinimumWidth(1);
    row->addStretch(kSideStretch);
    row->addWidget(frame, kLineStretch);
    row->addStretch(kSideStretch);
    if (line)
        *line = frame;
    return holder;
}
