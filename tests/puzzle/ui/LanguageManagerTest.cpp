/*
 * Follows a language choice from the stored setting through the manager to the text a label shows,
 * by loading small JSON scenes and reading back labels, preferences and log lines. A label takes
 * its two texts from its own fields, from a table key or from code, and shows the other one when
 * the manager switches. The manager survives scene loads, so tests that load several scenes in a
 * row destroy it between cases to start from the stored setting again. The last tests read the
 * shipped files directly and check that the keys they name exist and that Chinese labels can also
 * show English.
 */
#include "support/TestApp.h"

#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/data/Resources.h"
#include "engine/ui/TextLabel.h"
#include "puzzle/ui/LanguageManager.h"
#include "puzzle/ui/LanguageTable.h"
#include "puzzle/ui/LocalizedText.h"
#include "puzzle/ui/TrayPriceText.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

using namespace Tessary;
using testing_support::TestApp;
using Language = LanguageManager::Language;

namespace {

// Shared by the scene tests below. `raised` counts language events from before any scene is
// loaded, so an event raised while loading would be counted too.
struct LanguageScene : ::testing::Test {
    TestApp app;
    int raised = 0;
    engine::EventToken token = 0;

    void SetUp() override {
        token = LanguageManager::OnLanguageChanged.Subscribe([this](Language) { ++raised; });
    }
    // The event belongs to the class, not to a manager object, so it outlives this fixture. The
    // handler captures `this`; left subscribed, a later test's language change would call into a
    // destroyed fixture.
    void TearDown() override { LanguageManager::OnLanguageChanged.Unsubscribe(token); }

    // A manager object and one label "Label" with `fields` for its LocalizedText.
    void Load(const std::string& labelFields, const std::string& text = "原文") {
        // Both strings are pasted into the JSON unescaped. `labelFields` follows the "type" field
        // directly, so it must be empty or start with a comma. The label stands before the manager
        // on purpose: tests rely on labels being created first.
        app.LoadScene("Lang", R"({"objects": [
          {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
            {"name": "Label", "rect": {}, "components": [{"type": "TextLabel", "text": ")" +
                                  text + R"("}, {"type": "LocalizedText")" + labelFields + R"(}]}]},
          {"name": "Languages", "components": [{"type": "LanguageManager"}]}]})");
    }
    LocalizedText* Text() { return app.Find("Canvas/Label")->GetComponent<LocalizedText>(); }
    std::string Shown() { return app.Find("Canvas/Label")->GetComponent<engine::TextLabel>()->Text(); }
};

// A stored name must match exactly, including its case: "english" is treated like the unknown
// "French" and gives Chinese, as does an absent entry.
TEST_F(LanguageScene, StoredLanguageIsLoadedAndUnknownNamesKeepChinese) {
    struct Case {
        const char* stored;
        Language expected;
    } cases[] = {{nullptr, Language::Chinese},
                 {"English", Language::English},
                 {"Chinese", Language::Chinese},
                 {"French", Language::Chinese},
                 {"english", Language::Chinese}};
    for (const Case& c : cases) {
        engine::Prefs::DeleteAll();
        if (c.stored)
            engine::Prefs::SetString("GameLanguage", c.stored);
        // Four of the five cases expect the same Chinese log line, so one left from an earlier
        // case would satisfy the check below.
        app.Log().Clear();
        Load("");
        LanguageManager* manager = LanguageManager::Instance();
        EXPECT_EQ(manager->GetCurrentLanguage(), c.expected) << (c.stored ? c.stored : "(absent)");
        // A manager created on demand is named "LanguageManager", so this name shows that the
        // scene's own manager became the instance.
        EXPECT_EQ(manager->Owner()->Name(), "Languages");
        EXPECT_TRUE(app.Log().Contains(std::string("[LanguageManager] 已加载语言设置: ") +
                                       LanguageManager::LanguageName(c.expected)));
        engine::Destroy(manager->Owner()); // it survives scene loads: the next case starts afresh
        app.Step();
    }
}

