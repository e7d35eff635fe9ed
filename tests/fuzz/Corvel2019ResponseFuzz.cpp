// Any body a service may send, read by every parser type of the consensus validator.
#include "location/Corvel2019IPValidator.h"
#include "location/TextRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    for (const char* parser : {"IPAPI", "IPAPICo", "MyIP", "IPInfo", "generic"}) {
        location::APIConfig api{"S", "http://127.0.0.1/", false, "", true, 1, 5, parser};
        location::VerificationDetail detail;
        location::Corvel2019IPValidator::ParseResponse(api, body, detail, false);
        if (detail.isValid && detail.city.empty())
            __builtin_trap(); // a valid answer always names a city
    }
    location::Corvel2019IPValidator::NormalizeCityName(body);
    location::Corvel2019IPValidator::TranslateToChinese(body);
    location::HasChineseCharacter(body);
    const std::string cut = location::CutWithEllipsis(body, 200);
    if (cut.size() > body.size() + 3)
        __builtin_trap();
    return 0;
}
