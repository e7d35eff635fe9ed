// The host-button row by channel, the menus' two-language texts, the privacy panel and the
// connectivity panel.
#include "shell/ShellFixtures.h"

#include "engine/core/Settings.h"
#include "engine/data/Prefs.h"
#include "engine/data/Resources.h"
#include "engine/platform/Platform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextLabel.h"
#include "shell/ButtonMgr.h"
#include "shell/Constant.h"
#include "shell/Demo.h"
#include "shell/LocalizationManager.h"
#include "shell/OtherPP.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace engine;
using shell::LocalizationManager;
using shell_tests::BridgeObject;
using shell_tests::SceneOf;
using testing_support::TestApp;

namespace {

// Names of the child objects in the HostButtons template. Shown and Row build paths from them, so
// a renamed child must be renamed here too.
const char* Kinds[] = {"Reward", "Order", "MoreGames", "Privacy", "Service", "Exit", "Age", "Language"};

// The bridge, the shipped button row and a label and a picture in the menu language.
std::string RowScene(bool isTest) {
    // The raw text opens with a comma because it continues the object list after the bridge. Label
    // starts as "authored", so a translated text proves that the component replaced it.
    return SceneOf(BridgeObject(isTest) + R"(,
      {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
        {"template": "Prefabs/UI/HostButtons", "name": "HostButtons"},
        {"name": "Label", "rect": {}, "components": [{"type": "TextLabel", "text": "authored"},
                                                     {"type": "LocalizationText", "key": "menu.puzzle"}]},
        {"name": "Flag", "rect": {}, "components": [{"type": "Image"},
          {"type": "LocalizationImage", "zh": "My/Textrues/8", "en": "My/Textrues/18"}]}]})");
}

// The app is held by pointer so that one test can start it several times, each time on another
// channel.
struct HostRow : ::testing::Test {
    std::unique_ptr<TestApp> app;

    // `channel` empty: test mode (no host); else the desktop host simulator on that channel.
    void Load(const std::string& channel, int age = 12) {
        // The old app is destroyed first; assigning alone would build the new one while the old
        // one still lived.
        app.reset();
        app = std::make_unique<TestApp>(AppOptions{.hostSim = !channel.empty()});
        // The settings have to be in place before the scene loads, because the row asks for
        // channel and age as it starts.
        Settings::Current().Set("host.channel", channel);
        Settings::Current().Set("host.age", age);
        // Answers to videos and orders arrive this many seconds later; tests that wait for them
        // must step past it.
        Settings::Current().Set("host.answerDelay", 0.5);
        // The scene always asks for test mode. With the simulator on, the bridge uses the host all
        // the same, so one scene serves both situations.
        app->LoadScene("Menu", RowScene(true));
        app->Step();
    }
    // Find does not return hidden objects, so a missing result means the button is not shown.
    std::set<std::string> Shown() {
        std::set<std::string> shown;
        for (const char* kind : Kinds)
            if (app->Find(std::string("Canvas/HostButtons/") + kind))
                shown.insert(kind);
        return shown;
    }
    // Null for a hidden button, so Click may be used only for kinds that the current channel
    // shows.
    SceneObject* Row(const char* kind) { return app->Find(std::string("Canvas/HostButtons/") + kind); }
    bool Click(const char* kind) { return Row(kind)->GetComponent<Button>()->Click(); }
    std::string Label() { return app->Find("Canvas/Label")->GetComponent<TextLabel>()->Text(); }
    // Tests compare pictures by pointer, which relies on Load returning the same sprite for the
    // same path.
    std::shared_ptr<Sprite> Picture(const char* path) { return Resources::Load<Sprite>(path); }
    // Settings are shared by the whole process. Without the reset, the channel and age chosen here
    // would reach later tests.
    void TearDown() override {
        app.reset();
        Settings::ResetCurrent();
    }
};

} // namespace

TEST_F(HostRow, EachChannelShowsItsButtons) {
    const struct {
        const char* channel;
        std::set<std::string> shown;
    } cases[] = {
        {"hwedu", {"Reward", "Order", "Privacy", "Service", "Exit", "Age"}},
        {"hw", {"Reward", "Order", "Privacy", "Exit", "Age", "Language"}},
        {"oppo", {"Reward", "Order", "MoreGames", "Privacy", "Service", "Exit", "Age"}},
        {"vivo", {"Reward", "Order", "Privacy", "Service", "Exit", "Age"}},
        {"overseas", {"Reward", "Order", "Exit"}},
        {"", {"Exit", "Age"}}, // test mode: the channel is "none" and neither video nor order is offered
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        Load(c.channel);
        // Comparing whole sets catches a button that should be hidden as well as one that is
        // missing.
        EXPECT_EQ(Shown(), c.shown);
    }
    // Every channel rule asks the host again: more games once, privacy twice, service three times, the
    // age badge and the language button once each, and the menu language once (nothing stored yet).
    Load("hwedu");
    // The sum is 1 + 2 + 3 + 1 + 1 + 1 = 9. A rule that asks for the channel once more, or once
    // less, changes this number.
    EXPECT_EQ(app->Log().Count("[HostSim] getChannel() -> hwedu"), 9);
}

