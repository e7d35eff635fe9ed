// engine::JsonResource — a ".json" resource file found by resource path, read and parsed: the first
// step of every JSON-backed resource loader (data assets, animation clips, templates, materials).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct JsonResource {
    std::string file;    // where it was found, for messages
    std::string text;    // the file as read
    nlohmann::json data; // the parsed text (Load only; null after Read)

    // None, without a log line, when no resource root holds the file or it cannot be read: the
    // caller knows whether a missing resource is worth reporting.
    static std::optional<JsonResource> Read(std::string_view path);
    // Read, then parsed; text that is not valid JSON logs "<file> is not valid JSON: ..." as an error
    // and gives none.
    static std::optional<JsonResource> Load(std::string_view path);
    // The same parse and error line for text from elsewhere, reported against `source`.
    static std::optional<nlohmann::json> Parse(std::string_view text, const std::string& source);
};

} // namespace engine
