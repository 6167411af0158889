#include "ServiceRegistry.h"

#include <algorithm>

ServiceRegistry &ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

ServiceRegistry::~ServiceRegistry()
{
    clear();
}

void ServiceRegistry::clear()
{
    // Last made first: a service may use the ones made before it until it is gone. Each is
    // taken out before it is destroyed, so a destructor that looks at the registry finds
    // the earlier ones still there and itself gone.
    while (!m_made.empty()) {
        const std::type_index type = m_made.back();
        m_made.pop_back();
        const auto it = m_entries.find(type);
        if (it == m_entries.end())
            continue;
        std::shared_ptr<void> object = std::move(it->second.object);
        m_entries.erase(it);
        object.reset();
    }
    // Factories that never made anything.
    m_entries.clear();
}

bool ServiceRegistry::isEmpty() const
{
    return m_entries.empty();
}

void ServiceRegistry::_made(std::type_index type)
{
    _forget(type);
    m_made.push_back(type);
}

void ServiceRegistry::_forget(std::type_index type)
{
    m_made.erase(std::remove(m_made.begin(), m_made.end(), type), m_made.end());
}
