// engine::ParseJson — the one way the engine and the game turn JSON text into values.
//
// The parser and the value tree it builds recurse once per nesting level, so a file of a few hundred
// thousand brackets would overflow the stack. The text is scanned for its depth first (strings and
// escapes respected), and anything nested deeper than MaxJsonDepth is refused like any other syntax
// error: no authored scene, template or settings file comes near the limit.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace engine {

constexpr int MaxJsonDepth = 256;

// The byte offset of the bracket that first opens level `limit` + 1, or npos when the text stays within.
std::size_t JsonDepthExceededAt(std::string_view text, int limit = MaxJsonDepth);

// Parses like nlohmann::json::parse; text nested too deeply throws nlohmann::json::parse_error too, with
// its line and column, so callers keep one error path.
nlohmann::json ParseJson(std::string_view text);

// Never throws: a discarded value (is_discarded()) for any text that is not valid, bounded JSON.
nlohmann::json ParseJsonOrDiscard(std::string_view text);

} // namespace engine
