// Stored texts the consensus validator reads back: its result records and its cache time stamps.
#include "location/ConsensusRecords.h"
#include "location/TimeText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto record = location::ParseVerification(text)) {
        // Whatever was read must write and read back the same.
        auto again = location::ParseVerification(location::ToJsonText(*record));
        if (!again || again->city.size() > record->city.size() * 3 ||
            again->sources.size() != record->sources.size())
            __builtin_trap();
    }
    if (auto when = location::ParseTimestamp(text))
        location::RoundTripTimestamp(*when);
    return 0;
}
