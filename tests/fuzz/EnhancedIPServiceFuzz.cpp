// Any body a provider may send, read by the location service's three readers, and any name tested
// against its blocked list.
#include "location/EnhancedIPService.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static location::EnhancedIPService* service = [] {
        auto* s = new location::EnhancedIPService();
        s->debugMode = false;
        return s;
    }();
    const std::string body(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"GeoService-A", "GeoService-B", "Other"}) {
        location::EnhancedIPService::APIProvider provider{name, "http://127.0.0.1/", false, "", true};
        bool counted = service->ReadAnswer(provider, body);
        if (counted != (service->LocationCache().count("city") && service->LocationCache().count("region")))
            __builtin_trap();
    }
    service->IsCityInBlockedList(body);
    location::EnhancedIPService::RemoveCitySuffix(body);
    return 0;
}
