/*
 * Builds typed assets from JSON: LoadAny picks a factory by the file's "type" text, makes a
 * default asset, stamps its path and passes the JSON to ReadFields, where the asset's own Fields
 * call claims keys. Types must be registered before the first load that names them;
 * ENGINE_DATA_ASSET does so during static initialisation.
 */
#include "engine/data/DataAsset.h"

#include "engine/core/Log.h"
#include "engine/data/JsonResource.h"

#include <map>

namespace engine {

struct DataAssetAccess {
    static void SetPath(DataAsset& a, std::string p) { a._path = std::move(p); }
};

namespace {
// Built on first use, so registrations running in other files' static initialisers find a
// constructed map whatever their order.
std::map<std::string, DataAsset::Factory, std::less<>>& Factories() {
    static std::map<std::string, DataAsset::Factory, std::less<>> factories;
    return factories;
}

class AssetContext : public FieldContext {
public:
    std::string source;
    // An asset belongs to no scene, so ReadObjectRef reports every object reference in it as an
    // error.
    SceneObject* ResolveObject(std::string_view) override { return nullptr; }
    void Error(const std::string& message) override { Log::Error(source + ": " + message); }
    void Warning(const std::string& message) override { Log::Warning(source + ": " + message); }
};
} // namespace

bool DataAsset::Register(std::string typeName, Factory factory) {
    Factories()[std::move(typeName)] = std::move(factory);
    return true;
}

void DataAsset::ReadFields(DataAsset& asset, Json data, const std::string& source) {
    AssetContext context;
    context.source = source;
    // `data` is taken by value; left in, "type" would be reported as unknown.
    data.erase("type");
    FieldTable table(FieldTable::Mode::Read, &data, &context);
    asset.Fields(table);
    for (auto& key : table.UnclaimedKeys({"comment"}))
        context.Error("unknown field \"" + key + "\"");
}

std::shared_ptr<DataAsset> DataAsset::LoadAny(std::string_view path) {
    auto resource = JsonResource::Load(path);
    if (!resource)
        return nullptr;
    Json& data = resource->data;
    const std::string& file = resource->file;
    if (!data.is_object() || !data.contains("type") || !data["type"].is_string()) {
        Log::Error(file + ": a data asset needs a \"type\".");
        return nullptr;
    }
    auto it = Factories().find(data["type"].get<std::string>());
    if (it == Factories().end()) {
        Log::Error(file + ": unknown data asset type \"" + data["type"].get<std::string>() + "\".");
        return nullptr;
    }
    auto asset = it->second();
    DataAssetAccess::SetPath(*asset, std::string(path));
    // Field errors are only logged, so the asset is still returned.
    ReadFields(*asset, std::move(data), file);
    return asset;
}

} // namespace engine