TEST_F(LanguageScene, SetLanguageStoresLogsRaisesAndRefreshesOnlyOnAChange) {
    Load(R"(, "chineseText": "开始", "englishText": "Start")");
    LanguageManager* manager = LanguageManager::Instance();
    EXPECT_EQ(Shown(), "开始");

    // Loading has already logged the loaded language; without this the check for an empty log
    // below would fail.
    app.Log().Clear();
    // Chinese is already active, so the call must have no effect at all: nothing stored, no event,
    // no log line. The preference therefore stays absent until the first real change.
    manager->SetLanguage(Language::Chinese);
    EXPECT_FALSE(engine::Prefs::Has("GameLanguage"));
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(app.Log().Lines().empty());

    manager->SwitchToEnglish();
    EXPECT_EQ(engine::Prefs::GetString("GameLanguage"), "English");
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(app.Log().Contains("[LanguageManager] 语言已切换为: English"));
    // The count is the number of refreshed labels: the scene has one LocalizedText, so 1.
    EXPECT_TRUE(app.Log().Contains("[LanguageManager] 已刷新 1 个本地化文本组件"));
    EXPECT_EQ(Shown(), "Start");
    EXPECT_TRUE(manager->IsEnglish());

    manager->SwitchToChinese();
    EXPECT_EQ(engine::Prefs::GetString("GameLanguage"), "Chinese");
    EXPECT_EQ(Shown(), "开始");
}

// The fallback works in one direction. Chinese mode with an empty Chinese text shows the English
// one, but English mode with an empty English text does not show the Chinese one; the label is
// left as it was.
TEST_F(LanguageScene, EmptyTextsFallBackAsTheLabelsRuleSays) {
    Load("");
    LocalizedText* text = Text();
    EXPECT_EQ(text->chineseText, "原文"); // both filled from the label at creation
    EXPECT_EQ(text->englishText, "原文");

    text->SetText("", "Only English"); // Chinese mode, empty Chinese: the English text
    EXPECT_EQ(Shown(), "Only English");

    LanguageManager::Instance()->SetLanguage(Language::English);
    text->SetText("只有中文", ""); // English mode, empty English: the label keeps its last text
    EXPECT_EQ(Shown(), "Only English");

    // With both texts empty there is nothing to fall back to, so even the change to Chinese leaves
    // the label's last text in place.
    text->SetText("", "");
    LanguageManager::Instance()->SetLanguage(Language::Chinese);
    EXPECT_EQ(Shown(), "Only English");

    text->SetText("一样");
    EXPECT_EQ(Shown(), "一样");
}

TEST_F(LanguageScene, ALabelFollowsTheStoredLanguageEvenBeforeTheScenesManagerWasCreated) {
    // The label comes first in the scene, so it asks for the manager before the manager's own
    // creation call: it must still see the stored English.
    engine::Prefs::SetString("GameLanguage", "English");
    Load(R"(, "chineseText": "开始", "englishText": "Start")");
    EXPECT_EQ(Shown(), "Start");
    // The label's early request must adopt the manager waiting in the scene. Had it created
    // another one, two would exist here, or the survivor would not be named "Languages".
    EXPECT_EQ(engine::FindObjectsOfType<LanguageManager>(true).size(), 1u);
    EXPECT_EQ(LanguageManager::Instance()->Owner()->Name(), "Languages");
}

TEST_F(LanguageScene, WithoutATextLabelTheComponentWarnsAndStaysQuiet) {
    app.LoadScene("Lang", R"({"objects": [{"name": "Bare", "components": [{"type": "LocalizedText"}]}]})");
    EXPECT_TRUE(app.Log().Contains("[LocalizedText] 'Bare' has no text label; its texts are not shown."));
    LocalizedText* text = app.Find("Bare")->GetComponent<LocalizedText>();
    text->SetText("中", "En"); // no label: nothing to show, nothing breaks
    // This scene has no manager object, so the call creates one. The change then has to pass over
    // a component that has no label.
    LanguageManager::Instance()->SetLanguage(Language::English);
    EXPECT_EQ(text->Label(), nullptr);
}

