/*
 * Maps the location records to and from their stored forms: a field table for a service, and JSON
 * text for a verification result. One field list drives both the writing and the reading of the
 * JSON, so the two directions share the same names and order.
 */
#include "location/ConsensusRecords.h"

#include "engine/core/JsonText.h"
#include "engine/data/FieldTable.h"
#include "location/RecordJson.h"

namespace location {

void APIConfig::Fields(engine::FieldTable& t) {
    t.Add("name", name);
    t.Add("url", url);
    t.Add("requiresKey", requiresKey);
    t.Add("apiKey", apiKey);
    t.Add("isActive", isActive);
    t.Add("weight", weight);
    t.Add("timeout", timeout);
    t.Add("parserType", parserType);
}

namespace {

// The stored fields, in declaration order (the written text keeps that order).
constexpr auto VerificationFields = [](auto& r, auto&& field) {
    // Each name is the JSON key, so renaming one makes results stored under the old key read back
    // with that field's default.
    field("success", r.success);
    field("ip", r.ip);
    field("city", r.city);
    field("province", r.province);
    field("country", r.country);
    field("confidence", r.confidence);
    field("sources", r.sources);
    field("voteCount", r.voteCount);
    field("consensusReached", r.consensusReached);
    field("isBlocked", r.isBlocked);
    field("accessAllowed", r.accessAllowed);
    field("blockedReason", r.blockedReason);
    field("timestamp", r.timestamp);
    field("error", r.error);
};

} // namespace

std::string ToJsonText(const MultiAPIVerification& r) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    VerificationFields(r, RecordJson::Writer(j));
    // Texts come from outside answers; a stray invalid byte is replaced rather than failing the write.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<MultiAPIVerification> ParseVerification(std::string_view text) {
    const nlohmann::json j = engine::ParseJsonOrDiscard(text);
    // Arrays and bare scalars parse as JSON but have no named fields, so they are refused like
    // text that does not parse.
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    MultiAPIVerification r;
    VerificationFields(r, RecordJson::Reader(j));
    return r;
}

} // namespace location
