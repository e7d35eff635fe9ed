/*
 * Checks how nested fade groups combine into one opacity and two flags for an object. A table
 * gives settings for three groups, one on each level of Root/Mid/Leaf, and the results of the
 * static queries on the leaf are compared with it, as is the alpha its Image draws with. One
 * loaded scene serves the whole table, so Apply writes all five settings of a group and nothing
 * carries over between cases.
 */
#include "support/TestApp.h"

#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

const char* NestedGroups = R"({"objects": [{"name": "Root", "rect": {}, "components": [{"type": "FadeGroup"}],
  "children": [{"name": "Mid", "rect": {}, "components": [{"type": "FadeGroup"}],
    "children": [{"name": "Leaf", "rect": {}, "components": [{"type": "FadeGroup"}, {"type": "Image"}]}]}]}]})";

// The table fills these fields by position, so reordering them would silently change what its rows
// mean.
struct GroupSetting {
    float alpha;
    bool interactable, blocks, ignoreParents, enabled;
};

struct FadeCase {
    const char* name;
    GroupSetting root, mid, leaf;
    float alpha;
    bool interactable, blocks;
};

// The neutral setting: a group with these values leaves the result as it was.
constexpr GroupSetting Plain{1, true, true, false, true};

// Alphas multiply, 0.5 * 0.5 * 1 = 0.25, while a flag holds only if each group that counts has it
// set. A group that ignores its parents still counts itself: with it in the middle the result is
// 0.5 * 0.5 = 0.25, without the root's 0.2.
const FadeCase FadeCases[] = {
    {"all plain", Plain, Plain, Plain, 1, true, true},
    {"alphas multiply",
     {0.5f, true, true, false, true},
     {0.5f, true, true, false, true},
     Plain,
     0.25f,
     true,
     true},
    {"a parent that blocks nothing", {1, true, false, false, true}, Plain, Plain, 1, true, false},
    {"a middle group that is not interactable", Plain, {1, false, true, false, true}, Plain, 1, false, true},
    {"ignoring parents cuts the chain",
     {0.2f, false, false, false, true},
     Plain,
     {0.5f, true, true, true, true},
     0.5f,
     true,
     true},
    {"ignoring parents in the middle",
     {0.2f, false, false, false, true},
     {0.5f, true, true, true, true},
     {0.5f, true, true, false, true},
     0.25f,
     true,
     true},
    {"a disabled group has no effect", {0, false, false, false, false}, Plain, Plain, 1, true, true},
};

void Apply(FadeGroup* g, const GroupSetting& s) {
    g->SetAlpha(s.alpha);
    g->SetInteractable(s.interactable);
    g->SetBlocksRaycasts(s.blocks);
    g->SetIgnoreParentGroups(s.ignoreParents);
    g->SetEnabled(s.enabled);
}

} // namespace

TEST(FadeGroup, NestedGroupsMultiplyAlphaAndCombineFlags) {
    TestApp app;
    app.LoadScene("S", NestedGroups);
    SceneObject* leaf = app.Find("Root/Mid/Leaf");
    for (const auto& c : FadeCases) {
        Apply(app.Find("Root")->GetComponent<FadeGroup>(), c.root);
        Apply(app.Find("Root/Mid")->GetComponent<FadeGroup>(), c.mid);
        Apply(leaf->GetComponent<FadeGroup>(), c.leaf);
        EXPECT_NEAR(FadeGroup::EffectiveAlpha(leaf), c.alpha, 1e-5) << c.name;
        EXPECT_EQ(FadeGroup::EffectiveInteractable(leaf), c.interactable) << c.name;
        EXPECT_EQ(FadeGroup::EffectiveBlocksRaycasts(leaf), c.blocks) << c.name;
        // The graphic below draws with the combined opacity.
        EXPECT_NEAR(leaf->GetComponent<Image>()->DrawColor().a, c.alpha, 1e-5) << c.name;
    }
}

TEST(FadeGroup, AlphaIsClampedAndAnObjectWithoutGroupsIsOpaque) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "G", "components": [{"type": "FadeGroup", "alpha": 3}]},
                                       {"name": "Free"}]})");
    auto* g = app.Find("G")->GetComponent<FadeGroup>();
    // The scene asked for 3, so clamping applies to loaded values as well as to the setter.
    EXPECT_FLOAT_EQ(g->Alpha(), 1);
    g->SetAlpha(-0.5f);
    EXPECT_FLOAT_EQ(g->Alpha(), 0);
    EXPECT_FLOAT_EQ(FadeGroup::EffectiveAlpha(app.Find("Free")), 1);
    EXPECT_TRUE(FadeGroup::EffectiveBlocksRaycasts(app.Find("Free")));
}