TEST_F(LanguageScene, InstanceIsMadeWhenMissingSurvivesLoadsAndLaterManagersDestroyThemselves) {
    app.LoadScene("Empty", R"({"objects": []})");
    LanguageManager* made = LanguageManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner()->Name(), "LanguageManager");
    EXPECT_TRUE(made->Owner()->SurvivesSceneLoads());
    // Moves the surviving manager away from the default, so that "Start" below proves the new
    // scene's label follows this one and not a fresh manager.
    made->SetLanguage(Language::English);

    Load(R"(, "chineseText": "开始", "englishText": "Start")");
    app.Step();
    EXPECT_EQ(LanguageManager::Instance(), made);
    EXPECT_EQ(app.Find("Languages"), nullptr); // the scene's own manager destroyed its object
    EXPECT_EQ(Shown(), "Start");
}

TEST_F(LanguageScene, DestroyedLabelsStopListening) {
    Load(R"(, "chineseText": "开始", "englishText": "Start")");
    engine::Destroy(app.Find("Canvas/Label"));
    app.Step();
    LanguageManager::Instance()->SetLanguage(Language::English); // must not reach the dead label
    // The same scene with its label alive reports 1, so 0 shows that the destroyed component is no
    // longer counted.
    EXPECT_TRUE(app.Log().Contains("[LanguageManager] 已刷新 0 个本地化文本组件"));
}

// A label naming an amount (the tray's row price, the shop's free coins) takes its text from the table
// with the amount its owner really uses, so a changed amount cannot leave a stale number behind, and it
// follows the language like every other label.
TEST_F(LanguageScene, AnAmountLabelNamesItsOwnersAmountInEitherLanguage) {
    // The amounts are set here in the owner's fields, and the expected texts repeat them: 300 in
    // "+1 row 300", 80 in "+80". A label that took its number from anywhere else would fail.
    const char* tray = R"({"type": "TrayManager", "rows": 1, "moreSlotsBuyPrice": 300})";
    const char* shop = R"({"type": "ShopView", "freeCoins": 80})";
    struct Case {
        const char* name;
        const char* owner; // nullptr: the label stands alone
        const char* type;
        const char* key;
        bool localized;
        const char* chinese;
        const char* english;
        const char* warning;
    } cases[] = {
        {"the row price", tray, "TrayPriceText", "tray.moreSlots", true, "+1行 300", "+1 row 300", nullptr},
        {"a missing key", tray, "TrayPriceText", "tray.absent", true, "原文", "原文",
         "No text for the key 'tray.absent'"},
        {"no tray", nullptr, "TrayPriceText", "tray.moreSlots", true, "原文", "原文",
         "[TrayPriceText] 'Price' has no tray"},
        {"the video hint", shop, "ShopCoinsText", "shop.videoHint", true, "看一段视频，免费领取80金币",
         "Watch a short video for 80 free coins", nullptr},
        {"the coins under the coin", shop, "ShopCoinsText", "shop.reward", true, "+80", "+80", nullptr},
        {"no shop", nullptr, "ShopCoinsText", "shop.reward", true, "原文", "原文",
         "[ShopCoinsText] 'Price' has no shop"},
        {"no LocalizedText", shop, "ShopCoinsText", "shop.reward", false, "原文", "原文",
         "[ShopCoinsText] 'Price' has no LocalizedText"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Prefs::DeleteAll();
        app.Log().Clear();
        // The label carries its own Canvas because in the cases without an owner it is a root
        // object. The amount component comes last, after the TextLabel and the optional
        // LocalizedText it works with.
        const std::string label =
            std::string(R"({"name": "Price", "rect": {}, "components": [{"type": "Canvas"},
            {"type": "TextLabel", "text": "原文"}, )") +
            (c.localized ? R"({"type": "LocalizedText"}, )" : "") + R"({"type": ")" + c.type +
            R"(", "textKey": ")" + c.key + R"("}]})";
        // The conditional binds more loosely than +, so the whole concatenation up to "]}" belongs
        // to the first branch. With an owner the label is its child, found as "Owner/Price";
        // without one the label itself is the root "Price".
        const std::string owner = c.owner ? std::string(R"({"name": "Owner", "rect": {}, "components": [)") +
                                                c.owner + R"(], "children": [)" + label + "]}"
                                          : label;
        app.LoadScene("Amount",
                      R"({"objects": [)" + owner +
                          R"(, {"name": "Languages", "components": [{"type": "LanguageManager"}]}]})");
        app.Step();
        engine::SceneObject* price = app.Find(c.owner ? "Owner/Price" : "Price");
        ASSERT_NE(price, nullptr);
        auto* text = price->GetComponent<engine::TextLabel>();
        EXPECT_EQ(text->Text(), c.chinese);
        LanguageManager::Instance()->SetLanguage(Language::English);
        EXPECT_EQ(text->Text(), c.english);
        if (c.warning) {
            EXPECT_TRUE(app.Log().ContainsSubstring(c.warning));
        }
        // Left alive, it would carry English into the next case, whose first check expects the
        // Chinese text.
        engine::Destroy(LanguageManager::Instance()->Owner()); // it survives scene loads
        app.Step();
    }
}

