/*
 * Runs the four bindings of the compact pages in turn, so one call registers every view model they
 * provide.
 */
#include "InitialBinding.h"

#include "compact/HomeViewModel.h"
#include "compact/MainViewModel.h"
#include "compact/ReportViewModel.h"
#include "compact/SettingViewModel.h"
#include "compact/ViewModelBinding.h"

void InitialBinding::dependencies()
{
    MainBinding::dependencies();
    HomeBinding::dependencies();
    ReportBinding::dependencies();
    SettingBinding::dependencies();
}
