// The runner's hub "12 - Home", headless, as shipped: the coin field and its refill, coins picked up,
// the wardrobe (buying, the not-enough-coins tip, video unlocks, equipping, closing), the item shop,
// outfit and wing switching, the wing pedestals, the portal and the level list.
#include "support/InterfaceCover.h"
#include "support/TestApp.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/render/Animator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "runner/hub/ChoiceLevel.h"
#include "runner/hub/GetMoney.h"
#include "runner/hub/GetWing.h"
#include "runner/hub/HomeGetMoney.h"
#include "runner/hub/JinBiManager.h"
#include "runner/hub/JumpScene.h"
#include "runner/hub/New_NPC.h"
#include "runner/hub/New_UIManager.h"
#include "runner/hub/SkinChanger.h"
#include "runner/player/MonkeyMove.h"
#include "runner/tips/ShowTips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace engine;
using namespace runner;
using testing_support::ButtonsOffScreen;
using testing_support::DrawnOver;
using testing_support::SharingTheScreenWith;
using testing_support::TestApp;

namespace {

constexpr const char* HubScene = "12 - Home";

// Searches depth first, beginning with the object itself, and stops at the first exact match.
// Active state is not looked at, so a hidden part counts as present. The object must not be null.
bool HasPart(const SceneObject* o, std::string_view name) {
    if (o->Name() == name)
        return true;
    for (const SceneObject* child : o->Children())
        if (HasPart(child, name))
            return true;
    return false;
}

// Shared ground for the hub tests: the app is built with a chosen frame time, Open writes the
// store and loads the hub, and the helpers then look everything up afresh on each call. Because
// nothing is cached, they still find the right objects after the hub is opened again or another
// scene replaces it. Hub and Ui dereference their static instance unchecked, so call Open first.
struct HubTest : ::testing::Test {
    explicit HubTest(double frameSeconds = 1.0 / 60.0) : app(FrameTime(frameSeconds)) {}
    // Static because it runs in the initializer of `app`, before any member of the fixture exists.
    // The frame time has to be handed over at construction, through the options.
    static engine::AppOptions FrameTime(double seconds) {
        engine::AppOptions options;
        options.dt = seconds;
        return options;
    }
    TestApp app;
    // Two tests switch the tips off through Settings::Current(). The reset keeps that choice from
    // reaching tests that run later in the same process.
    void TearDown() override { Settings::ResetCurrent(); }

