// engine::DataAsset — a data asset: a record of authored fields in a JSON file with a "type" key.
//
//   class GameConfig : public engine::DataAssetOf<GameConfig> { ... void Fields(FieldTable&) override; };
//   ENGINE_DATA_ASSET(GameConfig)
//   auto config = Resources::Load<GameConfig>("Configs/GameConfig");
#pragma once

#include "engine/data/FieldTable.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class DataAsset {
public:
    virtual ~DataAsset() = default;
    virtual void Fields(FieldTable&) {}
    const std::string& AssetPath() const { return _path; }

    using Factory = std::function<std::shared_ptr<DataAsset>()>;
    static bool Register(std::string typeName, Factory factory);
    // Reads the asset file at `path`; null (and an error naming the file) when it is missing or broken.
    static std::shared_ptr<DataAsset> LoadAny(std::string_view path);
    // Fills `asset` from a JSON object, reporting bad fields against `source`.
    static void ReadFields(DataAsset& asset, nlohmann::json data, const std::string& source);

private:
    friend struct DataAssetAccess;
    std::string _path;
};

template <class T> class DataAssetOf : public DataAsset {
public:
    static std::shared_ptr<T> LoadResource(std::string_view path) {
        return std::dynamic_pointer_cast<T>(DataAsset::LoadAny(path));
    }
};

} // namespace engine

#define ENGINE_DATA_ASSET(Type)                                                                              \
    namespace {                                                                                              \
    [[maybe_unused]] const bool ENGINE_CONCAT(engineDataAssetRegistered_,                                    \
                                              __LINE__) = ::engine::DataAsset::Register(#Type, [] {          \
        return std::make_shared<Type>();                                                                     \
    });                                                                                                      \
    }
#ifndef ENGINE_CONCAT
#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
#endif
