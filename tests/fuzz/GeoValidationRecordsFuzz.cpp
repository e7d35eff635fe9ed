// Whatever sits under the validator's stored keys must load into records without crashing, and the
// records must write back to JSON text again.
#include "location/GeoValidationRecords.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace location::precise;
    using nlohmann::json;

    const std::string text(reinterpret_cast<const char*>(data), size);
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded())
        return 0;

    auto dump = [](const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); };
    const auto each = [&](const json& item) {
        (void)dump(ToJson(ValidationCacheFromJson(item)));
        (void)dump(ToJson(VerificationStatisticsFromJson(item)));
        (void)dump(ToJson(CityMappingFromJson(item)));
        (void)dump(ToJson(GeoLocationResultFromJson(item)));
    };
    each(j);
    if (j.is_object()) {
        for (const char* key : {"cache", "mappings", "list"})
            if (auto it = j.find(key); it != j.end() && it->is_array())
                for (const auto& item : *it)
                    each(item);
    }
    return 0;
}