    // Loads the hub; `prepare` writes the store first (a returning player).
    void Open(const std::function<void()>& prepare = {}) {
        // The store is written before the scene loads, so the hub already finds these values when
        // it starts. The default argument is an empty function, which tests false and is skipped.
        if (prepare)
            prepare();
        // ASSERT_TRUE returns from the function it stands in, which is why Open has to return
        // void. It ends Open only, not the test that called it.
        ASSERT_TRUE(app.LoadShippedScene(HubScene));
        app.Step(2);
    }
    int LyingCoins() {
        int n = 0;
        for (GetMoney* coin : FindObjectsOfType<GetMoney>())
            n += coin->isHomeMoney && !coin->Taken() ? 1 : 0;
        return n;
    }
    HomeGetMoney& Hub() { return *HomeGetMoney::instance.Get(); }
    New_UIManager& Ui() { return *New_UIManager::instance.Get(); }
    SceneObject* Player() { return World::Get().FindWithTag("Player"); }
    // True only if the object exists and it and all its parents are active. A path that finds
    // nothing also gives false, so a mistyped path would let an EXPECT_FALSE pass.
    bool Shown(std::string_view path) {
        SceneObject* o = app.Find(path);
        return o && o->ActiveInHierarchy();
    }
    void PutPlayer(const Vec3& at) {
        Player()->GetTransform()->SetPosition(at);
        // The move is a plain teleport, so frames have to run before touching a coin, pedestal or
        // portal has an effect. Three frames are 0.05 s at the default frame time.
        app.Step(3);
    }
};

TEST_F(HubTest, FirstVisitFillsTheFieldAndGivesTheFirstOutfitAndWing) {
    Open();
    EXPECT_EQ(LyingCoins(), 20);
    EXPECT_EQ(Prefs::GetInt("CurrMoneyPreNum", -1), 20);
    // The fallback of -1 tells a stored 0 from a key that was never written; with a fallback of 0
    // this check would prove nothing.
    EXPECT_EQ(Prefs::GetInt("eChoiceClothesIndex", -1), 0);
    EXPECT_EQ(Prefs::GetInt("PlayerClothes0", 0), 1);
    EXPECT_EQ(Prefs::GetInt("Wing0", 0), 1);
    EXPECT_TRUE(app.Log().Contains("按钮列表长度：5"));
    for (GetMoney* coin : FindObjectsOfType<GetMoney>()) {
        Vec3 p = coin->GetTransform()->Position();
        EXPECT_FLOAT_EQ(p.y, HomeGetMoney::CoinHeight);
        EXPECT_TRUE(p.x >= -17 && p.x <= 5 && p.z >= 0 && p.z <= 30) << p.x << ", " << p.z;
    }
}

// Minutes of waiting in tenth-of-a-second frames (physics keeps its own fixed step).
struct HubWaitTest : HubTest {
    // A frame of 0.1 s turns the 170 s wait into 1700 frames instead of 10200.
    HubWaitTest() : HubTest(0.1) {}
};

// Open runs 0.2 s, so the checks fall at about 9.7 s (still 3 coins) and 10.7 s (4 coins). The
// remaining 16 coins need until about 170 s, and the third wait ends at 180.7 s with 20. The last
// 30 s would bring three more if the limit did not hold.
TEST_F(HubWaitTest, FieldAtThreeRefillsOneCoinEveryTenSecondsUpToTwenty) {
    Open([] {
        Prefs::SetInt("CurrMoneyPreNum", 3);
        Prefs::SetInt("eChoiceClothesIndex", 0);
    });
    EXPECT_EQ(LyingCoins(), 3);
    app.StepSeconds(9.5);
    EXPECT_EQ(LyingCoins(), 3);
    app.StepSeconds(1);
    EXPECT_EQ(LyingCoins(), 4);
    EXPECT_EQ(Prefs::GetInt("CurrMoneyPreNum", 0), 4);
    app.StepSeconds(170);
    EXPECT_EQ(LyingCoins(), 20);
    app.StepSeconds(30);
    EXPECT_EQ(LyingCoins(), 20);
    EXPECT_EQ(Prefs::GetInt("CurrMoneyPreNum", 0), 20);
}

TEST_F(HubTest, TouchedCoinPaysAndLeavesTheField) {
    Open();
    // The field is random: take the coin with the most room around it, so the player touches only that one.
    GetMoney* coin = nullptr;
    // Starts below any possible distance, so the first candidate is accepted whatever its room.
    // The loop then keeps the coin whose nearest neighbour is furthest away.
    float room = -1;
    for (GetMoney* candidate : FindObjectsOfType<GetMoney>()) {
        float nearest = 1e9f;
        for (GetMoney* other : FindObjectsOfType<GetMoney>())
            if (other != candidate)
                nearest = std::min(nearest, glm::distance(candidate->GetTransform()->Position(),
                                                          other->GetTransform()->Position()));
        if (nearest > room) {
            room = nearest;
            coin = candidate;
        }
    }
    ASSERT_NE(coin, nullptr);
    Vec3 at = coin->GetTransform()->Position();
    PutPlayer({at.x, at.y - 0.1f, at.z});
    EXPECT_EQ(Prefs::GetInt("New_Money", 0), 1);
    // The stored number must fall together with the coins lying in the scene, since the next visit
    // fills the field from it.
    EXPECT_EQ(Prefs::GetInt("CurrMoneyPreNum", 0), 19);
    EXPECT_EQ(app.Find("CoinCanvas/Counter/Amount")->GetComponent<TextLabel>()->Text(), "1");
    EXPECT_EQ(LyingCoins(), 19);
}

// Outfit 1 costs 800, and the two cases stand on either side of that price: 800 leaves 0 and
// unlocks it, 799 is refused with the money untouched and the tip shown.
TEST_F(HubTest, BuyingAnOutfit) {
    struct Case {
        int money;
        bool bought;
    };
    for (Case c : {Case{800, true}, Case{799, false}}) {
        SCOPED_TRACE(c.money);
        // Without this the second case would find outfit 1 already owned from the first, and the
        // refusal could not be seen.
        Prefs::DeleteAll();
        Open([&] { Prefs::SetInt("New_Money", c.money); });
        Ui().OpenClothes();
        Hub().ChangeClothes(true);
        ASSERT_EQ(Hub().currChoicClothesIndex, 1);
        EXPECT_TRUE(Shown("HomeCanvas/Clothes/Unclock"));
        Hub().JB_UnclockClothes();
        EXPECT_EQ(Prefs::GetInt("New_Money", -1), c.bought ? 0 : c.money);
        EXPECT_EQ(Prefs::GetInt("PlayerClothes1", 0), c.bought ? 1 : 0);
        EXPECT_EQ(Shown("HomeCanvas/Clothes/Unclock"), !c.bought);
        EXPECT_EQ(Shown("HomeCanvas/Clothes/Equip"), c.bought);
        // The tip is made only by a refused purchase, so whether it exists must be the opposite of
        // `bought`.
        SceneObject* tip = app.Find("HomeCanvas/Clothes/Unclock/CoinNotEnoughTip");
        EXPECT_EQ(tip != nullptr, !c.bought);
        if (tip) {
            auto* text = tip->GetComponent<TextLabel>();
            EXPECT_EQ(text->Text(), "金币不足");
            EXPECT_EQ(text->FontSize(), 36);
            float y0 = static_cast<RectTransform*>(tip->GetTransform())->AnchoredPosition().y;
            app.StepSeconds(1.0);
            float y1 = static_cast<RectTransform*>(tip->GetTransform())->AnchoredPosition().y;
            EXPECT_NEAR(y1 - y0, 30, 2);
            // The text fades with the square of the elapsed share of 1.5 s: after 1 s alpha is 1 -
            // (2/3)² = 0.56. A linear fade would give 0.33, well outside the tolerance.
            EXPECT_NEAR(text->GetColor().a, 1 - (1 / 1.5f) * (1 / 1.5f), 0.05);
            app.StepSeconds(0.6);
            // 1.6 s have passed, beyond the tip's 1.5 s. It is looked up by path again because
            // `tip` may point to a destroyed object by now.
            EXPECT_EQ(app.Find("HomeCanvas/Clothes/Unclock/CoinNotEnoughTip"), nullptr);
        }
    }
}

// The close button is there only while the outfit being looked at is the equipped one. Browsing
// from 0 to 4 hides it, unlocking 4 does not bring it back, and equipping 4 does.
TEST_F(HubTest, VideoUnlockEquipAndCloseOnlyOnTheEquippedOutfit) {
    Open();
    Ui().OpenClothes();
    EXPECT_TRUE(Player()->GetComponent<MonkeyMove>()->onShowCloth);
    EXPECT_TRUE(Shown("ClothCam"));
    EXPECT_TRUE(Shown("HomeCanvas/Clothes/Close"));
    Hub().ChangeClothes(-1); // wraps to the last outfit
    EXPECT_EQ(Hub().currChoicClothesIndex, 4);
    EXPECT_FALSE(Shown("HomeCanvas/Clothes/Close"));
    Hub().Ad_UnclockClothes(); // test mode: the video grants at once
    EXPECT_EQ(Prefs::GetInt("PlayerClothes4", 0), 1);
    EXPECT_TRUE(Shown("HomeCanvas/Clothes/Equip"));
    EXPECT_FALSE(Shown("HomeCanvas/Clothes/Close"));
    Hub().EquipClothes();
    EXPECT_EQ(Prefs::GetInt("eChoiceClothesIndex", -1), 4);
    EXPECT_TRUE(Shown("HomeCanvas/Clothes/Close"));
    Hub().CloseClothes();
    EXPECT_TRUE(app.Log().Contains("关闭服装界面"));
    EXPECT_FALSE(Shown("HomeCanvas/Clothes"));
    EXPECT_TRUE(Shown("HomeCanvas/Menu"));
    EXPECT_FALSE(Player()->GetComponent<MonkeyMove>()->onShowCloth);
    EXPECT_EQ(SkinChanger::Instance->index, 4);
}

TEST_F(HubTest, OutfitChangeCarriesTheControllerOntoTheNewBody) {
    Open();
    MonkeyMove* controller = Player()->GetComponent<MonkeyMove>();
    // A marker value: if the outfit change rebuilt the controller or reset its fields, 7.5 would
    // be lost.
    controller->speed = 7.5f;
    // There are five outfits, so 8 wraps to 8 - 5 = 3.
    SkinChanger::Instance->ChangeSkin(8); // wraps to outfit 3
    app.Step(2);
    EXPECT_EQ(SkinChanger::Instance->index, 3);
    SceneObject* body = SkinChanger::Instance->CurrentBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Name(), "Runner");
    // A single child means the old body is gone and not merely hidden beside the new one.
    EXPECT_EQ(Player()->Children().size(), 1u);
    // The controller has to be pointed at the new body's animator, otherwise it would go on
    // driving the one that left with the old body.
    EXPECT_EQ(controller->anim.Get(), body->GetComponent<Animator>());
    EXPECT_EQ(Player()->GetComponent<MonkeyMove>(), controller);
    EXPECT_FLOAT_EQ(controller->speed, 7.5f);
}

