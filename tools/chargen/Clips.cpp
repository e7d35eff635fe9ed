// The runner's animation clips and controllers.
//
// Every body clip writes the same channels (each turned joint on all three axes, the bob of "Body" and
// the breath of "Chest"), so whichever state comes next starts from a pose it fully defines: a joint a
// clip left alone would otherwise keep the last clip's angles. Angles are degrees about the joint's
// own axes: +x swings a hanging limb backwards, -x forwards; +z swings it towards +x (the right).
#include "Clips.h"

#include "Rig.h"

#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace chargen {

namespace {

using Wave = std::function<double(double)>; // value at phase 0..2pi

Json Key(double time, double value, double in = 0, double out = 0) {
    return Json::array({Round4(time), Round4(value), Round4(in), Round4(out)});
}

// A smooth loop: keys at `samples` even steps of the cycle, with the wave's own slopes as tangents.
Json Periodic(double length, const Wave& wave, int samples = 8) {
    Json keys = Json::array();
    const double eps = 1e-4;
    for (int i = 0; i <= samples; ++i) {
        double phase = 2 * Pi * i / samples;
        double slope = (wave(phase + eps) - wave(phase - eps)) / (2 * eps) * (2 * Pi / length);
        keys.push_back(Key(length * i / samples, wave(phase), slope, slope));
    }
    return keys;
}

// Keys with flat tangents: the pose eases into and out of each key.
Json Poses(std::initializer_list<std::pair<double, double>> keys) {
    Json out = Json::array();
    for (auto& [t, v] : keys)
        out.push_back(Key(t, v));
    return out;
}

Json Constant(double value) {
    return Json::array({Key(0, value)});
}

struct Channel {
    std::string path, property;
    double rest;
};

const std::vector<Channel>& Channels() {
    static const std::vector<Channel> channels = [] {
        std::vector<Channel> list{{joint::Body, "position.y", 0},
                                  {joint::Chest, "scale.x", 1},
                                  {joint::Chest, "scale.y", 1},
                                  {joint::Chest, "scale.z", 1}};
        for (const std::string* j :
             {&joint::Spine, &joint::Head, &joint::LeftArm, &joint::LeftForearm, &joint::RightArm,
              &joint::RightForearm, &joint::LeftLeg, &joint::LeftShin, &joint::RightLeg, &joint::RightShin})
            for (const char* axis : {"rotation.x", "rotation.y", "rotation.z"})
                list.push_back({*j, axis, 0});
        return list;
    }();
    return channels;
}

class ClipBuilder {
public:
    ClipBuilder(double length, std::string wrap) : _length(length), _wrap(std::move(wrap)) {}

    ClipBuilder& Loop(const std::string& path, const std::string& property, const Wave& wave) {
        _curves[{path, property}] = Periodic(_length, wave);
        return *this;
    }
    ClipBuilder& Keys(const std::string& path, const std::string& property,
                      std::initializer_list<std::pair<double, double>> keys) {
        _curves[{path, property}] = Poses(keys);
        return *this;
    }
    ClipBuilder& Hold(const std::string& path, const std::string& property, double value) {
        _curves[{path, property}] = Constant(value);
        return *this;
    }

