// engine::ComponentRegistry — component types by name, so scene files can create them.
//
// Each subsystem lists its types once, in its own RegisterTypes, which the app calls at start-up
// (the engine's first, then the ones handed to App::AddTypes):
//
//   void RegisterTypes(engine::ComponentRegistry& types) {
//       types.Add<BoardManager>("BoardManager");
//       ...
//   }
//
// A name given to two different types is a start-up error (App::Init fails with the message), so a
// scene can never build the wrong one. Registering the same type under the same name again is harmless.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Component;
template <class T> std::unique_ptr<T> NewComponent(); // engine/core/Component.h

class ComponentRegistry {
public:
    // A plain function: valid for the whole process, so compiled templates may keep one.
    using Factory = std::unique_ptr<Component> (*)();

    // ---- registering (at start-up) -------------------------------------------------------------------
    static ComponentRegistry& Get(); // the process's table, filled by App::Init
    template <class T> void Add(std::string name) {
        Add(
            std::move(name), std::type_index(typeid(T)),
            +[]() -> std::unique_ptr<Component> { return NewComponent<T>(); });
    }
    void Add(std::string name, std::type_index type, Factory factory);
    // The first clash since the last Clear, as a message that names the fix ("" when none).
    const std::string& Error() const { return _error; }
    void Clear(); // at teardown: the next app registers afresh

    // ---- looking up --------------------------------------------------------------------------------
    static std::unique_ptr<Component> Create(std::string_view name); // nullptr for unknown names
    static Factory FactoryOf(std::string_view name);                 // nullptr for unknown names
    // Changes whenever a name may have come to mean another type (a Clear), so a factory looked up
    // once can be kept until then.
    static std::uint64_t Generation();
    static bool Has(std::string_view name);
    static const std::string& NameOf(std::type_index type); // "" when unregistered
    static std::vector<std::string> Names();

private:
    ComponentRegistry();
    ~ComponentRegistry();
    struct Table;
    std::unique_ptr<Table> _table;
    std::string _error;
    std::uint64_t _generation = 0;
};

// What a subsystem hands the app: a function that adds its types.
using TypeRegistrar = void (*)(ComponentRegistry&);

} // namespace engine

// Components are registered in their subsystem's RegisterTypes; this left-over form stops the build so
// a new type is not silently missing from scene files.
#define ENGINE_COMPONENT(Type)                                                                               \
    static_assert(sizeof(Type) == 0, "ENGINE_COMPONENT(" #Type ") registers nothing: add types.Add<" #Type   \
                                     ">(\"" #Type "\") to the RegisterTypes of its folder instead.");
#define ENGINE_COMPONENT_NAMED(Type, Name) ENGINE_COMPONENT(Type)
