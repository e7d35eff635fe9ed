// JSONHelper — reads the flat JSON answers of geolocation services into a map of texts.
//
// Deliberately shallow: one level of "key": value pairs, nested objects and arrays kept as raw text,
// no escape decoding, white space removed everywhere (inside values too). Text that is not wrapped in
// braces is read as "key=value,key=value". Never fails: bad input gives fewer (or no) entries.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace location {

class JSONHelper {
public:
    // Keys in order of first appearance; a repeated key keeps its first value.
    class StringMap {
    public:
        bool Insert(std::string key, std::string value); // false (and no change) when the key exists
        const std::string* Find(std::string_view key) const;
        const std::vector<std::pair<std::string, std::string>>& Entries() const { return _entries; }
        std::size_t Size() const { return _entries.size(); }
        bool Empty() const { return _entries.empty(); }

    private:
        std::vector<std::pair<std::string, std::string>> _entries;
        std::unordered_map<std::string, std::size_t> _index;
    };

    static StringMap ParseSimpleJSON(std::string_view json);
    // The first key of `possibleKeys` present, exactly or else ignoring case (first such entry in map
    // order); nothing when none is.
    static std::optional<std::string> GetValue(const StringMap& map,
                                               const std::vector<std::string>& possibleKeys);

private:
    static void ParseKeyValuePairs(const std::string& text, StringMap& map);
    static void ReadPair(std::string_view pair, StringMap& map);
};

} // namespace location
