// libFuzzer target: a settings file is loaded and every setting the app reads is asked for, with each
// getter, flat and nested.
#include "engine/core/Settings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {
// The last entries probe the shape of a key, not a name: a path four levels deep and a key that is
// only the separator.
const char* const SettingKeys[] = {"location.enabled",
                                   "location.serviceA",
                                   "location.serviceH",
                                   "location.serviceHKey",
                                   "location.ipEcho",
                                   "shell.rightsHolder",
                                   "shell.serviceEmail",
                                   "shell.startupRedirect",
                                   "host.simulate",
                                   "host.channel",
                                   "host.age",
                                   "host.answerDelay",
                                   "a.b.c.d",
                                   "",
                                   "."};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Settings settings;
    std::string error;
    // Text that does not load ends the input here; returning 0 still lets libFuzzer keep it in the
    // corpus.
    if (!settings.LoadText(text, error, "fuzz"))
        return 0;
    // Each key meets every getter, so a value is also read as types it does not have, such as text
    // as a number.
    for (const char* key : SettingKeys) {
        (void)settings.GetString(key, "");
        (void)settings.GetInt(key, 0);
        (void)settings.GetDouble(key, 0);
        (void)settings.GetBool(key, true);
        (void)settings.IsMalformedBool(key);
        (void)settings.Has(key);
    }
    // The loaded text may have given location any shape, say a number instead of an object, and
    // the write has to cope with it.
    settings.Set("location.serviceA", "http://127.0.0.1:1/A");
    (void)settings.GetString("location.serviceA", "");
    return 0;
}