// ---- the language table ------------------------------------------------------------------------------

struct LanguageTableFixture : LanguageScene {
    // Call this before Load: labels look up their keys while the scene loads, and the tests read
    // the result without a further step.
    void UseFixtureTables() {
        engine::Resources::AddRoot(TESSARY_TESTS_DIR "/fixtures/lang/resources", true);
    }
};

TEST_F(LanguageTableFixture, KeysFillBothTextsAndFormatAndMissingKeysKeepTheLabel) {
    UseFixtureTables();
    Load(R"(, "textKey": "probe.hello")");
    EXPECT_EQ(Shown(), "你好"); // A.json comes first: its text stays
    EXPECT_TRUE(app.Log().ContainsSubstring("'probe.hello' is already defined"));
    EXPECT_TRUE(app.Log().ContainsSubstring("'probe.broken' needs"));
    EXPECT_TRUE(app.Log().ContainsSubstring("'Lang/C' is not a JSON object"));

    LanguageManager::Instance()->SetLanguage(Language::English);
    EXPECT_EQ(Shown(), "Hello");
    // The number fills the placeholder of the key's text in the current language, giving "Level
    // 7".
    Text()->SetFormatted("probe.count", 7);
    EXPECT_EQ(Shown(), "Level 7");
    // The table is more lenient than a label with authored texts, which keeps its last text when
    // the English one is empty.
    EXPECT_EQ(LanguageTable::Text("probe.chineseOnly"), "只有中文"); // English falls back to Chinese

    Text()->SetTextKey("probe.nothing");
    EXPECT_EQ(Shown(), "Level 7");
    // The label has already asked for this key, and this asks again, yet the warning must be
    // logged once, not per lookup.
    LanguageTable::English("probe.nothing");
    EXPECT_EQ(app.Log().Count("[LanguageTable] No text for the key 'probe.nothing'."), 1);
}

// A failed lookup must not overwrite the authored fields: "Kept" stays the English text, although
// the label itself was written with another one.
TEST_F(LanguageTableFixture, ALabelWithAMissingKeyKeepsItsAuthoredTexts) {
    UseFixtureTables();
    Load(R"(, "textKey": "probe.absent", "englishText": "Kept")");
    LanguageManager::Instance()->SetLanguage(Language::English);
    EXPECT_EQ(Shown(), "Kept");
}

TEST(LanguageTableShipped, EveryKeyHasBothLanguages) {
    TestApp app;
    int files = 0;
    for (const auto& root : engine::Resources::Roots()) {
        std::filesystem::path folder = root / LanguageTable::Folder;
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& file : std::filesystem::directory_iterator(folder)) {
            if (file.path().extension() != ".json")
                continue;
            ++files;
            std::ifstream in(file.path());
            // With exceptions turned off, malformed JSON gives a discarded value that is not an
            // object, so the check below fails and names the file instead of the parser throwing.
            nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
            ASSERT_TRUE(doc.is_object()) << file.path();
            for (auto& [key, value] : doc.items()) {
                EXPECT_FALSE(LanguageTable::Chinese(key).empty()) << key;
                EXPECT_FALSE(LanguageTable::English(key).empty()) << key;
            }
        }
    }
    EXPECT_GE(files, 1);
    // Checked after the lookups, which cause the tables to be read; any line logged with the
    // table's prefix fails the test.
    EXPECT_FALSE(app.Log().ContainsSubstring("[LanguageTable]")) << "duplicate or malformed keys";
}

