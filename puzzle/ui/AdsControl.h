// Tessary::AdsControl — how the puzzle asks for videos between levels: a rewarded video on request
// and an interstitial on every fourth call (the count is kept across runs). Videos go through the host
// bridge; a player who removed ads sees none.
//
// One lives for the whole app: the first one created stays across scene loads, a later one destroys
// its own object.
#pragma once

#include "engine/core/Component.h"

#include <functional>

namespace Tessary {

class AdsControl : public engine::Component {
public:
    using Action = std::function<void()>;

    static constexpr const char* ShowAdsKey = "ShowAds";     // interstitial calls since the last video
    static constexpr const char* RemoveAdsKey = "removeAds"; // 1: ads are off
    static constexpr int CallsPerInterstitial = 4;

    static AdsControl* Instance();

    // ---- videos --------------------------------------------------------------------------------------
    void ShowRewardAd(Action onComplete); // with ads removed, onComplete runs at once
    void ShowInterstital();               // counts; the fourth call plays a video
    bool IsRemoveAds() const;
    bool IsRewardedVideoAvailable() const { return true; }
    void RemoveAds();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    bool _inert = false; // a duplicate waiting for its destruction
};

} // namespace Tessary