// Each item costs 200: exactly 200 is enough and leaves 0, while 199 buys nothing. The last case
// names something the shop does not sell, so neither money nor stock may change even with 1000
// coins.
TEST_F(HubTest, ItemShop) {
    struct Case {
        const char* item;
        const char* key;
        int money;
        int left;
        int stock;
    };
    const Case cases[] = {{"生命药水", "HealthPopQuantity", 200, 0, 1},
                          {"体力药水", "StaminaPopQuantity", 450, 250, 1},
                          {"飞行道具", "FlyPopQuantity", 199, 199, 0},
                          {"时间凝固", "TimeFreezePopQuantity", 1000, 800, 1},
                          {"金币", "HealthPopQuantity", 1000, 1000, 0}};
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The first and last cases read the same stock key, so a potion left from the first would
        // spoil the last.
        Prefs::DeleteAll();
        Prefs::SetInt("New_Money", c.money);
        Hub().AddItem(c.item);
        EXPECT_EQ(Prefs::GetInt("New_Money", -1), c.left);
        EXPECT_EQ(Prefs::GetInt(c.key, 0), c.stock);
        EXPECT_EQ(app.Find("CoinCanvas/Counter/Amount")->GetComponent<TextLabel>()->Text(),
                  std::to_string(c.left));
    }
}

