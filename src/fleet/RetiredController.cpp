#include "RetiredController.h"

#include "fleet/PcHomeController.h"

#include <QTimer>

namespace RetiredController {

void keepUntilIdle(std::shared_ptr<PcHomeController> controller)
{
    if (!controller || !controller->isScanning())
        return;
    PcHomeController *raw = controller.get();
    // The connection holds the controller; the end of its scan lets it go, after the
    // signal has returned.
    auto held = std::make_shared<std::shared_ptr<PcHomeController>>(std::move(controller));
    QObject::connect(raw, &PcHomeController::isScanningChanged, raw, [held](bool scanning) {
        if (!scanning)
            QTimer::singleShot(0, [held] { held->reset(); });
    });
}

} // namespace RetiredController
