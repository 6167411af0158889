#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// Services, controllers and view models, found by their type. One object per type: the
// registry owns what it holds and destroys it on remove(). Used on the UI thread only.
//
// It keeps the order in which its objects were made (put, or made by their factory) and
// clear() destroys them in the reverse order. The program empties it before the
// application object goes, so no service outlives Qt.
class ServiceRegistry
{
public:
    // The registry of the program.
    static ServiceRegistry &instance();

    ServiceRegistry() = default;
    ~ServiceRegistry();
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;

    // Takes ownership and returns the object. An object or factory already registered
    // for T is replaced (a held object is destroyed).
    template<typename T>
    T *put(std::unique_ptr<T> object)
    {
        return putBack(std::shared_ptr<T>(std::move(object)));
    }

    // The same for an object handed out by take() and registered again.
    template<typename T>
    T *putBack(std::shared_ptr<T> object)
    {
        T *raw = object.get();
        const std::type_index type(typeid(T));
        Entry &entry = m_entries[type];
        entry.factory = nullptr;
        entry.object = std::shared_ptr<void>(std::move(object));
        _made(type);
        return raw;
    }

    // Registers a factory that makes the object at the first find<T>(). A factory or
    // object already registered for T is replaced.
    template<typename T>
    void lazyPut(std::function<std::unique_ptr<T>()> factory)
    {
        const std::type_index type(typeid(T));
        Entry &entry = m_entries[type];
        entry.object.reset();
        _forget(type);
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
            if (again->second.object)
                _made(again->first);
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
        _forget(std::type_index(typeid(T)));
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
        _forget(std::type_index(typeid(T)));
        object.reset();
        return true;
    }

    // Destroys every object, the last made first, and forgets every factory.
    void clear();
    // Nothing registered, neither an object nor a factory.
    bool isEmpty() const;

private:
    void _made(std::type_index type);
    void _forget(std::type_index type);

    struct Entry
    {
        std::shared_ptr<void> object;
        std::function<std::shared_ptr<void>()> factory;
    };

    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::type_index> m_made; // the held objects' types, oldest first
};
