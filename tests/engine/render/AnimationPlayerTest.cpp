/*
 * Plays JSON animation clips on a small scene and checks the poses that reach transforms, sprites,
 * active flags and a custom animatable component. The fixture writes two clips into the app's data
 * directory, and Load then builds the scene that refers to them. Tests advance time in fixed
 * steps, so each expected pose follows from the step count and the curve keys. A last test checks
 * the time wrapping alone, without a scene.
 */
#include "support/TestApp.h"

#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Resources.h"
#include "engine/render/AnimatableProperties.h"
#include "engine/render/AnimationPlayer.h"
#include "engine/render/SpriteView.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using testing_support::TestApp;

namespace {

// Stands in for an interface fade group: one animatable "alpha".
class RenderTestFade : public Component, public AnimatableProperties {
public:
    float alpha = 1;
    // Both accessors refuse other names, so the Pulse track on "fill" finds no taker on Panel and
    // can be reported as missing.
    bool SetAnimatedFloat(std::string_view p, float v) override {
        if (p != "alpha")
            return false;
        alpha = v;
        return true;
    }
    std::optional<float> GetAnimatedFloat(std::string_view p) const override {
        return p == "alpha" ? std::optional<float>(alpha) : std::nullopt;
    }
};
TEST_COMPONENT(RenderTestFade)

void WriteResource(const std::filesystem::path& root, const std::string& path, const std::string& text) {
    std::filesystem::path file = root / path;
    // Opening an output stream does not create missing folders, so the Animations folder has to
    // exist first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

class AnimationFixture : public ::testing::Test {
protected:
    // One step is 0.1 s, so Step(5) means half a second of clip time.
    AnimationFixture() : app(AppOptions{.dt = 0.1}) {
        root = app.DataDir() / "resources";
        Resources::AddRoot(root, true);
        // One second: the icon slides 0 -> 2 and turns 0 -> 90 degrees, the panel fades 1 -> 0.
        WriteResource(root, "Animations/Slide.json", R"({"type": "AnimationClip", "tracks": [
            {"path": "Panel/Icon", "property": "position.x", "curve": [[0, 0, 2, 2], [1, 2, 2, 2]]},
            {"path": "Panel/Icon", "property": "rotation.z", "curve": [[0, 0, 90, 90], [1, 90, 90, 90]]},
            {"path": "Panel", "property": "alpha", "curve": [[0, 1, -1, -1], [1, 0, -1, -1]]},
            {"path": "Panel/Icon", "component": "SpriteView", "property": "alpha", "curve": [[0, 0.5], [1, 0.5]]}]})");
        WriteResource(root, "Animations/Pulse.json", R"({"wrapMode": "Loop", "length": 1, "tracks": [
            {"path": "Panel/Icon", "property": "scale.y", "curve": [[0, 1], [0.5, 2], [1, 1]]},
            {"path": "Panel/Badge", "property": "active", "curve": [[0, 0], [0.5, 1]]},
            {"path": "Panel/Gone", "property": "position.x", "curve": [[0, 0], [1, 1]]},
            {"path": "Panel", "property": "fill", "curve": [[0, 0], [1, 1]]}]})");
    }

    // Builds the scene with the flag spliced into its JSON, then looks up the objects the tests
    // watch. Track paths such as "Panel/Icon" start below Root, which holds the player. Icon
    // begins at y = 3 so that a track writing only x can be shown to leave y alone.
    void Load(bool playAutomatically = true) {
        app.LoadScene("S", std::string(R"({"objects": [{"name": "Root", "components": [
            {"type": "AnimationPlayer", "clip": "Animations/Slide", "clips": ["Animations/Pulse"],
             "playAutomatically": )") +
                               (playAutomatically ? "true" : "false") + R"(}],
          "children": [{"name": "Panel", "components": [{"type": "RenderTestFade"}], "children": [
            {"name": "Icon", "transform": {"position": [0, 3, 0]}, "components": [{"type": "SpriteView"}]},
            {"name": "Badge", "active": false}]}]}]})");
        player = app.Find("Root")->GetComponent<AnimationPlayer>();
        icon = app.Find("Root")->FindChild("Panel/Icon");
        fade = app.Find("Root")->FindChild("Panel")->GetComponent<RenderTestFade>();
    }

    float IconX() const { return icon->GetTransform()->LocalPosition().x; }

    TestApp app;
    std::filesystem::path root;
    // These pointers stay null until Load runs and refer to objects inside the loaded scene, so
    // each test calls Load first.
    AnimationPlayer* player = nullptr;
    SceneObject* icon = nullptr;
    RenderTestFade* fade = nullptr;
};

} // namespace

