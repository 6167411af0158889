#pragma once

#include "core/service/ServiceRegistry.h"

#include <memory>

class HomeViewModel;
class MainViewModel;
class ReportViewModel;
class SettingViewModel;

// The binding of a compact route: registers its view model by type, made (and its init
// step run) at its first lookup. A type already registered keeps its registration, so each
// view model exists at most once and keeps its state for the whole run.
template<typename Model>
class ViewModelBinding
{
public:
    ViewModelBinding() = delete;

    static void dependencies()
    {
        ServiceRegistry &registry = ServiceRegistry::instance();
        if (registry.isRegistered<Model>())
            return;
        registry.lazyPut<Model>([] {
            auto made = std::make_unique<Model>();
            if constexpr (requires(Model &model) { model.onInit(); })
                made->onInit();
            return made;
        });
    }
};

using MainBinding = ViewModelBinding<MainViewModel>;
using HomeBinding = ViewModelBinding<HomeViewModel>;
using ReportBinding = ViewModelBinding<ReportViewModel>;
using SettingBinding = ViewModelBinding<SettingViewModel>;
