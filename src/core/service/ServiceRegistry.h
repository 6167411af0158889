#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

// Services, controllers and view models, found by their type. One object per type: the
// registry owns what it holds and destroys it on remove(). Used on the UI thread only.
class ServiceRegistry
{
public:
    // The registry of the program.
    static ServiceRegistry &instance();

    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;

    // Takes ownership and returns the object. An object or factory already registered
    // for T is replaced (a held object is destroyed).
    template<typename T>
    T *put(std::unique_ptr<T> object)
    {
        T *raw = object.get();
        Entry &entry = m_entries[std::type_index(typeid(T))];
        entry.factory = nullptr;
        entry.object = std::shared_ptr<void>(std::move(object));
        return raw;
    }

    // Registers a factory that makes the object at the first find<T>(). A factory or
    // object already registered for T is replaced.
    template<typename T>
    void lazyPut(std::function<std::unique_ptr<T>()> factory)
    {
        Entry &entry = m_entries[std::type_index(typeid(T))];
        entry.object.reset();
        entry.factory = [factory = std::move(factory)]() -> std::shared_ptr<void> {
            return std::shared_ptr<void>(factory());
        };
    }

    // The object registered for T, made now when only its factory is registered;
    // nullptr when T is not registered (or its factory made nothing).
    template<typename T>
    T *find()
    {
        const auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end())
            return nullptr;
        Entry &entry = it->second;
        if (!entry.object && entry.factory) {
            // The factory may itself look up other types, which can rehash the map.
            auto made = entry.factory();
            const auto again = m_entries.find(std::type_index(typeid(T)));
            if (again == m_entries.end())
                return nullptr;
            again->second.object = std::move(made);
            return static_cast<T *>(again->second.object.get());
        }
        return static_cast<T *>(entry.object.get());
    }

    // Whether an object or a factory is registered for T.
    template<typename T>
    bool isRegistered() const
    {
        return m_entries.count(std::type_index(typeid(T))) != 0;
    }

    // Takes the object held for T out of the registry and hands it over; T is no longer
    // registered. Null when no object was held.
    template<typename T>
    std::shared_ptr<T> take()
    {
        const auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end())
            return nullptr;
        std::shared_ptr<void> object = std::move(it->second.object);
        m_entries.erase(it);
        return std::static_pointer_cast<T>(object);
    }

    // Destroys the object held for T and forgets its factory; false when T was not
    // registered.
    template<typename T>
    bool remove()
    {
        const auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end())
            return false;
        // Taken out first, so a destructor that looks at the registry sees T gone.
        std::shared_ptr<void> object = std::move(it->second.object);
        m_entries.erase(it);
        object.reset();
        return true;
    }

    // Destroys every object, in no fixed order: objects that depend on one another are
    // removed in their own order before this runs.
    void clear();

private:
    struct Entry
    {
        std::shared_ptr<void> object;
        std::function<std::shared_ptr<void>()> factory;
    };

    std::unordered_map<std::type_index, Entry> m_entries;
};
