#pragma once

class QWidget;

// The layers that take the window's input for themselves: a modal sheet, or the barrier
// behind a modal dialog. Only the top one (and a floating message raised over it) takes
// input; what lies beneath (the page, the sheets under the top one) is disabled, so neither
// the keyboard nor assistive technology reaches it (a control's accessible action would
// otherwise act under the layer, where the mouse cannot).
namespace ModalLayers {

// Marks `layer` as one; it covers what lies beneath it once coverBeneathTheTop runs.
void mark(QWidget *layer);
// Marks `message` as a floating message: raised over the top layer, it takes input with it.
void markFloating(QWidget *message);
// Enables and disables the children of `host` for the layers it holds now. A layer that is
// going sets its "closing" property first and no longer counts.
void coverBeneathTheTop(QWidget *host);

} // namespace ModalLayers
