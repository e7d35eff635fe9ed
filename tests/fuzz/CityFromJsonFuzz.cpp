// Feeds arbitrary bytes to the city-vote gate's extraction and cleaning, as an answer body would arrive.
#include "location/BlockedCities.h"
#include "location/IPLocationAndBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const std::string text = location::ToValidUtf8(raw);
    const std::string city = location::IPLocationAndBlock::GetCityFromJson(location::TrimWhiteSpace(text));
    // What the gate promises about a city it accepts.
    if (!city.empty() &&
        (!location::IPLocationAndBlock::IsChinese(city) || city.find('"') != std::string::npos)) {
        std::abort();
    }
    const std::string cleaned = location::CleanCityName(city);
    if (cleaned.size() > city.size()) {
        std::abort();
    }
    // The raw bytes too: the extraction must hold up without the transport's decoding.
    (void)location::IPLocationAndBlock::GetCityFromJson(raw);
    (void)location::CleanCityName(raw);
    (void)location::ToLowerText(raw);
    return 0;
}
