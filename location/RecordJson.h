// location::RecordJson — the stored JSON forms of the location records, written and read through one
// field list per record.
//
// A record's field list is a callable `fields(record, field)` that calls `field(key, member)` for each
// stored member, in declaration order. Handing it a Writer makes the JSON object; handing it a Reader
// fills the record back. So each record names its stored fields once, and the two directions cannot
// drift apart.
//
// Reading is forgiving: a field that is missing or of another kind keeps the value it had, so a
// hand-edited or older stored text loads as far as it goes. A number is taken only when the field can
// hold it: an int field takes integers in its range, a float field numbers in its range (a stored 1e300
// keeps the default instead of becoming undefined behaviour). A list of texts keeps its text items.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace location {

class RecordJson {
public:
    // Sets `j[key]` to each member it is given; `Json` is nlohmann::json, or ordered_json where the
    // written text must keep the fields in declaration order.
    template <class Json> class Writer {
    public:
        explicit Writer(Json& j) : _j(j) {}
        template <class T> void operator()(const char* key, const T& value) const { _j[key] = value; }

    private:
        Json& _j;
    };

    // Fills each member it is given from `j`, which must outlive the reader.
    class Reader {
    public:
        explicit Reader(const nlohmann::json& j) : _j(j) {}
        void operator()(const char* key, std::string& out) const;
        void operator()(const char* key, bool& out) const;
        void operator()(const char* key, float& out) const;
        void operator()(const char* key, int& out) const;
        void operator()(const char* key, std::vector<std::string>& out) const;

    protected:
        const nlohmann::json* Find(const char* key) const; // none when `j` is no object or lacks `key`

    private:
        const nlohmann::json& _j;
    };
};

} // namespace location