// A rating of 16 has its own picture. For 3 the badge keeps the picture from the template. In test
// mode the age setting of 0 is ignored.
TEST_F(HostRow, TheAgeBadgeShowsTheRatingsPictureOrKeepsItsOwn) {
    const struct {
        const char* channel;
        int age;
        const char* picture;
    } cases[] = {{"hwedu", 16, "My/Textrues/16"},
                 {"hwedu", 3, "Images/UI/Host_AgeUnknown"},
                 {"", 0, "My/Textrues/18"}}; // test mode answers 18
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + std::to_string(c.age));
        Load(c.channel, c.age);
        // Without this check, two pictures that both failed to load would compare as equal.
        ASSERT_NE(Picture(c.picture), nullptr);
        EXPECT_EQ(Row("Age")->GetComponent<Image>()->GetSprite(), Picture(c.picture));
    }
}

TEST_F(HostRow, ClicksReachTheHostAndTheCallbacksLog) {
    Load("oppo");
    std::string opened;
    // The opener is global and refers to a local variable, so it has to be cleared before the test
    // ends.
    Application::UrlOpener() = [&](const std::string& url) { opened = url; };
    EXPECT_TRUE(Click("MoreGames"));
    EXPECT_TRUE(app->Log().Contains("[HostSim] moreGame()"));
    EXPECT_TRUE(Click("Service"));
    EXPECT_TRUE(
        app->Log().Contains("[HostSim] openDialog(客服邮箱, " + shell::Constant::ServiceEmail() + ")"));
    EXPECT_TRUE(Click("Privacy"));
    // Only the start of the line is compared, so the policy text can change freely.
    EXPECT_TRUE(app->Log().ContainsSubstring("[HostSim] openDialog(隐私政策, <"));

    EXPECT_TRUE(Click("Reward"));
    EXPECT_TRUE(Click("Order"));
    EXPECT_TRUE(app->Log().Contains("[HostSim] pay(0)"));
    EXPECT_FALSE(app->Log().Contains("激励回调成功")); // the host answers later
    // One second is enough, because Load sets the answer delay to half a second.
    app->StepSeconds(1.0);
    EXPECT_EQ(app->Log().Count("激励回调成功"), 1);
    EXPECT_EQ(app->Log().Count("计费回调成功"), 1);

    EXPECT_TRUE(Click("Exit"));
    EXPECT_TRUE(app->Log().Contains("[HostSim] exit()"));
    Application::UrlOpener() = nullptr;
    // The exit click may leave a quit request behind, which must not carry over into the app
    // started next.
    Application::ClearQuit();

    // Test mode: a video and an order grant at once.
    Load("");
    // Found through its parent, since looking up the full path would skip a hidden object.
    auto* reward = app->Find("Canvas/HostButtons")->FindChild("Reward")->GetComponent<shell::ButtonMgr>();
    ASSERT_FALSE(reward->Owner()->ActiveSelf()); // hidden, still reachable from code
    reward->clickReward();
    // Called on the Reward button's own component: every ButtonMgr offers both handlers, whichever
    // button it sits on.
    reward->clickBuy();
    EXPECT_TRUE(app->Log().Contains("激励回调成功"));
    EXPECT_TRUE(app->Log().Contains("计费回调成功"));
}

