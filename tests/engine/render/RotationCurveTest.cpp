/*
 * Checks that rotation curves give the right turn at a given time, first alone and then through an
 * animation clip. The parameterised cases build a curve from keys, evaluate it once and compare
 * where it sends +x, so a wrong axis, direction or rate shows up as a wrong vector. The last test
 * writes clip and controller files into a temporary resource root, loads a puppet that uses them,
 * and follows the result down the transform hierarchy. The root has to be added and the files
 * written before the scene loads.
 */
#include "support/ExpectNear.h"
#include "support/TestApp.h"

#include "engine/core/Transform.h"
#include "engine/data/Resources.h"
#include "engine/render/Animator.h"
#include "engine/render/RotationCurve.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using testing_support::ExpectNear;
using testing_support::TestApp;

namespace {

Quat About(const Vec3& axis, float degrees) {
    return glm::angleAxis(glm::radians(degrees), axis);
}

const Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
const float H = 0.70710678f; // sin 45°

struct TurnCase {
    const char* name;
    // Keys are pairs of time and rotation; they need not be sorted or of unit length.
    std::vector<RotationKey> keys;
    float time;
    Vec3 turnsXTo; // where the curve's rotation at `time` sends +x
};

class RotationCurveTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(RotationCurveTest, TurnsBetweenKeysAtAnEvenRate) {
    const TurnCase& c = GetParam();
    ExpectNear(RotationCurve(c.keys).Evaluate(c.time) * X, c.turnsXTo);
}

// Expected vectors follow from the angle reached. In AQuarterOfTheWay, 0.5 s of a 2 s turn through
// 120° is 30°, which sends +x to (cos 30°, sin 30°, 0); in ThroughThreeKeys, 1.5 s lies midway
// between 90° and 180°, so +x lands at 135°.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotationCurveTest,
    ::testing::Values(
        TurnCase{"Halfway", {{0, About(Y, 0)}, {1, About(Y, 90)}}, 0.5f, {H, 0, -H}},
        TurnCase{"AQuarterOfTheWay", {{0, About(Z, 0)}, {2, About(Z, 120)}}, 0.5f, {0.8660254f, 0.5f, 0}},
        // -q is the same rotation as q: the turn still goes the 45° way, not the 315° one.
        TurnCase{"ShorterArcForANegatedKey", {{0, About(Y, 0)}, {1, -About(Y, 90)}}, 0.5f, {H, 0, -H}},
        TurnCase{
            "ThroughThreeKeys", {{0, About(Z, 0)}, {1, About(Z, 90)}, {2, About(Z, 180)}}, 1.5f, {-H, H, 0}},
        TurnCase{"KeysGivenOutOfOrder", {{1, About(Y, 90)}, {0, About(Y, 0)}}, 0.5f, {H, 0, -H}},
        TurnCase{"HoldsTheFirstKeyBefore", {{1, About(Y, 90)}, {2, About(Y, 180)}}, -3.f, {0, 0, -1}},
        TurnCase{"HoldsTheLastKeyAfter", {{0, About(Y, 0)}, {1, About(Y, 90)}}, 9.f, {0, 0, -1}},
        TurnCase{"ScaledKeysAreUnitRotations", {{0, Quat(2, 0, 0, 0)}}, 0.f, {1, 0, 0}},
        TurnCase{"NoKeysIsNoTurn", {}, 1.f, {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

void WriteCurveFile(const std::filesystem::path& root, const std::string& path, const std::string& text) {
    std::filesystem::path file = root / path;
    // An ofstream does not create missing folders, so they are made first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

} // namespace

// A jointed character: an arm turned by quaternion keys carries its hand; Euler tracks still drive others.
TEST(RotationTrack, AnimatorTurnsTheLimbsOfAJointedCharacter) {
    TestApp app(AppOptions{.dt = 0.25});
    auto root = app.DataDir() / "resources";
    Resources::AddRoot(root, true);
    // Each rotation key is the time followed by x, y, z, w, so the arm goes from no turn to 90°
    // about z.
    WriteCurveFile(root, "Animations/Puppet/Wave.json", R"({"length": 1, "tracks": [
        {"path": "Body/Arm", "property": "rotation", "rotationCurve": [[0, 0, 0, 0, 1], [1, 0, 0, 0.70710678, 0.70710678]]},
        {"path": "Body", "property": "rotation.y", "curve": [[0, 0], [1, 90]]}]})");
    WriteCurveFile(root, "Animations/Puppet/Broken.json", R"({"tracks": [
        {"path": "Body", "property": "rotation", "rotationCurve": [[0, 0, 0, 0, 0]]}]})");
    WriteCurveFile(root, "Animations/Puppet/Controller.json", R"({"type": "AnimatorController",
        "defaultState": "WAVE", "states": [{"name": "WAVE", "clip": "Animations/Puppet/Wave"}]})");
    app.LoadScene("S", R"({"objects": [{"name": "Puppet",
        "components": [{"type": "Animator", "controller": "Animations/Puppet/Controller"}],
        "children": [{"name": "Body", "children": [{"name": "Arm", "transform": {"position": [1, 0, 0]},
                      "children": [{"name": "Hand", "transform": {"position": [0, -1, 0]}}]}]}]}]})");
    Transform* body = app.Find("Puppet/Body")->GetTransform();
    Transform* arm = app.Find("Puppet/Body/Arm")->GetTransform();
    Transform* hand = app.Find("Puppet/Body/Arm/Hand")->GetTransform();

    app.StepSeconds(2); // past the end: the last pose holds
    // The absolute value accepts q and -q alike, as both are the same rotation.
    EXPECT_NEAR(std::fabs(glm::dot(arm->LocalRotation(), About(Z, 90))), 1.f, 1e-5f);
    ExpectNear(body->LocalEulerAngles(), {0, 90, 0}, 1e-2f);
    // Body turned 90° about y, the arm 90° about z: the hand hangs out along the body's -z.
    ExpectNear(hand->Position(), body->TransformPoint({2, 0, 0}));
    // Unturned, the hand would hang at (1, -1, 0). The arm's turn swings it to (2, 0, 0) in the
    // body's space, and the body's turn sends +x to -z.
    ExpectNear(hand->Position(), {0, 0, -2});

    auto broken = Resources::Load<AnimationClip>("Animations/Puppet/Broken");
    ASSERT_TRUE(broken && broken->tracks.size() == 1);
    // A bad key empties the curve, yet its track stays in the clip.
    EXPECT_TRUE(broken->tracks[0].rotationCurve.Empty());
    EXPECT_TRUE(app.Log().ContainsSubstring("has a rotation key of no length"));
}
