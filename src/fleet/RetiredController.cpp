#include "RetiredController.h"

#include "fleet/PcHomeController.h"

#include <QTimer>

#include <utility>

namespace {

struct Kept
{
    std::shared_ptr<PcHomeController> controller;
    QMetaObject::Connection ended;
};

// At most one: only the registered controller is retired, and a fleet page takes a kept one
// back before it makes another. Held on the heap, so no static destructor outlives Qt.
Kept *&kept()
{
    static Kept *held = nullptr;
    return held;
}

Kept *takeKept()
{
    Kept *held = std::exchange(kept(), nullptr);
    if (held)
        QObject::disconnect(held->ended);
    return held;
}

} // namespace

namespace RetiredController {

void keepWhileBusy(std::shared_ptr<PcHomeController> controller)
{
    if (!controller || !controller->awaitsItsPage())
        return;
    release();
    auto *held = new Kept{std::move(controller), {}};
    kept() = held;
    PcHomeController *raw = held->controller.get();
    held->ended = QObject::connect(raw, &PcHomeController::workEnded, raw, [held] {
        if (kept() != held || held->controller->awaitsItsPage())
            return;
        takeKept();
        // Deleted after the signal that ended its last work has returned.
        QTimer::singleShot(0, [held] { delete held; });
    });
}

std::shared_ptr<PcHomeController> takeBack()
{
    Kept *held = takeKept();
    if (!held)
        return nullptr;
    std::shared_ptr<PcHomeController> controller = std::move(held->controller);
    delete held;
    return controller;
}

void release()
{
    delete takeKept();
}

} // namespace RetiredController
