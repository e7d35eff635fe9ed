// Feeds arbitrary bytes to the flat JSON reader and to the weighted blocker's answer reading.
#include "location/JSONHelper.h"
#include "location/MultiAPILocationBlocker.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static location::MultiAPILocationBlocker* blocker = [] {
        auto* b = new location::MultiAPILocationBlocker();
        b->debugMode = false;
        return b;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto map = location::JSONHelper::ParseSimpleJSON(text);
    for (const auto& [key, value] : map.Entries()) {
        // Every key is findable and keeps its first value.
        const std::string* found = map.Find(key);
        if (found == nullptr || *found != value) {
            std::abort();
        }
    }
    (void)location::JSONHelper::GetValue(map, {"city", "City", "region", "ip"});
    for (const char* rule :
         {"geoservice-a", "geoservice-b", "geoservice-f", "geolocation-db", "geoip", "x"}) {
        location::MultiAPILocationBlocker::APIEndpoint endpoint;
        endpoint.name = rule;
        if (auto record = blocker->ParseAPIResponse(text, endpoint, 0.f)) {
            (void)blocker->CheckIfBlocked(record->city);
        }
    }
    return 0;
}
