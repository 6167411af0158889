#include "InitialBinding.h"

#include "compact/HomeViewModel.h"
#include "compact/MainViewModel.h"
#include "compact/ReportViewModel.h"
#include "compact/SettingViewModel.h"
#include "core/service/ServiceRegistry.h"

#include <memory>

namespace {

template<typename T>
void lazyPutOnce(ServiceRegistry &registry)
{
    if (registry.isRegistered<T>())
        return;
    registry.lazyPut<T>([] {
        auto made = std::make_unique<T>();
        if constexpr (requires(T &model) { model.onInit(); })
            made->onInit();
        return made;
    });
}

} // namespace

void InitialBinding::dependencies()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    lazyPutOnce<MainViewModel>(registry);
    lazyPutOnce<HomeViewModel>(registry);
    lazyPutOnce<ReportViewModel>(registry);
    lazyPutOnce<SettingViewModel>(registry);
}
