#include "engine/core/ComponentRegistry.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace engine {
namespace {

struct Registry {
    std::map<std::string, ComponentRegistry::Factory, std::less<>> byName;
    std::unordered_map<std::type_index, std::string> names;
};

Registry& R() {
    static Registry r;
    return r;
}

} // namespace

bool ComponentRegistry::Add(std::string name, std::type_index type, Factory factory) {
    auto& r = R();
    if (r.byName.count(name)) {
        Log::Error("Component type \"" + name + "\" is registered twice; give one of them another name.");
        return false;
    }
    r.names.emplace(type, name);
    r.byName.emplace(std::move(name), std::move(factory));
    return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto& r = R();
    auto it = r.byName.find(name);
    if (it == r.byName.end())
        return nullptr;
    return it->second();
}

bool ComponentRegistry::Has(std::string_view name) {
    return R().byName.find(name) != R().byName.end();
}

const std::string& ComponentRegistry::NameOf(std::type_index type) {
    static const std::string empty;
    auto& r = R();
    auto it = r.names.find(type);
    return it == r.names.end() ? empty : it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [name, _] : R().byName)
        out.push_back(name);
    return out;
}

} // namespace engine
