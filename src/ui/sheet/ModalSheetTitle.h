#pragma once

#include <QLabel>

// A sheet's title: bold, in the small-headline size, aligned to the start; wrapped when
// the sheet is too narrow for it.
class ModalSheetTitle : public QLabel
{
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 16;
    static constexpr int pixelSize = 24;

    explicit ModalSheetTitle(const QString &text = QString(), Qt::Alignment textAlign = Qt::AlignLeading,
                             QWidget *parent = nullptr);
};