TEST_F(HostRow, TheLanguageButtonSwitchesTheMenusAndTwoPressesComeBack) {
    Load("hw");
    EXPECT_EQ(Prefs::GetString("lang"), "zh"); // nothing was stored: Chinese off the overseas channel
    EXPECT_EQ(Label(), "拼图闯关");
    auto* flag = app->Find("Canvas/Flag")->GetComponent<Image>();
    EXPECT_EQ(flag->GetSprite(), Picture("My/Textrues/8"));

    ASSERT_TRUE(Click("Language"));
    // The choice is stored and the manager switched during the click; label and picture are
    // checked one frame later.
    EXPECT_EQ(Prefs::GetString("lang"), "en");
    EXPECT_EQ(LocalizationManager::GetInstance().language, "en");
    app->Step();
    EXPECT_EQ(Label(), "Tile Puzzle");
    EXPECT_EQ(flag->GetSprite(), Picture("My/Textrues/18"));

    // The button toggles between the two languages, so a second press has to restore the first
    // one.
    ASSERT_TRUE(Click("Language"));
    app->Step();
    EXPECT_EQ(Prefs::GetString("lang"), "zh");
    EXPECT_EQ(Label(), "拼图闯关");

    // Overseas starts in English; a stored choice wins over the channel.
    Load("overseas");
    EXPECT_EQ(Prefs::GetString("lang"), "en");
    EXPECT_EQ(Label(), "Tile Puzzle");
    app.reset();
    // Load is not used here, because it would start the scene before a language could be stored.
    // Without the simulator the channel is "none", which would give Chinese, so English can come
    // only from the stored value.
    app = std::make_unique<TestApp>();
    Prefs::SetString("lang", "en");
    app->LoadScene("Menu", RowScene(true));
    // No frame is stepped first: the label must already be translated when the scene has loaded.
    EXPECT_EQ(Label(), "Tile Puzzle");
}

TEST(MenuTexts, TheTableSkipsBadLinesAndRepeatedKeysNamingThem) {
    TestApp app;
    LocalizationManager& m = LocalizationManager::GetInstance();
    // The manager is a singleton that outlives this test's objects, so entries it may already hold
    // are removed before the table is read.
    m.dic1.clear();
    m.dic2.clear();
    m.ReadTable("a=甲=A\r\nno separator\nb=乙\n\na=重复=Again\nc=丙=\nd=丁=D=extra\n");
    EXPECT_TRUE(app.Log().Contains("My/lang line 2 has no \"=\" and is skipped: no separator"));
    EXPECT_TRUE(app.Log().Contains("My/lang line 5 repeats the key \"a\" and is skipped."));
    EXPECT_EQ(app.Log().Count("My/lang line 4 has no \"=\" and is skipped: "), 0); // empty lines are quiet
    // The optional tells a missing text from an empty one: "b" has no English entry, while "c" has
    // one that is "".
    const struct {
        const char* key;
        std::optional<std::string> zh, en;
    } cases[] = {{"a", "甲", "A"},
                 {"b", "乙", std::nullopt},
                 {"c", "丙", ""},
                 {"d", "丁", "D"},
                 {"missing", std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        // setLang decides which language GetValue reads and also stores it, so after the loop the
        // preference holds "en".
        m.setLang("zh");
        EXPECT_EQ(m.GetValue(c.key), c.zh) << c.key;
        m.setLang("en");
        EXPECT_EQ(m.GetValue(c.key), c.en) << c.key;
    }
    EXPECT_EQ(Prefs::GetString("lang"), "en");
}

// The shipped privacy panel: the long text lands in the scrolling window, the buttons open and close the
// two windows, and the agreement opens the configured page.
TEST(PrivacyPanel, TheShippedPanelFillsItsTextAndWiresItsWindows) {
    TestApp app;
    Settings::Current().Set("shell.agreementUrl", "http://127.0.0.1:9/agreement");
    app.LoadScene("Menu", SceneOf(BridgeObject(true) + R"(,
      {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
        {"template": "Prefabs/UI/PrivacyPanel", "name": "Privacy"},
        {"name": "Link", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"},
          {"type": "OpenYszc", "yszc": "Canvas/Privacy/PrivacyurlPanel"}]}]})"));
    auto* panel = app.Find("Canvas/Privacy")->GetComponent<shell::OtherPP>();
    SceneObject* root = panel->Owner();
    auto* text = root->FindChild(shell::OtherPP::TextPath)->GetComponent<TextLabel>();
    // The panel fills its label while loading, from the same reader the bridge class offers
    // without an instance.
    EXPECT_EQ(text->Text(), shell::Constant::ReadPrivacyText());
    // Guards the comparison above, which two empty texts would also pass.
    EXPECT_FALSE(text->Text().empty());

    // FindChild reaches closed windows too, so their state can be read. ActiveSelf is the object's
    // own flag and says nothing about its parents.
    auto active = [&](const char* path) { return root->FindChild(path)->ActiveSelf(); };
    // The link names its window by path in the yszc field, so it can open a panel elsewhere in the
    // canvas.
    ASSERT_TRUE(app.Find("Canvas/Link")->GetComponent<Button>()->Click());
    EXPECT_TRUE(active("PrivacyurlPanel"));
    ASSERT_TRUE(panel->YSZCBtn->Click());
    EXPECT_TRUE(active("PrivacyurlPanel/YSZC"));
    // Gives the layout time to size the label before its height is read.
    app.Step(2);
    // The whole text is taller than the window, so it scrolls; it starts at its top.
    auto* scroll = root->FindChild("PrivacyurlPanel/YSZC/Scroll View")->GetComponent<ScrollView>();
    EXPECT_GT(text->GetRectTransform()->Size().y, 1240.f);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.f);
    ASSERT_TRUE(panel->CloseYSZ->Click());
    EXPECT_FALSE(active("PrivacyurlPanel/YSZC"));
    ASSERT_TRUE(panel->XieYIBtn->Click());
    EXPECT_TRUE(active("PrivacyurlPanel/XY"));

    std::string opened;
    Application::UrlOpener() = [&](const std::string& url) { opened = url; };
    ASSERT_TRUE(root->FindChild("PrivacyurlPanel/XY/Card/Open")->GetComponent<Button>()->Click());
    // Cleared as soon as the click is done, because the opener refers to the local string.
    Application::UrlOpener() = nullptr;
    EXPECT_EQ(opened, "http://127.0.0.1:9/agreement");
    ASSERT_TRUE(panel->CloseXY->Click());
    EXPECT_FALSE(active("PrivacyurlPanel/XY"));
    // Called from code, this opens the same window as the YSZCBtn button.
    panel->OnPrivacy();
    EXPECT_TRUE(active("PrivacyurlPanel/YSZC"));
    // Declining leaves the panel open; only the OK button below closes it.
    panel->NoButon();
    EXPECT_TRUE(active("PrivacyurlPanel"));
    ASSERT_TRUE(root->FindChild("PrivacyurlPanel/Card/OkButton")->GetComponent<Button>()->Click());
    EXPECT_FALSE(active("PrivacyurlPanel"));
    // A plain TEST has no fixture to do this, and the agreement address would otherwise stay set
    // for later tests.
    Settings::ResetCurrent();
}

