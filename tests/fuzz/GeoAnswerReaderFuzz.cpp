// Any answer body, under any reading rule, must read without crashing, hanging or producing a city that
// breaks the detail check's promises.
#include "location/GeoAnswerReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using location::precise::APIDetail;
using location::precise::GeoAnswerReader;

constexpr std::string_view RuleNames[] = {"IP_API", "IPAPI_CO", "IPINFO", "FREE_IP_API", "IPGEOLOCATION", ""};

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const auto mappings = location::precise::DefaultCityMappings();
    const std::string_view rule = RuleNames[data[0] % std::size(RuleNames)];
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

    APIDetail detail;
    if (GeoAnswerReader::ReadAnswer(rule, body, detail, mappings)) {
        const std::size_t length = GeoAnswerReader::CharacterCount(detail.city);
        Check(length >= 2 && length <= 20);
        Check(detail.error.empty());
    } else {
        Check(!detail.error.empty() || rule == "IP_API");
    }

    // The text helpers on the raw bytes: repaired text is stable, trimming never grows a text.
    const std::string repaired = GeoAnswerReader::ToValidUtf8(body);
    Check(GeoAnswerReader::ToValidUtf8(repaired) == repaired);
    Check(GeoAnswerReader::Trim(body).size() <= body.size());
    Check(GeoAnswerReader::FirstCharacters(body, 200).size() <= body.size());

    const std::string city = GeoAnswerReader::NormalizeCityName(repaired, mappings);
    (void)GeoAnswerReader::IsCityInBlockList(city, {"北京", "上海"}, mappings);
    (void)GeoAnswerReader::TranslateCityToChinese(repaired);
    (void)GeoAnswerReader::ContainsChinese(body);
    return 0;
}
