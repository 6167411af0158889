#include "ServiceRegistry.h"

ServiceRegistry &ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::clear()
{
    // Moved out first, so destructors that look at the registry find an empty one.
    auto entries = std::move(m_entries);
    m_entries.clear();
    entries.clear();
}
