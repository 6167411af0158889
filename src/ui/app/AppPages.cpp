/*
 * Maps route names to page factories and builds a page on request. build searches the table in
 * order, runs the route's binding if it has one, and then creates the widget.
 */
#include "AppPages.h"

#include "compact/HomeViewModel.h"
#include "compact/MainViewModel.h"
#include "compact/ReportViewModel.h"
#include "compact/SettingViewModel.h"
#include "compact/ViewModelBinding.h"
#include "ui/app/MainPage.h"
#include "ui/compact/HomePage.h"
#include "ui/compact/ReportPage.h"
#include "ui/compact/SettingPage.h"
#include "ui/pc_home/PcHomePage.h"
#include "ui/pc_report/PcReportPage.h"
#include "ui/settings/PcSettingPage.h"

namespace {

// Returns a factory, so listing a page in the table creates no widget. Each call makes a new page
// without a parent, which the caller must take over.
template<typename Page>
std::function<QWidget *()> make()
{
    return [] { return new Page; };
}

} // namespace

const QList<AppPages::Route> &AppPages::routes()
{
    // Filled on the first call and kept, so the returned reference stays valid.
    static const QList<Route> table{
        {QStringLiteral("/main"), make<MainPage>(), &MainBinding::dependencies},
        {QStringLiteral("/home"), make<HomePage>(), &HomeBinding::dependencies},
        {QStringLiteral("/setting"), make<SettingPage>(), &SettingBinding::dependencies},
        {QStringLiteral("/report"), make<ReportPage>(), &ReportBinding::dependencies},
        {QStringLiteral("/pc_home"), make<PcHomePage>(), {}},
        {QStringLiteral("/pc_report"), make<PcReportPage>(), {}},
        {QStringLiteral("/pc_setting"), make<PcSettingPage>(), {}},
    };
    return table;
}

QWidget *AppPages::build(const QString &name)
{
    for (const Route &route : routes()) {
        if (route.name != name)
            continue;
        // Calling an empty std::function would throw, hence the test. The binding goes first so
        // the view model is registered before the page is constructed.
        if (route.binding)
            route.binding();
        return route.page();
    }
    return nullptr;
}