TEST(PrivacyPanel, YsWordComesFirstAndWithoutATextOnlyAWarning) {
    TestApp app;
    app.LoadScene("Menu", SceneOf(R"(
      {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
        {"name": "Word", "rect": {}, "components": [{"type": "TextLabel", "text": "old"}]},
        {"name": "Bare", "rect": {}, "components": [{"type": "OtherPP"}]},
        {"name": "Chosen", "rect": {}, "components": [{"type": "OtherPP", "YsWord": "Canvas/Word"}]}]})"));
    // Two panels start but one warns: Bare has neither a chosen label nor a text child, while
    // Chosen finds its label through YsWord.
    EXPECT_EQ(app.Log().Count("NewYSZC privacy Text was not found."), 1);
    EXPECT_EQ(app.Find("Canvas/Word")->GetComponent<TextLabel>()->Text(), shell::Constant::ReadPrivacyText());
}

TEST(ConnectivityPanel, TheHostsMessageShowsOrHidesThePanelAndItSurvivesSceneLoads) {
    TestApp app;
    app.LoadScene("Menu", SceneOf(R"(
      {"name": "Net", "components": [{"type": "Demo", "internetPanel": "Net/Offline"}],
       "children": [{"name": "Offline", "active": false}]},
      {"name": "Second", "components": [{"type": "Demo"}]})"));
    SceneObject* net = app.Find("Net");
    // Both objects carry the component, and the first one keeps the instance.
    ASSERT_EQ(shell::Demo::instance.Get(), net->GetComponent<shell::Demo>());
    // The host sends its messages as text, delivered at the next frame.
    for (auto [arg, online] : {std::pair{"false", false}, {"true", true}, {"0", false}, {"1", true}}) {
        Platform::SendHostMessage("Net", "MyListener", arg);
        app.Step();
        // The panel is inactive in the scene, so the first "false" has to show it. The four
        // messages alternate, so each one must change its state.
        EXPECT_EQ(net->FindChild("Offline")->ActiveSelf(), !online) << arg;
        EXPECT_TRUE(app.Log().Contains(online ? "Internet is Available" : "Internet is not Available"));
    }
    app.LoadScene("Other", SceneOf(R"({"name": "Empty"})"));
    app.Step();
    // Neither scene text asks for this: the component itself must keep its object, and the panel
    // below it, through the load.
    EXPECT_NE(app.Find("Net"), nullptr);
    EXPECT_EQ(shell::Demo::instance.Get(), app.Find("Net")->GetComponent<shell::Demo>());
}
