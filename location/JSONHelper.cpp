/*
 * Turns a service's answer into an ordered map of texts and looks values up by a list of accepted
 * key spellings. Text in braces is cut at its top-level commas and each piece at its first colon;
 * other text is read as key=value pairs. Both routes store through Insert, which decides what
 * happens to a repeated key.
 */
#include "location/JSONHelper.h"

#include "engine/core/Log.h"
#include "engine/core/Regex.h"
#include "location/BlockedCities.h"

#include <exception>

namespace location {

namespace {

// Removes one pair of matching quotes. A lone quote or a mixed pair stays, and the result is a
// view into the caller's text, so that text must outlive it.
std::string_view StripQuotes(std::string_view text) {
    if (text.size() >= 2 &&
        ((text.front() == '"' && text.back() == '"') || (text.front() == '\'' && text.back() == '\''))) {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

// Without allocating: answers may hold tens of thousands of keys, each compared with every wanted key.
// Folds the letters ToLowerText folds (ASCII, and Latin-1 behind the lead byte 0xC3).
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Folding swaps one byte for another and never changes the length, so texts of different
    // length cannot match.
    if (a.size() != b.size()) {
        return false;
    }
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    auto foldLatin1 = [](unsigned char c) {
        // Covers À to Þ, whose lower-case forms lie 32 higher: É is C3 89 and é is C3 A9. 0x97 is
        // the multiplication sign, which has no lower case.
        return c >= 0x80 && c <= 0x9E && c != 0x97 ? static_cast<unsigned char>(c + 32) : c;
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == 0xC3 && y == 0xC3 && i + 1 < a.size()) {
            if (foldLatin1(static_cast<unsigned char>(a[i + 1])) !=
                foldLatin1(static_cast<unsigned char>(b[i + 1]))) {
                return false;
            }
            ++i;
            continue;
        }
        if (fold(x) != fold(y)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The index stores each key's position in the entry list. The size is taken before the append, and
// the key is copied into the index before it is moved into the list.
bool JSONHelper::StringMap::Insert(std::string key, std::string value) {
    if (_index.contains(key)) {
        return false;
    }
    _index.emplace(key, _entries.size());
    _entries.emplace_back(std::move(key), std::move(value));
    return true;
}

// The pointer leads into the entry list, so a later Insert may invalidate it.
const std::string* JSONHelper::StringMap::Find(std::string_view key) const {
    auto it = _index.find(std::string(key));
    return it == _index.end() ? nullptr : &_entries[it->second].second;
}

JSONHelper::StringMap JSONHelper::ParseSimpleJSON(std::string_view json) {
    StringMap map;
    if (json.empty()) {
        return map;
    }
    try {
        static const engine::Regex whiteSpace(R"(\s+)");
        // The pattern only matches valid UTF-8; answers are bytes, so make them text first.
        const std::string text = whiteSpace.Replace(ToValidUtf8(json), "");
        if (text.size() < 2 || text.front() != '{' || text.back() != '}') {
            ParseKeyValuePairs(text, map);
            return map;
        }
        const std::string_view body = std::string_view(text).substr(1, text.size() - 2);
        bool inString = false;
        int depth = 0;
        std::size_t pairStart = 0;
        // Commas split pairs only outside strings and brackets, so "a":"x,y","b":[1,2] gives two
        // pairs.
        for (std::size_t i = 0; i < body.size(); ++i) {
            const char c = body[i];
            if (c == '"' && (i == 0 || body[i - 1] != '\\')) {
                inString = !inString;
            } else if (inString) {
                continue;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                --depth;
            } else if (c == ',' && depth == 0) {
                ReadPair(body.substr(pairStart, i - pairStart), map);
                pairStart = i + 1;
            }
        }
        // The last pair has no comma after it. For {} the rest is empty, has no colon and adds
        // nothing.
        ReadPair(body.substr(pairStart), map);
    } catch (const std::exception& e) {
        // Pairs read before the exception stay in the map that is returned.
        engine::Log::Error(std::string("JSON解析失败: ") + e.what() + "\n原始JSON: " + ToValidUtf8(json));
    }
    return map;
}

void JSONHelper::ReadPair(std::string_view pair, StringMap& map) {
    // Only the first colon splits, so the value may contain more: "ip":"::1" gives the key ip and
    // the value ::1.
    const std::size_t colon = pair.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return;
    }
    const std::string_view key = StripQuotes(TrimWhiteSpace(pair.substr(0, colon)));
    const std::string_view value = StripQuotes(TrimWhiteSpace(pair.substr(colon + 1)));
    map.Insert(std::string(key), std::string(value));
}

void JSONHelper::ParseKeyValuePairs(const std::string& text, StringMap& map) {
    std::size_t start = 0;
    // Start may equal the size, which gives one last empty piece; the next step moves past the end
    // and stops the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view piece = std::string_view(text).substr(start, end - start);
        const std::size_t equals = piece.find('=');
        // Exactly two parts: "a=b" counts, "a", "a=b=c" do not.
        if (equals != std::string_view::npos && piece.find('=', equals + 1) == std::string_view::npos) {
            map.Insert(std::string(TrimWhiteSpace(piece.substr(0, equals))),
                       std::string(TrimWhiteSpace(piece.substr(equals + 1))));
        }
        start = end + 1;
    }
}

std::optional<std::string> JSONHelper::GetValue(const StringMap& map,
                                                const std::vector<std::string>& possibleKeys) {
    // The order of the wanted keys beats the order of the map. A key that is present with an empty
    // value counts as found and ends the search.
    for (const auto& wanted : possibleKeys) {
        if (const std::string* exact = map.Find(wanted)) {
            return *exact;
        }
        for (const auto& [key, value] : map.Entries()) {
            if (EqualsIgnoringCase(key, wanted)) {
                return value;
            }
        }
    }
    return std::nullopt;
}

} // namespace location
