/*
 * Drives the validation panel from button click to displayed text, with a local HTTP server
 * standing in for the location services. The fixture redirects the service settings first; a test
 * then registers its answers, loads a scene, clicks and steps the app until the validator stops
 * verifying. Only then are labels, panels and logs compared. Two further tests build small scenes
 * of their own, to cover a panel without controls and a panel destroyed before the objects it was
 * wired to.
 */
#include "location/SimpleValidationUI.h"

#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "location/TimeText.h"
#include "support/FakeHttpServer.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using location::Corvel2019IPValidator;
using location::SimpleValidationUI;
using test::FakeHttpServer;
using testing_support::TestApp;

using test::PathA;

// The city is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
std::string ServiceAnswer(const std::string& city) {
    return R"({"status":"success","country":"中国","regionName":"某省","city":")" + city +
           R"(","query":"1.2.3.4"})";
}

// The shipped panel scene, its validator's services pointed at the fake server (only those a test
// answers for succeed).
class SimpleValidationUITest : public ::testing::Test {
protected:
    // Runs before any scene is loaded, so the validator finds the redirected addresses from its
    // start. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(server.IsRunning());
        auto& settings = engine::Settings::Current();
        for (const char* s : {"A", "B", "F"})
            settings.Set(std::string("location.service") + s, server.BaseUrl() + "/" + s);
        settings.Set("location.ipEcho", server.BaseUrl() + "/echo");
    }
    // The current settings outlive the fixture, so they are reset to keep this server's addresses
    // out of later tests.
    void TearDown() override { engine::Settings::ResetCurrent(); }

    // Returns void because the ASSERT macros require it, and leaves its result in panel. Anything
    // that must exist when the scene starts, such as stored preferences, has to be set up before
    // this call.
    void LoadPanelScene() {
        ASSERT_TRUE(app.LoadShippedScene("LocationCheck"));
        app.Step(); // OnStart wires the panel
        ASSERT_TRUE(app.Find("LocationCheck")) << ::testing::PrintToString(app.Log().Lines());
        // Looked at before any button is pressed, so messages from a later verification do not
        // count.
        for (const auto& entry : app.Log().Entries())
            EXPECT_NE(entry.level, engine::LogLevel::Error) << entry.line; // the scene file is clean
        panel = app.Find("LocationCheck")->GetComponent<SimpleValidationUI>();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(panel->Validator());
    }

    // The path must name an active object with a TextLabel, as the lookup result is dereferenced
    // directly.
    std::string Text(const char* path) { return app.Find(path)->GetComponent<engine::TextLabel>()->Text(); }
    // Inactive objects too, which World::Find skips.
    engine::SceneObject* Object(const std::string& path) {
        for (auto* o : engine::World::Get().AllObjects(true))
            if (o->Path() == path)
                return o;
        return nullptr;
    }
    // Reads the object's own flag, not its parents'. A missing object also gives false, so
    // EXPECT_FALSE alone does not prove that the object exists.
    bool Active(const std::string& path) { return Object(path) && Object(path)->ActiveSelf(); }
    engine::Button* ButtonAt(const char* path) { return app.Find(path)->GetComponent<engine::Button>(); }

    // Call it only after a click has started a verification: an idle validator meets the condition
    // at once. It steps in real time because the answers arrive over HTTP, and 30 bounds the wait.
    bool WaitForVerification() {
        Corvel2019IPValidator* v = panel->Validator();
        return app.StepRealtimeUntil([v] { return !v->IsVerifying(); }, 30);
    }

    // Declared before app and therefore destroyed after it, so the server is still there while the
    // app shuts down.
    FakeHttpServer server;
    TestApp app{engine::AppOptions{.dt = 0.25}};
    // Points at a component of the loaded scene and does not own it; it stays null in tests that
    // skip LoadPanelScene.
    SimpleValidationUI* panel = nullptr;
};

TEST_F(SimpleValidationUITest, BlockedCityFillsTheTextsAndShowsTheBlockedPanel) {
    // The only service that answers, yet the result below shows 3 votes and a consensus, so votes
    // are not a count of answering services.
    server.Answer(PathA, 200, ServiceAnswer("北京"));
    LoadPanelScene();
    EXPECT_TRUE(Active("Canvas/LoadingPanel")) << "shown when the panel starts";
    EXPECT_TRUE(server.Requests().empty()) << "nothing is verified before a button is pressed";

    ASSERT_TRUE(ButtonAt("Canvas/ValidateButton")->Click());
    // Read without a step in between, so the click itself must set the status and hide the blocked
    // panel.
    EXPECT_EQ(Text("Canvas/Status"), "验证中...");
    EXPECT_FALSE(Active("Canvas/BlockedPanel"));
    ASSERT_TRUE(WaitForVerification());

    EXPECT_EQ(Text("Canvas/City"), "北京");
    EXPECT_EQ(Text("Canvas/Result"), "城市: 北京\n置信度: 47%\n投票数: 3\n共识: 是\n访问: 拒绝");
    EXPECT_EQ(Text("Canvas/Status"), "访问受限");
    EXPECT_TRUE(Active("Canvas/BlockedPanel"));
    EXPECT_FALSE(Active("Canvas/LoadingPanel"));
    EXPECT_FLOAT_EQ(app.Find("Canvas/Progress")->GetComponent<engine::Slider>()->Value(), 1.f);
}

