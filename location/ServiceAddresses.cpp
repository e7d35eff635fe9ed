/*
 * Builds the request addresses of the location services from a letter and a path. ServiceBaseUrl
 * asks the settings on each call, handing over the table's address as the fallback, and ServiceUrl
 * appends the path to the trimmed result. An unknown letter is logged and travels on as an empty
 * string, which callers must check for.
 */
#include "location/ServiceAddresses.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace location {

namespace {

struct ServiceDefault {
    char letter;
    const char* key;
    const char* address;
};

constexpr ServiceDefault Defaults[] = {
    {'A', "location.serviceA", "http://ip-api.com"},
    {'B', "location.serviceB", "https://ipapi.co"},
    {'C', "location.serviceC", "https://api.ip.sb"},
    {'D', "location.serviceD", "https://ipwhois.app"},
    {'E', "location.serviceE", "https://geolocation-db.com"},
    {'F', "location.serviceF", "https://ipinfo.io"},
    {'G', "location.serviceG", "https://freeipapi.com"},
    {'H', "location.serviceH", "https://api.ipgeolocation.io"},
};

} // namespace

std::string ServiceBaseUrl(char service) {
    for (const auto& entry : Defaults) {
        if (entry.letter != service) {
            continue;
        }
        std::string base = engine::Settings::Current().GetString(entry.key, entry.address);
        // "http://host/A/" and "http://host/A" must both give "/A/json/", never "/A//json/".
        while (!base.empty() && base.back() == '/') {
            base.pop_back();
        }
        return base;
    }
    engine::Log::Error(std::string("location::ServiceUrl: unknown service '") + service +
                       "'; use a letter from A to H.");
    return {};
}

std::string ServiceUrl(char service, std::string_view pathAndQuery) {
    std::string base = ServiceBaseUrl(service);
    // Also true for a setting made only of slashes, which trimming empties; a path without a host
    // must not get out.
    if (base.empty()) {
        return {};
    }
    return base.append(pathAndQuery);
}

std::string IpEchoUrl() {
    return engine::Settings::Current().GetString("location.ipEcho", "https://api.myip.com");
}

std::string ServiceHKey() {
    return engine::Settings::Current().GetString("location.serviceHKey", "");
}

std::string MaskServiceHKey(std::string_view url) {
    const std::string key = ServiceHKey();
    std::string out(url);
    // An empty key matches at every position, so the loop below would insert asterisks without
    // end.
    if (key.empty()) {
        return out;
    }
    // Resuming three characters on skips the mask just written, so a key made of asterisks cannot
    // match it again.
    for (std::size_t pos = out.find(key); pos != std::string::npos; pos = out.find(key, pos + 3)) {
        out.replace(pos, key.size(), "***");
    }
    return out;
}

} // namespace location
