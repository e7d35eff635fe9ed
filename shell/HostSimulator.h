// shell::HostSimulator — a stand-in Android host for trying the host paths by hand on a desktop.
//
// Switched on by `--host-sim` or the setting "host.simulate": true. It makes the platform report Android,
// logs every host call as "[HostSim] ...", answers the queries from the "host.*" settings (channel,
// age, reward, order, ruanZhu, ruanZhuHao, status, adProj, plan) and answers "openVideo" with
// "RewardSuccess" and "pay" with "buySuccess" after "host.answerDelay" seconds (default 2), sent by name
// to the object carrying RewardNode. The delay runs on the frame clock, ignoring the time scale, like a
// video that plays over a paused game.
#pragma once

#include "engine/platform/AndroidHost.h"

#include <memory>
#include <string>
#include <vector>

namespace shell {

class HostSimulator : public engine::AndroidHost {
public:
    // ---- switching it on --------------------------------------------------------------------------
    static bool Wanted(); // the command-line flag or the setting
    // Installs a simulator when wanted and no host is in place yet; safe to call any number of times.
    // The bridge calls it at creation, so the host exists before the bridge judges its test flag.
    static void InstallIfWanted();
    static std::shared_ptr<HostSimulator> Install(); // unconditionally (tests)

    // ---- the host ---------------------------------------------------------------------------------
    engine::HostValue Call(const std::string& method, const std::vector<engine::HostValue>& args,
                           engine::HostReturn returns) override;

    std::size_t PendingAnswers() const { return _pending.size(); }

private:
    struct Pending {
        double due; // unscaled frame-clock seconds
        std::string message;
    };

    void Schedule(std::string message);
    void Tick(); // once per frame: sends the answers that are due

    std::vector<Pending> _pending;
};

} // namespace shell
