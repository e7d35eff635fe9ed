// Where the location gate's outside services live: every base address is a setting under "location".
//
//   location::ServiceUrl('A', "/json/?lang=zh-CN")   ->  "http://ip-api.com/json/?lang=zh-CN"
//   with {"location": {"serviceA": "http://127.0.0.1:8080/A"}}  -> "http://127.0.0.1:8080/A/json/?lang=zh-CN"
//
// A base address may carry a path prefix; the path and query are appended to it as they stand.
// Addresses are read afresh on every call, so a test may change them between checks.
#pragma once

#include <string>
#include <string_view>

namespace location {

// ---- addresses ----------------------------------------------------------------------------------------
// Base address of service 'A'..'H' (setting "location.serviceA"..."location.serviceH") followed by
// `pathAndQuery`. An unknown letter logs an error and gives "" (a request to it fails at once).
std::string ServiceUrl(char service, std::string_view pathAndQuery);
std::string ServiceBaseUrl(char service); // the setting or its default, without a trailing "/"
std::string IpEchoUrl();                  // setting "location.ipEcho", used as it stands

// ---- service H's key ------------------------------------------------------------------------------------
// Setting "location.serviceHKey", empty by default (service H is then skipped). Never log it: log
// MaskServiceHKey(url) instead of a URL that carries it.
std::string ServiceHKey();
std::string MaskServiceHKey(std::string_view url); // every occurrence of the key replaced by "***"

} // namespace location
