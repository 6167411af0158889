#include "ModalSheetTitle.h"

ModalSheetTitle::ModalSheetTitle(const QString &text, Qt::Alignment textAlign, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("modalSheetTitle"));
    setTextFormat(Qt::PlainText);
    setText(text);
    setAlignment(textAlign | Qt::AlignVCenter);
    // A long title in a narrow sheet goes on a second line rather than being cut.
    setWordWrap(true);
    setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Bold);
    setFont(f);
}