// The coin counter and the tutorial button stay over the hub; every panel draws above them, and all
// of a panel's buttons can be reached on a standing phone screen.
TEST_F(HubTest, PanelsCoverTheHeadsUpDisplayAndKeepTheirButtonsOnScreen) {
    struct Case {
        const char* panel;
        std::function<void()> open;
    };
    // The order matters, as each step starts from the panel the one before left open. The wardrobe
    // is closed with openLevelPanle set, which leads on to the level list, and that list is closed
    // before the shop opens.
    const Case cases[] = {
        {"HomeCanvas/Clothes", [&] { Ui().OpenClothes(); }},
        {"HomeCanvas/Levels",
         [&] {
             Hub().openLevelPanle = true;
             Hub().CloseClothes();
         }},
        {"HomeCanvas/Shop",
         [&] {
             Hub().CloseLevelsPanle();
             Ui().OpenShop();
         }},
        {"HomeCanvas/Loading", [&] { Ui().JumpScene(); }}, // the last: it leaves the hub
    };
    Settings::Current().Set(ShowTips::SwitchSetting, false); // the spotlight tips rightly draw on top
    Open();
    ASSERT_TRUE(Shown("CoinCanvas/Counter"));
    ASSERT_TRUE(app.Find("XINSHOU"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        c.open();
        ASSERT_TRUE(Shown(c.panel));
        // Comparing with an empty list rather than testing for emptiness makes a failure print the
        // names of the offending elements.
        EXPECT_EQ(DrawnOver(app.Find(c.panel)), std::vector<std::string>{});
        EXPECT_EQ(ButtonsOffScreen(app.Find(c.panel), {1080, 1920}), std::vector<std::string>{});
    }
}

// The coin counter stays on screen from the hub into the levels and the track, where it must leave
// their own controls (the tutorial button, the bars, the title) clear.
TEST_F(HubTest, TheCoinCounterComesAlongClearOfTheControlsOfWhatTheHubLeadsTo) {
    Settings::Current().Set(ShowTips::SwitchSetting, false);
    Open();
    for (const char* scene : {"RunningScene1", "EndlessTrack"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(app.LoadShippedScene(scene));
        app.StepSeconds(3.5); // past the opening cover and the goal banner
        ASSERT_TRUE(Shown("CoinCanvas/Counter"));
        EXPECT_EQ(SharingTheScreenWith(app.Find("CoinCanvas/Counter")), std::vector<std::string>{});
    }
}

// There are three wings, so 4 wraps to 1, 3 to 0 and -1 to 2. The negative case matters because
// the C++ remainder of -1 by 3 is -1, which is no valid index. The controller keeps its own
// wingIndex, which must follow each change.
TEST_F(HubTest, WingChoiceWrapsAndIsNotStored) {
    Open();
    SkinChanger& skins = *SkinChanger::Instance.Get();
    struct Case {
        int id, expected;
    };
    for (Case c : {Case{1, 1}, Case{4, 1}, Case{3, 0}, Case{-1, 2}}) {
        skins.ChangeWing(c.id);
        EXPECT_EQ(skins.wingIndex, c.expected) << c.id;
        EXPECT_EQ(Player()->GetComponent<MonkeyMove>()->wingIndex, c.expected);
    }
    // A locked pedestal: the video (granted at once in test mode) gives and selects its wing.
    SceneObject* pedestal = app.Find("WingPedestal1");
    PutPlayer(pedestal->GetTransform()->Position() - Vec3{0, 1.5f, 0});
    EXPECT_EQ(Prefs::GetInt("Wing1", 0), 1);
    // The last case above left wing 2 selected, so 1 here can only come from the pedestal.
    EXPECT_EQ(skins.wingIndex, 1);
    for (const char* key : {"wingIndex", "WingIndex", "SelectedWing"})
        EXPECT_FALSE(Prefs::Has(key));
}

// Covers the three states of a pedestal: 0 is owned but not worn (no lock, no mark), 1 is not
// owned (lock), 2 is owned and worn (mark).
TEST_F(HubTest, PedestalsShowLockAndEquippedMark) {
    Open([] {
        Prefs::SetInt("eChoiceClothesIndex", 0);
        Prefs::SetInt("Wing0", 1);
        Prefs::SetInt("Wing2", 1);
    });
    SkinChanger::Instance->ChangeWing(2);
    Ui().UpdateWing();
    EXPECT_TRUE(app.Log().Contains("Wing1"));
    EXPECT_FALSE(Shown("WingPedestal0/Lock"));
    EXPECT_FALSE(Shown("WingPedestal0/Equipped"));
    EXPECT_TRUE(Shown("WingPedestal1/Lock"));
    EXPECT_FALSE(Shown("WingPedestal1/Equipped"));
    EXPECT_FALSE(Shown("WingPedestal2/Lock"));
    EXPECT_TRUE(Shown("WingPedestal2/Equipped"));
}

TEST_F(HubTest, PortalForcesTheWardrobeBeforeTheLevelListEveryVisit) {
    Open();
    Vec3 portal = app.Find("Portal")->GetTransform()->Position();
    Vec3 inside{portal.x, portal.y - 0.3f, portal.z};
    PutPlayer(inside);
    EXPECT_EQ(app.Log().Count("触发场景跳转"), 1);
    EXPECT_TRUE(Shown("HomeCanvas/Clothes"));
    // This flag makes closing the wardrobe lead to the level list instead of back to the menu.
    EXPECT_TRUE(Hub().openLevelPanle);
    EXPECT_FALSE(Ui().levelNeedOpenClothes);

    // The wardrobe's close puts the player back inside the portal: no second entry while inside.
    Hub().CloseClothes();
    app.Step(3);
    EXPECT_TRUE(Shown("HomeCanvas/Levels"));
    EXPECT_FALSE(Shown("HomeCanvas/Clothes"));
    // Being put back inside the portal may count as one more entry, so one or two are accepted.
    // The count is then kept in `entries`, and the later checks are made relative to it.
    EXPECT_LE(app.Log().Count("触发场景跳转"), 2);
    int entries = app.Log().Count("触发场景跳转");
    PutPlayer(inside);
    EXPECT_EQ(app.Log().Count("触发场景跳转"), entries);

    // Closing the list moves the player out; the next visit goes through the wardrobe again.
    Hub().CloseLevelsPanle();
    app.Step(3);
    EXPECT_FALSE(Shown("HomeCanvas/Levels"));
    // Closing the list sets this flag again; without it the next visit would skip the wardrobe.
    EXPECT_TRUE(Ui().levelNeedOpenClothes);
    PutPlayer(inside);
    EXPECT_EQ(app.Log().Count("触发场景跳转"), entries + 1);
    EXPECT_TRUE(Shown("HomeCanvas/Clothes"));
    EXPECT_EQ(Prefs::GetInt("LevelType", -1), 0);
}

// Level 1 is open without any key, level 2 through the stored one, and level 3 is locked until its
// video is taken. The list is shown directly, without the portal, then level 1 is started to see
// that outfit 3 and wing 2 go along.
TEST_F(HubTest, LevelListSelectsUnlocksAndStartsWearingTheEquippedOutfitAndWing) {
    Open([] {
        Prefs::SetInt("UnclockLevel2", 1);
        Prefs::SetInt("eChoiceClothesIndex", 3);
        Prefs::SetInt("PlayerClothes3", 1);
    });
    SkinChanger::Instance->ChangeWing(2);
    Ui().levelsPanle->SetActive(true);
    app.Step();
    auto entry = [&](int n) {
        return app.Find("HomeCanvas/Levels/Panel/Grid/Level" + std::to_string(n))
            ->GetComponent<ChoiceLevel>();
    };
    EXPECT_EQ(entry(1)->levelIndex, 1);
    EXPECT_EQ(entry(18)->levelIndex, 18);
    EXPECT_FALSE(entry(1)->adBtn->ActiveSelf());
    EXPECT_FALSE(entry(2)->adBtn->ActiveSelf());
    EXPECT_TRUE(entry(3)->adBtn->ActiveSelf());
    EXPECT_EQ(Ui().choiceBg->Parent(), entry(1)->Owner());

    entry(3)->Ad_UnclockLevel();
    EXPECT_EQ(Prefs::GetInt("UnclockLevel3", 0), 1);
    EXPECT_FALSE(entry(3)->adBtn->ActiveSelf());

    // Every level is built: no entry says "coming soon", and entry N picks "RunningScene" + N.
    for (int n = 1; n <= 18; ++n) {
        EXPECT_FALSE(entry(n)->Owner()->FindChild("Soon")->ActiveSelf()) << n;
        entry(n)->ChoiceTheLevel();
        EXPECT_EQ(Ui().sceneName, "RunningScene" + std::to_string(n));
    }

    // The loop ended with level 18 chosen, so level 1 has to be picked again before the jump.
    entry(1)->ChoiceTheLevel();
    Ui().JumpScene();
    app.Step(2);
    EXPECT_EQ(World::Get().ActiveScene()->name, "RunningScene1");
    EXPECT_NE(JinBiManager::instance.Get(), nullptr); // the coin display goes along
    app.Step(2);
    SceneObject* body = SkinChanger::Instance->CurrentBody();
    ASSERT_NE(body, nullptr);
    // Makes sure the body was built in the level and is not one left over from the hub.
    EXPECT_EQ(body->GetScene()->name, "RunningScene1");
    EXPECT_TRUE(HasPart(body, "Visor")) << "outfit 3 (the robot) is worn";
    EXPECT_EQ(Player()->GetComponent<MonkeyMove>()->wingIndex, 2);
    EXPECT_EQ(LyingCoins(), 0); // the field's coins stay with the hub
}

TEST_F(HubTest, PedestriansWanderAndPickNewDestinations) {
    Open();
    auto walkers = FindObjectsOfType<New_NPC>();
    ASSERT_EQ(walkers.size(), 6u);
    Vec3 start = walkers[0]->GetTransform()->Position();
    Vec3 first = walkers[0]->Destination();
    app.StepSeconds(20);
    Vec3 now = walkers[0]->GetTransform()->Position();
    EXPECT_GT(glm::length(now - start), 0.5f);
    EXPECT_NE(walkers[0]->Destination(), first);
    // Height is left out, so only the ground distance from the start is limited, to 12.1 units.
    EXPECT_LE(glm::length(Vec3{now.x - start.x, 0, now.z - start.z}), 7 + 5 + 0.1f);
}

} // namespace
