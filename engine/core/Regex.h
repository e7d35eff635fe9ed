// engine::Regex — Unicode-aware regular expressions for the location gate's patterns.
//
//   Regex city(R"re("city"\s*:\s*"([^"]+)")re");
//   if (auto m = city.Match(body)) use(m->Group(1).text);
//
// Patterns and texts are UTF-8; classes such as \p{L}, \s and \d are Unicode classes. "\uXXXX" escapes
// (four hex digits, surrogate pairs included) are understood as well as "\x{XXXX}", so a pattern
// written for another regex dialect can be used as it stands. Positions and lengths are in bytes.
// Every match runs under match, depth and heap limits: a pattern that would backtrack for ever, or a
// huge input, ends as "no match" with one warning instead of hanging or exhausting memory. A text that
// is not valid UTF-8 never matches (one warning). A bad pattern logs an error and never matches.
// Copies are cheap and share the compiled pattern.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct RegexGroup {
    bool matched = false;     // false for a group that took no part in the match (text then empty)
    std::size_t position = 0; // byte offset in the searched text
    std::string text;
};

struct RegexMatch {
    std::vector<RegexGroup> groups; // [0] is the whole match, then every capture group in order

    std::size_t Position() const { return groups.empty() ? 0 : groups[0].position; }
    std::size_t Length() const { return groups.empty() ? 0 : groups[0].text.size(); }
    const std::string& Text() const;
    const RegexGroup& Group(std::size_t index) const; // past the last group: an unmatched, empty group
};

class Regex {
public:
    explicit Regex(std::string_view pattern, bool ignoreCase = false); // compiled once, JIT when available

    // ---- the pattern ---------------------------------------------------------------------------
    bool IsValid() const;
    const std::string& Pattern() const;           // as given
    std::size_t GroupCount() const;               // capture groups, not counting the whole match
    int GroupNumber(std::string_view name) const; // of a named group, -1 when there is none

    // ---- matching ------------------------------------------------------------------------------
    bool IsMatch(std::string_view text) const;
    std::optional<RegexMatch> Match(std::string_view text,
                                    std::size_t start = 0) const; // first at or after start
    std::vector<RegexMatch>
    Matches(std::string_view text) const; // every non-overlapping match, left to right

    // Every occurrence replaced; the replacement may name groups as $1, ${1}, ${name}, $0 (the match)
    // and write "$$" for a dollar sign. A group that did not take part gives empty text. On any failure
    // the text comes back unchanged.
    std::string Replace(std::string_view text, std::string_view replacement) const;

    // The pieces between matches, empty ones included (captured groups are not added).
    std::vector<std::string> Split(std::string_view text) const;

    // "\uXXXX" escapes rewritten as "\x{XXXX}"; everything else (escaped backslashes, \Q...\E) untouched.
    static std::string TranslateEscapes(std::string_view pattern);

    struct Impl;

private:
    std::shared_ptr<const Impl> _impl;
};

} // namespace engine
