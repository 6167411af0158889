#include "ModalSheetTitle.h"

ModalSheetTitle::ModalSheetTitle(const QString &text, Qt::Alignment textAlign, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("modalSheetTitle"));
    setTextFormat(Qt::PlainText);
    setText(text);
    setAlignment(textAlign | Qt::AlignVCenter);
    setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Bold);
    setFont(f);
}
