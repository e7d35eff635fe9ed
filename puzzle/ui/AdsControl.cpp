/*
 * Decides whether a request for a video reaches the host bridge. Both kinds of request look at the
 * saved remove-ads flag first: with ads off, a reward request completes at once and an
 * interstitial request leaves even its counter alone.
 */
#include "puzzle/ui/AdsControl.h"

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/data/Prefs.h"
#include "engine/platform/Platform.h"
#include "shell/Constant.h"

namespace Tessary {

AdsControl* AdsControl::Instance() {
    return engine::Singleton<AdsControl>::Get();
}

void AdsControl::OnCreate() {
    // The first one wins. Counting every AdsControl instead would let two that load together (the
    // survivor and a scene's fresh copy) both destroy themselves.
    if (!engine::Singleton<AdsControl>::ClaimForApp(this))
        _inert = true;
}

void AdsControl::OnStart() {
    if (_inert)
        return;
    engine::Log::Info("✓ AdsControl initialized - Using Constant.instance.openVideo");
}

void AdsControl::OnDestroy() {
    engine::Singleton<AdsControl>::Release(this);
}

bool AdsControl::IsRemoveAds() const {
    // Just a stored 1 turns ads off; a missing key or another value leaves them on.
    return engine::Prefs::Has(RemoveAdsKey) && engine::Prefs::GetInt(RemoveAdsKey, 0) == 1;
}

void AdsControl::RemoveAds() {
    engine::Prefs::SetInt(RemoveAdsKey, 1);
    engine::Prefs::Save();
    engine::Log::Info("Ads removed");
}

void AdsControl::ShowRewardAd(Action onComplete) {
    if (IsRemoveAds()) {
        engine::Log::Info("Ads removed by user");
        if (onComplete)
            onComplete();
        return;
    }
    engine::Log::Info("Showing rewarded video via Constant.instance.openVideo");
    shell::Constant* bridge = shell::Constant::instance.Get();
    if (!bridge) {
        // As the shop does: a desktop without the bridge grants at once, a device never does.
        if (engine::Platform::IsAndroid()) {
            engine::Log::Warning(
                "[AdsControl] Constant.instance is null on Android, reward ad cannot be shown.");
            // Here onComplete is dropped without a call, so a caller must not depend on it always
            // running.
            return;
        }
        engine::Log::Info("Rewarded video completed");
        if (onComplete)
            onComplete();
        return;
    }
    // The lambda holds its own copy of the callback, which stays valid after this method has
    // returned.
    bridge->openVideo([onComplete] {
        engine::Log::Info("Rewarded video completed");
        if (onComplete)
            onComplete();
    });
}

void AdsControl::ShowInterstital() {
    if (IsRemoveAds())
        return;
    int calls = engine::Prefs::GetInt(ShowAdsKey, 0);
    // Stored counts 0, 1 and 2 become 1, 2 and 3 without a video; a stored 3 passes this test,
    // goes back to 0 and asks for one.
    if (calls < CallsPerInterstitial - 1) {
        engine::Prefs::SetInt(ShowAdsKey, calls + 1);
        engine::Prefs::Save();
        return;
    }
    // Reset before the bridge is looked up, so the count starts over even when there is no bridge
    // to play the video.
    engine::Prefs::SetInt(ShowAdsKey, 0);
    engine::Prefs::Save();
    engine::Log::Info("Showing interstitial via Constant.instance.openVideo");
    if (shell::Constant* bridge = shell::Constant::instance.Get())
        bridge->openVideo({});
}
} // namespace Tessary
