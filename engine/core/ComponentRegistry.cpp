/*
 * Keeps two maps, from name to type and factory and from type to name, behind one process-wide
 * instance. Add fills both, the static lookups read them through Get, and Clear swaps in an empty
 * table and raises the generation, so that holders of a factory know to look it up again. A clash
 * of names does not throw; it is kept as a message for Error.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Component.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace engine {

struct ComponentRegistry::Table {
    struct Entry {
        std::type_index type;
        Factory factory = nullptr;
    };
    // Looked up once for every component a scene or template makes: hashed, and by string_view.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    // The transparent hash and std::equal_to<> together let find take a string_view without
    // building a std::string.
    std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> byName;
    std::unordered_map<std::type_index, std::string> names;
};

ComponentRegistry::ComponentRegistry() : _table(std::make_unique<Table>()) {}
// Defined here because unique_ptr needs the complete Table to delete it.
ComponentRegistry::~ComponentRegistry() = default;

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Add(std::string name, std::type_index type, Factory factory) {
    auto& t = *_table;
    // The first registration of a name stands: a clash changes neither map, and only the first
    // clash is recorded.
    if (auto it = t.byName.find(name); it != t.byName.end()) {
        if (it->second.type != type && _error.empty())
            _error = "Component type \"" + name + "\" is registered by two different types (" +
                     it->second.type.name() + " and " + type.name() + "); give one of them another name.";
        return;
    }
    // The name is copied here before the next line moves it away. A type added under two names can
    // be created by either, while NameOf gives the first.
    t.names.emplace(type, name);
    t.byName.emplace(std::move(name), Table::Entry{type, factory});
}

void ComponentRegistry::Clear() {
    _table = std::make_unique<Table>();
    _error.clear();
    ++_generation;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    Factory factory = FactoryOf(name);
    return factory ? factory() : nullptr;
}

ComponentRegistry::Factory ComponentRegistry::FactoryOf(std::string_view name) {
    auto& t = *Get()._table;
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second.factory;
}

std::uint64_t ComponentRegistry::Generation() {
    return Get()._generation;
}

bool ComponentRegistry::Has(std::string_view name) {
    auto& t = *Get()._table;
    return t.byName.find(name) != t.byName.end();
}

const std::string& ComponentRegistry::NameOf(std::type_index type) {
    // Static, so the returned reference outlives the call.
    static const std::string empty;
    auto& t = *Get()._table;
    auto it = t.names.find(type);
    return it == t.names.end() ? empty : it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [name, _] : Get()._table->byName)
        out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace engine