TEST_F(AnimationFixture, ClipMovesAChildAndFadesThroughTheBinding) {
    Load();
    ASSERT_TRUE(player->IsPlaying("Slide"));
    EXPECT_FLOAT_EQ(fade->alpha, 1); // the first pose shows at once
    app.Step(5);
    EXPECT_NEAR(player->Time(), 0.5f, 1e-4f);
    EXPECT_NEAR(player->NormalizedTime(), 0.5f, 1e-4f);
    // The key tangents equal the slope between the keys, which makes the curves straight lines.
    // Half a second at 2 units per second gives x = 1, and in the same way the turn reaches 45
    // degrees and the fade 0.5.
    EXPECT_NEAR(IconX(), 1, 1e-3f);
    EXPECT_NEAR(icon->GetTransform()->LocalPosition().y, 3, 1e-6f); // untouched axes stay
    EXPECT_NEAR(icon->GetTransform()->LocalEulerAngles().z, 45, 1e-2f);
    EXPECT_NEAR(fade->alpha, 0.5f, 1e-3f);
    // This track names its component, so its alpha lands in the sprite's colour while Panel's
    // alpha track drives the fade.
    EXPECT_FLOAT_EQ(icon->GetComponent<SpriteView>()->color.a, 0.5f);

    // Five more steps reach the one-second end; the limit of seven leaves room for rounding in the
    // summed step times.
    EXPECT_TRUE(app.StepUntil([&] { return !player->IsPlaying(); }, 7));
    EXPECT_FLOAT_EQ(IconX(), 2); // Once ends on the last pose exactly
    EXPECT_FLOAT_EQ(fade->alpha, 0);
    // Finishing resets the clock to 0 but leaves the objects in their last pose.
    EXPECT_FLOAT_EQ(player->Time(), 0);
}

TEST_F(AnimationFixture, RewindAndPlayRestartTheClip) {
    Load(false);
    EXPECT_FALSE(player->IsPlaying());
    ASSERT_TRUE(player->Play());
    app.Step(4);
    EXPECT_NEAR(IconX(), 0.8f, 1e-3f);

    // Asking again for the playing clip keeps it going.
    player->Play();
    EXPECT_NEAR(player->Time(), 0.4f, 1e-4f);

    // The tap panel's way: rewind, then play.
    player->Rewind();
    player->Play();
    // No step has run since the rewind, so the first pose must already be applied when Play
    // returns.
    EXPECT_FLOAT_EQ(player->Time(), 0);
    EXPECT_FLOAT_EQ(IconX(), 0);
    app.Step(2);
    EXPECT_NEAR(IconX(), 0.4f, 1e-3f);

    // Stop keeps the pose; a later Play starts from the beginning.
    player->Stop();
    app.Step(3);
    // Three steps after Stop, x is still the 0.4 reached after 0.2 s of play.
    EXPECT_NEAR(IconX(), 0.4f, 1e-3f);
    player->Play();
    EXPECT_FLOAT_EQ(IconX(), 0);
}