    // Tracks in channel order; the channels no call named hold their rest value. `body`: write the body's
    // channels; otherwise only the named ones (wing clips).
    Json Build(bool body = true) const {
        Json tracks = Json::array();
        auto add = [&](const std::string& path, const std::string& property, const Json& curve) {
            tracks.push_back(Json{{"path", path}, {"property", property}, {"curve", curve}});
        };
        if (body) {
            for (const Channel& c : Channels()) {
                auto it = _curves.find({c.path, c.property});
                add(c.path, c.property, it != _curves.end() ? it->second : Constant(c.rest));
            }
        } else {
            for (auto& [key, curve] : _curves)
                add(key.first, key.second, curve);
        }
        return Json{{"type", "AnimationClip"}, {"length", _length}, {"wrapMode", _wrap}, {"tracks", tracks}};
    }

private:
    double _length;
    std::string _wrap;
    std::map<std::pair<std::string, std::string>, Json> _curves;
};

// Both sides of a pair of joints: the right side gets `right(phase)`, the left `left(phase)`.
void Pair(ClipBuilder& b, const std::string& left, const std::string& right, const std::string& property,
          const Wave& leftWave, const Wave& rightWave) {
    b.Loop(left, property, leftWave);
    b.Loop(right, property, rightWave);
}

// Standing: slow breathing, a little sway of the head, arms loose at the sides.
Json Idle() {
    ClipBuilder b(2.4, "Loop");
    b.Loop(joint::Chest, "scale.x", [](double p) { return 1 + 0.03 * std::sin(p); });
    b.Loop(joint::Chest, "scale.y", [](double p) { return 1 + 0.02 * std::sin(p); });
    b.Loop(joint::Chest, "scale.z", [](double p) { return 1 + 0.04 * std::sin(p); });
    b.Loop(joint::Spine, "rotation.x", [](double p) { return 2 + 1.5 * std::sin(p); });
    b.Loop(joint::Head, "rotation.x", [](double p) { return -2 * std::sin(p); });
    b.Loop(joint::Head, "rotation.y", [](double p) { return 6 * std::sin(p); });
    Pair(
        b, joint::LeftArm, joint::RightArm, "rotation.z", [](double p) { return -7 - 3 * std::sin(p); },
        [](double p) { return 7 + 3 * std::sin(p); });
    Pair(
        b, joint::LeftArm, joint::RightArm, "rotation.x", [](double p) { return 4 + 2 * std::cos(p); },
        [](double p) { return 4 + 2 * std::cos(p); });
    b.Hold(joint::LeftForearm, "rotation.x", -12);
    b.Hold(joint::RightForearm, "rotation.x", -12);
    b.Hold(joint::LeftLeg, "rotation.z", -3);
    b.Hold(joint::RightLeg, "rotation.z", 3);
    return b.Build();
}

// Running: one stride of each leg per cycle, arms swinging against the legs, the upper body leaning in
// and twisting with the stride, a bounce at every footfall. At a quarter cycle the left leg is
// furthest forward, at three quarters the right one.
Json Run() {
    ClipBuilder b(0.6, "Loop");
    b.Loop(joint::Body, "position.y", [](double p) { return 0.02 - 0.025 * std::cos(2 * p); });
    b.Loop(joint::Spine, "rotation.x", [](double p) { return 10 + 2 * std::cos(2 * p); });
    b.Loop(joint::Spine, "rotation.y", [](double p) { return -8 * std::sin(p); });
    b.Hold(joint::Head, "rotation.x", -7);
    b.Loop(joint::Head, "rotation.y", [](double p) { return 6 * std::sin(p); });
    Pair(
        b, joint::LeftLeg, joint::RightLeg, "rotation.x", [](double p) { return -38 * std::sin(p); },
        [](double p) { return 38 * std::sin(p); });
    // The knee folds most while its leg swings forward from behind.
    Pair(
        b, joint::LeftShin, joint::RightShin, "rotation.x",
        [](double p) { return 35 + 30 * std::cos(p + Pi / 4); },
        [](double p) { return 35 + 30 * std::cos(p + Pi + Pi / 4); });
    Pair(
        b, joint::LeftArm, joint::RightArm, "rotation.x", [](double p) { return 42 * std::sin(p); },
        [](double p) { return -42 * std::sin(p); });
    b.Hold(joint::LeftArm, "rotation.z", -9);
    b.Hold(joint::RightArm, "rotation.z", 9);
    Pair(
        b, joint::LeftForearm, joint::RightForearm, "rotation.x",
        [](double p) { return -75 - 12 * std::sin(p); }, [](double p) { return -75 + 12 * std::sin(p); });
    return b.Build();
}

// Jumping (played once): a quick crouch, the push-off with the arms thrown up, then knees tucked up
// and arms forward, held until the landing.
Json Jump() {
    ClipBuilder b(0.5, "Once");
    b.Keys(joint::Body, "position.y", {{0, 0}, {0.08, -0.05}, {0.2, 0.04}, {0.5, 0.04}});
    b.Keys(joint::Spine, "rotation.x", {{0, 0}, {0.08, 18}, {0.2, 2}, {0.5, 10}});
    b.Keys(joint::Head, "rotation.x", {{0, 0}, {0.08, -8}, {0.2, -14}, {0.5, -10}});
    b.Keys(joint::LeftLeg, "rotation.x", {{0, 0}, {0.08, -30}, {0.2, -20}, {0.35, -78}, {0.5, -74}});
    b.Keys(joint::RightLeg, "rotation.x", {{0, 0}, {0.08, -30}, {0.2, -10}, {0.35, -58}, {0.5, -55}});
    b.Keys(joint::LeftLeg, "rotation.z", {{0, 0}, {0.35, -6}, {0.5, -6}});
    b.Keys(joint::RightLeg, "rotation.z", {{0, 0}, {0.35, 6}, {0.5, 6}});
    b.Keys(joint::LeftShin, "rotation.x", {{0, 0}, {0.08, 55}, {0.2, 15}, {0.35, 105}, {0.5, 100}});
    b.Keys(joint::RightShin, "rotation.x", {{0, 0}, {0.08, 55}, {0.2, 10}, {0.35, 90}, {0.5, 88}});
    b.Keys(joint::LeftArm, "rotation.x", {{0, 0}, {0.08, 35}, {0.2, -150}, {0.35, -70}, {0.5, -65}});
    b.Keys(joint::RightArm, "rotation.x", {{0, 0}, {0.08, 35}, {0.2, -150}, {0.35, -70}, {0.5, -65}});
    b.Keys(joint::LeftArm, "rotation.z", {{0, -7}, {0.2, -18}, {0.5, -14}});
    b.Keys(joint::RightArm, "rotation.z", {{0, 7}, {0.2, 18}, {0.5, 14}});
    b.Keys(joint::LeftForearm, "rotation.x", {{0, -12}, {0.2, -20}, {0.35, -60}, {0.5, -55}});
    b.Keys(joint::RightForearm, "rotation.x", {{0, -12}, {0.2, -20}, {0.35, -60}, {0.5, -55}});
    return b.Build();
}

// Flying: arms spread wide and gliding up and down, legs trailing, the body leaning into the flight.
Json Fly() {
    ClipBuilder b(1.2, "Loop");
    b.Loop(joint::Body, "position.y", [](double p) { return 0.04 * std::sin(p); });
    b.Hold(joint::Spine, "rotation.x", 14);
    b.Hold(joint::Head, "rotation.x", -16);
    b.Loop(joint::Chest, "scale.x", [](double p) { return 1 + 0.015 * std::sin(p); });
    Pair(
        b, joint::LeftArm, joint::RightArm, "rotation.z", [](double p) { return -82 + 8 * std::sin(p); },
        [](double p) { return 82 - 8 * std::sin(p); });
    b.Hold(joint::LeftArm, "rotation.x", 8);
    b.Hold(joint::RightArm, "rotation.x", 8);
    b.Hold(joint::LeftForearm, "rotation.x", -6);
    b.Hold(joint::RightForearm, "rotation.x", -6);
    Pair(
        b, joint::LeftLeg, joint::RightLeg, "rotation.x", [](double p) { return 22 + 6 * std::sin(p); },
        [](double p) { return 18 + 6 * std::sin(p + Pi / 2); });
    b.Hold(joint::LeftLeg, "rotation.z", -7);
    b.Hold(joint::RightLeg, "rotation.z", 7);
    b.Hold(joint::LeftShin, "rotation.x", 28);
    b.Hold(joint::RightShin, "rotation.x", 20);
    return b.Build();
}

// The wing beats. Lying wings (0 and 1) beat about their z axis, which is vertical when worn; the
// upright wing 2 about its y axis. Both sweep their tips backwards from the spread pose.
Json Flap() {
    ClipBuilder b(0.8, "Loop");
    b.Loop("LeftWing", "rotation.z", [](double p) { return -16 - 16 * std::sin(p); });
    b.Loop("RightWing", "rotation.z", [](double p) { return 16 + 16 * std::sin(p); });
    return b.Build(false);
}

Json Flutter() {
    ClipBuilder b(0.4, "Loop");
    b.Loop("LeftWing", "rotation.y", [](double p) { return 22 + 22 * std::sin(p); });
    b.Loop("RightWing", "rotation.y", [](double p) { return -22 - 22 * std::sin(p); });
    return b.Build(false);
}

Json State(const std::string& name, const std::string& clip) {
    return Json{{"name", name}, {"clip", resource::Animations + clip}};
}

Json Trigger(const std::string& to, const std::string& trigger) {
    return Json{{"from", "Any"}, {"to", to}, {"trigger", trigger}};
}

Json States() {
    return Json::array(
        {State("IDLE", "Idle"), State("RUN", "Run"), State("JUMP", "Jump"), State("FLY", "Fly")});
}

// The player's controller: states played by name, or reached by the trigger of the same name. Nothing
// leaves a state by itself, so a jump holds its tuck until the game plays the next state.
Json RunnerController() {
    return Json{{"type", "AnimatorController"},
                {"defaultState", "IDLE"},
                {"states", States()},
                {"transitions", Json::array({Trigger("IDLE", "Idle"), Trigger("RUN", "Run"),
                                             Trigger("JUMP", "Jump"), Trigger("FLY", "Fly")})}};
}

// Walkers that only fire "Jump" now and then: they run, and a jump lands back in the run.
Json PedestrianController() {
    Json transitions = Json::array({Trigger("IDLE", "Idle"), Trigger("RUN", "Run"), Trigger("JUMP", "Jump")});
    transitions.push_back(Json{{"from", "JUMP"}, {"to", "RUN"}, {"hasExitTime", true}, {"exitTime", 1}});
    return Json{{"type", "AnimatorController"},
                {"defaultState", "RUN"},
                {"states", States()},
                {"transitions", transitions}};
}

} // namespace

std::vector<std::pair<std::string, Json>> BuildAnimations() {
    return {{"Idle", Idle()},
            {"Run", Run()},
            {"Jump", Jump()},
            {"Fly", Fly()},
            {"Flap", Flap()},
            {"Flutter", Flutter()},
            {"Runner", RunnerController()},
            {"Pedestrian", PedestrianController()}};
}

} // namespace chargen