TEST_F(SimpleValidationUITest, AllowedCityAndSingleAnswerTexts) {
    // Only the echo address answers, and in a shorter format. The result carries a single vote and
    // no consensus, yet access is allowed.
    server.Answer("/echo", 200, R"({"ip":"8.8.8.8","country":"China","city":"拉萨"})");
    LoadPanelScene();
    ASSERT_TRUE(ButtonAt("Canvas/ValidateButton")->Click());
    ASSERT_TRUE(WaitForVerification());

    EXPECT_EQ(Text("Canvas/Result"), "城市: 拉萨\n置信度: 56%\n投票数: 1\n共识: 否\n访问: 允许");
    EXPECT_EQ(Text("Canvas/Status"), "验证通过");
    EXPECT_FALSE(Active("Canvas/BlockedPanel"));
}

TEST_F(SimpleValidationUITest, FailureShowsTheStatusAndLogs) {
    // No answer is registered, so every service fails.
    LoadPanelScene();
    ASSERT_TRUE(ButtonAt("Canvas/ValidateButton")->Click());
    ASSERT_TRUE(WaitForVerification());

    EXPECT_EQ(Text("Canvas/Status"), "验证失败");
    EXPECT_FALSE(Active("Canvas/LoadingPanel"));
    // Once from the validator, once from the panel.
    EXPECT_EQ(app.Log().Count("验证失败: 所有API验证都失败了"), 2);
}

TEST_F(SimpleValidationUITest, ClearCacheButtonAsksTheServicesAgain) {
    // The cached city differs from the served one, so the City label reveals which of them was
    // used. The time stored with it is the current one, so the entry is not stale by age.
    location::MultiAPIVerification cached;
    cached.success = true;
    cached.city = "拉萨";
    engine::Prefs::SetString("IPValidation_CacheData", location::ToJsonText(cached));
    engine::Prefs::SetString("IPValidation_CacheTime", location::RoundTripTimestamp());
    server.Answer(PathA, 200, ServiceAnswer("西宁"));
    LoadPanelScene();

    ASSERT_TRUE(ButtonAt("Canvas/ClearCacheButton")->Click());
    EXPECT_TRUE(app.Log().Contains("缓存已清除"));
    // No click on the validate button comes before this: clearing the cache starts the new
    // verification itself.
    ASSERT_TRUE(WaitForVerification());
    EXPECT_EQ(Text("Canvas/City"), "西宁");
    EXPECT_EQ(server.RequestCount(PathA), 1);
}

// Without any control, and without a validator on its object, the panel adds one and still works.
TEST_F(SimpleValidationUITest, BarePanelAddsItsValidatorAndSkipsMissingControls) {
    server.Answer(PathA, 200, ServiceAnswer("北京"));
    app.LoadScene("Bare", R"({"objects": [{"name": "P", "components": [{"type": "SimpleValidationUI"}]}]})");
    app.Step();
    auto* bare = app.Find("P")->GetComponent<SimpleValidationUI>();
    ASSERT_TRUE(bare->Validator());
    EXPECT_EQ(app.Find("P")->GetComponent<Corvel2019IPValidator>(), bare->Validator());

    // Called directly, as this scene has no button to click.
    bare->OnValidateClicked();
    Corvel2019IPValidator* v = bare->Validator();
    // WaitForVerification is no use here, because it reads the fixture's panel, which is null in
    // this test.
    ASSERT_TRUE(app.StepRealtimeUntil([v] { return !v->IsVerifying(); }, 30));
    ASSERT_TRUE(v->GetLastResult());
    EXPECT_EQ(v->GetLastResult()->city, "北京");
}

// A panel destroyed before its buttons or its validator must not be reached by them any more.
TEST_F(SimpleValidationUITest, DestroyedPanelIsNoLongerReached) {
    app.LoadScene("Split", R"({"objects": [
        {"name": "Gate", "components": [{"type": "Corvel2019IPValidator"}]},
        {"name": "Button", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "Status", "rect": {}, "components": [{"type": "TextLabel", "text": "idle"}]},
        {"name": "Panel", "components": [{"type": "Corvel2019IPValidator"},
            {"type": "SimpleValidationUI", "validateButton": "Button", "statusText": "Status"}]}]})");
    app.Step();
    auto* v = app.Find("Panel")->GetComponent<Corvel2019IPValidator>();
    // Removes the panel component alone. Its object and the validator on it live on, so v can
    // still be inspected.
    engine::Destroy(app.Find("Panel")->GetComponent<SimpleValidationUI>());
    app.Step();

    EXPECT_TRUE(v->OnConsensusReached.Empty());
    EXPECT_TRUE(v->OnProgressUpdate.Empty());
    // With the handler gone, the click must neither change the label from its initial "idle" nor
    // start a verification.
    app.Find("Button")->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(app.Find("Status")->GetComponent<engine::TextLabel>()->Text(), "idle");
    EXPECT_FALSE(v->IsVerifying());
}

} // namespace
