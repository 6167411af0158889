#pragma once

class QWidget;

enum class ModalType {
    dialog,
    bottomSheet,
};

// Chooses the form of every modal sheet by the window's size class.
class ResponsiveWidget
{
public:
    ResponsiveWidget() = delete;

    // A dialog in a large window, a bottom sheet in a small one.
    static ModalType modalTypeBuilder(const QWidget *context);
    static ModalType modalTypeForWidth(int windowWidth);
};
