// Reading one provider's answer: a typical answer of a few hundred bytes, and padded answers to show
// that the cost grows linearly with the body (the body cap is 1 MiB).
#include "location/GeoAnswerReader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using location::precise::APIDetail;
using location::precise::GeoAnswerReader;

const std::string TypicalIpApi =
    R"({"status":"success","country":"中国","countryCode":"CN","region":"GD","regionName":"广东省",)"
    R"("city":"深圳市","district":"","zip":"518000","lat":22.5431,"lon":114.0579,"timezone":"Asia/Shanghai",)"
    R"("isp":"China Telecom","org":"Chinanet GD","as":"AS4134 CHINANET-BACKBONE","query":"1.2.3.4"})";

const std::string TypicalIpapiCo =
    R"({"ip":"1.2.3.4","network":"1.2.3.0/24","version":"IPv4","city":"Shenzhen","region":"Guangdong",)"
    R"("region_code":"GD","country":"CN","country_name":"China","country_code":"CN","continent_code":"AS",)"
    R"("postal":"518000","latitude":22.5431,"longitude":114.0579,"timezone":"Asia/Shanghai","currency":"CNY",)"
    R"("languages":"zh-CN,yue,wuu,dta,ug,za","asn":"AS4134","org":"CHINANET-BACKBONE"})";

void BM_ReadTypicalAnswer(benchmark::State& state, const std::string& rule, const std::string& body) {
    const auto mappings = location::precise::DefaultCityMappings();
    for (auto _ : state) {
        APIDetail detail;
        benchmark::DoNotOptimize(GeoAnswerReader::ReadAnswer(rule, body, detail, mappings));
        benchmark::DoNotOptimize(detail.city.data());
    }
}
BENCHMARK_CAPTURE(BM_ReadTypicalAnswer, IpApi, std::string("IP_API"), TypicalIpApi);
BENCHMARK_CAPTURE(BM_ReadTypicalAnswer, IpapiCo, std::string("IPAPI_CO"), TypicalIpapiCo);
BENCHMARK_CAPTURE(BM_ReadTypicalAnswer, Generic, std::string(""), TypicalIpapiCo);

// The city key comes last, after `padding` bytes of other fields: the worst case for the patterns.
void BM_ReadPaddedAnswer(benchmark::State& state) {
    const auto mappings = location::precise::DefaultCityMappings();
    std::string body =
        R"({"status":"success","pad":")" + std::string(state.range(0), 'x') + R"(","city":"成都"})";
    for (auto _ : state) {
        APIDetail detail;
        benchmark::DoNotOptimize(GeoAnswerReader::ReadAnswer("IP_API", body, detail, mappings));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ReadPaddedAnswer)->RangeMultiplier(8)->Range(1 << 10, 1 << 20);

} // namespace
