/*
 * Measures bracket nesting with a flat loop before nlohmann's parser, which recurses, gets the
 * text. Both parse functions run the same scan with the default limit and differ only in how
 * failure comes out: one throws, the other returns a discarded value.
 */
#include "engine/core/JsonText.h"

#include <string>

namespace engine {

std::size_t JsonDepthExceededAt(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        // Closers are not matched to openers by kind, and a surplus one leaves depth at 0; text
        // like that passes here and is left for the parser to reject.
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // With a limit of 2, "[[[" returns 2, the offset of the third bracket.
            if (++depth > limit)
                return i;
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return std::string_view::npos;
}

nlohmann::json ParseJson(std::string_view text) {
    std::size_t at = JsonDepthExceededAt(text);
    if (at != std::string_view::npos) {
        nlohmann::detail::position_t position;
        position.chars_read_total = at + 1;
        for (std::size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++position.lines_read;
                position.chars_read_current_line = 0;
            } else {
                ++position.chars_read_current_line;
            }
        }
        // Counts the bracket itself: one at offset 5, just after a newline at offset 4, is
        // reported as column 1 with 6 characters read.
        ++position.chars_read_current_line;
        throw nlohmann::json::parse_error::create(
            101, position, "syntax error: nested more than " + std::to_string(MaxJsonDepth) + " levels deep",
            nullptr);
    }
    return nlohmann::json::parse(text);
}

nlohmann::json ParseJsonOrDiscard(std::string_view text) {
    if (JsonDepthExceededAt(text) != std::string_view::npos)
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

} // namespace engine
