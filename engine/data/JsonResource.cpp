/*
 * Turns a resource path into file text and then into a JSON tree, where each stage that fails ends
 * the chain with an empty optional. Load runs Read and then Parse, so its caller gets the same
 * empty result for a missing file and for malformed text; only the latter leaves a log line.
 */
#include "engine/data/JsonResource.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneCatalog.h"

namespace engine {

std::optional<JsonResource> JsonResource::Read(std::string_view path) {
    auto file = Resources::FindFile(path, {".json"});
    if (!file)
        return std::nullopt;
    auto text = Resources::ReadFile(*file);
    if (!text)
        return std::nullopt;
    JsonResource resource;
    resource.file = file->string();
    resource.text = std::move(*text);
    return resource;
}

std::optional<JsonResource> JsonResource::Load(std::string_view path) {
    auto resource = Read(path);
    if (!resource)
        return std::nullopt;
    // Parse only views the text, so the result keeps it beside the tree.
    auto data = Parse(resource->text, resource->file);
    if (!data)
        return std::nullopt;
    resource->data = std::move(*data);
    return resource;
}

std::optional<nlohmann::json> JsonResource::Parse(std::string_view text, const std::string& source) {
    // The parser's exception is the only way to its line and column, which the error line names.
    try {
        return ParseJson(text);
    } catch (const std::exception& e) {
        Log::Error(JsonErrorText(source, e));
        return std::nullopt;
    }
}

} // namespace engine
