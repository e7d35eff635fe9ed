// engine::ComponentRegistry — component types by name, so scene files can create them.
//
//   // in BoardManager.cpp
//   ENGINE_COMPONENT(BoardManager)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Component;

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T> static bool Register(std::string name) {
        return Add(std::move(name), std::type_index(typeid(T)), [] { return std::make_unique<T>(); });
    }
    static bool Add(std::string name, std::type_index type, Factory factory);
    static std::unique_ptr<Component> Create(std::string_view name); // nullptr for unknown names
    static bool Has(std::string_view name);
    static const std::string& NameOf(std::type_index type); // "" when unregistered
    static std::vector<std::string> Names();
};

} // namespace engine

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
#define ENGINE_COMPONENT_NAMED(Type, Name)                                                                   \
    namespace {                                                                                              \
    [[maybe_unused]] const bool ENGINE_CONCAT(engineComponentRegistered_,                                    \
                                              __LINE__) = ::engine::ComponentRegistry::Register<Type>(Name); \
    }
#define ENGINE_COMPONENT(Type) ENGINE_COMPONENT_NAMED(Type, #Type)