// A label whose key is missing shows whatever its template says, in both languages: every key the
// scenes and templates name must be in a table.
TEST(LanguageTableShipped, EveryKeyTheScenesAndTemplatesNameExists) {
    TestApp app;
    // The raw string needs its own delimiter because the pattern contains )" itself, which would
    // end a plain one. Group 1 is the key between the quotes.
    const std::regex keyField(R"re("textKey"\s*:\s*"([^"]*)")re");
    int keys = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(TESSARY_ASSETS_DIR)) {
        if (file.path().extension() != ".json")
            continue;
        std::ifstream in(file.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The default-constructed `end` marks the end of the matches. The iterators point into
        // `text`, so it must stay unchanged during the loop.
        for (std::sregex_iterator it(text.begin(), text.end(), keyField), end; it != end; ++it, ++keys)
            EXPECT_TRUE(LanguageTable::Has((*it)[1].str())) << (*it)[1].str() << " in " << file.path();
    }
    EXPECT_GT(keys, 0);
}

// Every text of the puzzle's screens must exist in Chinese and in English: a label showing Chinese
// needs a LocalizedText beside it (authored texts, a table key, or texts set from code).
TEST(LanguageTableShipped, EveryChineseLabelOfThePuzzleScreensCanShowEnglish) {
    const std::filesystem::path assets = TESSARY_ASSETS_DIR;
    std::vector<std::filesystem::path> files = {assets / "scenes/GameScene.json",
                                                assets / "scenes/LoadingScreen.json"};
    for (const auto& file : std::filesystem::directory_iterator(assets / "resources/Prefabs/UI"))
        if (file.path().extension() == ".json")
            files.push_back(file.path());
    // Lead bytes E3 to E9 cover U+3000 to U+9FFF; 原 is E5 8E 9F, so its first byte matches.
    // Continuation bytes stay within 80 to BF and cannot match by accident. The cast matters where
    // char is signed: E5 would be negative and miss the range.
    auto hasChinese = [](const std::string& text) { // a lead byte of the CJK blocks in UTF-8
        return std::any_of(text.begin(), text.end(), [](char ch) {
            auto byte = static_cast<unsigned char>(ch);
            return byte >= 0xE3 && byte <= 0xE9;
        });
    };
    int labels = 0;
    // A std::function, because the lambda calls itself for the children and needs a name it can
    // capture.
    std::function<void(const nlohmann::json&, const std::string&, const std::filesystem::path&)> visit =
        [&](const nlohmann::json& object, const std::string& path, const std::filesystem::path& file) {
            bool localized = false;
            std::string text;
            // Components are gathered before judging, so a LocalizedText counts whether it stands
            // before or after the TextLabel.
            for (const auto& component : object.value("components", nlohmann::json::array())) {
                std::string type = component.value("type", "");
                localized = localized || type == "LocalizedText";
                if (type == "TextLabel")
                    text = component.value("text", "");
            }
            if (hasChinese(text)) {
                ++labels;
                EXPECT_TRUE(localized) << path << " (\"" << text << "\") in " << file.filename();
            }
            for (const auto& child : object.value("children", nlohmann::json::array()))
                visit(child, path + "/" + child.value("name", "?"), file);
        };
    for (const auto& file : files) {
        std::ifstream in(file);
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << file;
        // A scene file lists its roots under "objects", while a template is a single object;
        // wrapping it in an array lets one loop visit both.
        for (const auto& object : doc.contains("objects") ? doc["objects"] : nlohmann::json::array({doc}))
            visit(object, object.value("name", "?"), file);
    }
    // Guards against passing without having checked anything, for example if the files' layout
    // changed and no label was found.
    EXPECT_GT(labels, 0);
}

} // namespace