TEST_F(AnimationFixture, LoopingClipRepeatsTogglesObjectsAndSkipsMissingTargets) {
    Load(false);
    // The warnings checked next are logged during Play itself, before any step, and the two bad
    // tracks do not keep the clip from starting.
    ASSERT_TRUE(player->Play("Pulse"));
    // The clip's missing object and missing property are each reported once, naming the player.
    EXPECT_TRUE(
        app.Log().Contains("AnimationPlayer on \"Root\": the clip \"Pulse\" animates \"position.x\" of "
                           "\"Panel/Gone\", which does not exist; that track is skipped."));
    EXPECT_TRUE(app.Log().Contains("AnimationPlayer on \"Root\": the clip \"Pulse\" animates \"fill\" of "
                                   "\"Panel\", which has no such property; that track is skipped."));
    SceneObject* badge = app.Find("Root")->FindChild("Panel/Badge");
    EXPECT_FALSE(badge->ActiveSelf());
    app.Step(5);
    // Half a second falls exactly on the middle key, where the scale peaks at 2 and the badge
    // switches on.
    EXPECT_NEAR(icon->GetTransform()->LocalScale().y, 2, 1e-3f);
    EXPECT_TRUE(badge->ActiveSelf());
    app.Step(7); // 1.2 s: into the second round
    EXPECT_TRUE(player->IsPlaying());
    // Normalized time keeps counting across rounds instead of wrapping: 1.2 means one full round
    // plus a fifth of the next.
    EXPECT_NEAR(player->NormalizedTime(), 1.2f, 1e-3f);
    // The pose does wrap: 1.2 s maps to 0.2 s, before the key at 0.5 that turns the badge on.
    EXPECT_FALSE(badge->ActiveSelf());

    player->Stop();
    player->Play("Pulse");
    // Counts matching log lines after a second Play. Two bad tracks give two lines in total, so
    // restarting the clip must not report them again.
    int warnings = 0;
    for (auto& line : app.Log().Lines())
        warnings += line.find("that track is skipped") != std::string::npos;
    EXPECT_EQ(warnings, 2);

    EXPECT_FALSE(player->Play("Nope"));
    EXPECT_TRUE(app.Log().Contains("AnimationPlayer on \"Root\" has no clip named \"Nope\"."));
    // A Play that finds no clip returns false and leaves the current one running.
    EXPECT_TRUE(player->IsPlaying("Pulse"));
}

TEST(AnimationClip, WrapModesMapRunningTimeIntoTheClip) {
    // Each case wraps a running time into a clip of length 1. Loop takes -0.25 to 0.75, counting
    // back from the end. PingPong runs backwards in its second round, so 1.25 gives 2 - 1.25 =
    // 0.75, and 2.25 is a quarter into a new forward round.
    struct Case {
        AnimationWrapMode mode;
        float time, expected;
    } cases[] = {
        {AnimationWrapMode::Once, 1.5f, 1},          {AnimationWrapMode::Once, -1, 0},
        {AnimationWrapMode::ClampForever, 7, 1},     {AnimationWrapMode::Loop, 2.25f, 0.25f},
        {AnimationWrapMode::Loop, -0.25f, 0.75f},    {AnimationWrapMode::PingPong, 1.25f, 0.75f},
        {AnimationWrapMode::PingPong, 2.25f, 0.25f},
    };
    for (auto& c : cases)
        EXPECT_NEAR(AnimationClip::WrapTime(c.time, 1, c.mode), c.expected, 1e-5f)
            << static_cast<int>(c.mode) << " at " << c.time;
    // A zero-length clip has to give time 0; a plain remainder by zero would give NaN.
    EXPECT_FLOAT_EQ(AnimationClip::WrapTime(3, 0, AnimationWrapMode::Loop), 0);

    auto clip = AnimationClip::Create("Built");
    clip->AddTrack("", "position.x", Curve::Linear(0, 0, 0.75f, 1));
    EXPECT_FLOAT_EQ(clip->Length(), 0.75f); // the last key when no length is given
}
