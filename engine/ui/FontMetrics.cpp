/*
 * Chooses the metrics for a font path, taking the provider's answer first and the shared
 * approximation otherwise.
 */
#include "engine/ui/FontMetrics.h"

#include "engine/ui/FixedAdvanceFontMetrics.h"

namespace engine {
namespace {

struct ProviderState {
    FontMetrics::Provider provider;
    std::uint64_t version = 1;
};
ProviderState& State() {
    static ProviderState s;
    return s;
}

} // namespace

void FontMetrics::SetProvider(Provider provider) {
    State().provider = std::move(provider);
    // Goes up on each call, even for the same provider, so a layout that stored the older number
    // can tell.
    ++State().version;
}

std::shared_ptr<FontMetrics> FontMetrics::For(std::string_view fontPath) {
    if (auto& provider = State().provider)
        if (auto metrics = provider(fontPath))
            return metrics;
    return FixedAdvanceFontMetrics::Shared();
}

std::uint64_t FontMetrics::ProviderVersion() {
    return State().version;
}

} // namespace engine
