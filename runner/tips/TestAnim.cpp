/*
 * Builds a short-lived banner from code when its scene qualifies. Creation calls Build, which
 * makes a canvas, puts a background and then a label on it, and finally adds the component that
 * counts down and destroys the whole canvas. That timer component also serves as the banner's
 * identity when other code asks for it.
 */
#include "runner/tips/TestAnim.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

#include <string>

namespace runner {

namespace {

constexpr const char* BannerName = "HintCanvas";
constexpr engine::Vec2 BannerSize{1100, 190};
constexpr engine::Vec2 BannerPlace{0, 300}; // above the middle of a 1920 x 1080 screen

// With anchors and pivot all at the middle, the anchored position is the offset between the two
// centres, so the background and the label share one centre. The cast relies on the object having
// been created with a "RectTransform".
engine::RectTransform* Centred(engine::SceneObject* o, engine::Vec2 size) {
    auto* rect = static_cast<engine::RectTransform*>(o->GetTransform());
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition(BannerPlace);
    rect->SetSizeDelta(size);
    return rect;
}

} // namespace

void TestAnim::Fields(engine::FieldTable& t) {
    t.Add("hintFont", hintFont);
    t.Add("hintText", hintText);
}

engine::SceneObject* TestAnim::Banner() {
    // By its timer, not by name: the arrow trail's world canvas is called "HintCanvas" too.
    HintDestroy* timer = engine::FindObjectOfType<HintDestroy>();
    // An object already marked for destruction counts as gone, even if it can still be found.
    return timer && !timer->Owner()->IsDestroyPending() ? timer->Owner() : nullptr;
}

void TestAnim::OnCreate() {
    engine::Scene* scene = Owner()->GetScene();
    if (scene && scene->name.find("RunningScene") != std::string::npos)
        Build();
}

void TestAnim::Build() {
    engine::SceneObject* root = engine::SceneObject::Create(BannerName, nullptr, "RectTransform");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(999);
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1920, 1080});
    // On a 1280 x 720 screen both ratios are 2/3, so the 1100 units come out about 733 pixels wide
    // whatever the blend.
    scaler->SetMatchWidthOrHeight(0.5f);

    engine::SceneObject* background = engine::SceneObject::Create("Background", root, "RectTransform");
    Centred(background, BannerSize);
    auto* image = background->AddComponent<engine::Image>();
    // The banner must not catch raycasts: TipTargetCovered would take it for a cover and hold back
    // tips for controls beneath it.
    image->SetRaycastTarget(false);
    if (auto picture = engine::Sprite::LoadResource(BackgroundPath)) {
        image->SetSprite(picture);
        image->SetColor(engine::Color::White());
        image->SetType(engine::ImageType::Simple);
        // The picture keeps its proportions, so it may not fill the whole 1100 x 190 box.
        image->SetPreserveAspect(true);
        engine::Log::Info("成功加载提示框背景图: " + picture->name +
                          " 尺寸: " + std::to_string(static_cast<int>(picture->rect.width)) + "x" +
                          std::to_string(static_cast<int>(picture->rect.height)));
    } else {
        image->SetColor({0, 0, 0, 0.7f});
        engine::Log::Warning("未找到提示框背景图 UI/HintBackground，已使用默认背景。");
        engine::Log::Warning("请确认: 1) 图片在 Assets/Resources/UI/ 目录下 2) 文件名是 HintBackground.png "
                             "3) 已在Corvel中刷新资源");
    }

    engine::SceneObject* label = engine::SceneObject::Create("HintText", root, "RectTransform");
    // The label is 940 x 150, which leaves 80 units at each side and 20 above and below. It is
    // created after the background so that it draws over it.
    Centred(label, BannerSize - engine::Vec2{160, 40});
    auto* text = label->AddComponent<engine::TextLabel>();
    if (hintFont.empty())
        engine::Log::Warning("未设置HintFont，已使用默认Arial字体代替。");
    else
        text->SetFont(hintFont);
    text->SetText(hintText);
    text->SetFontSize(40);
    text->SetAlignment(engine::TextAnchor::MiddleCenter);
    text->SetColor(engine::Color::White());
    text->SetHorizontalOverflow(engine::HorizontalWrapMode::Wrap);
    // Text wraps at the label's width, and extra lines spill past its height instead of being cut
    // off.
    text->SetVerticalOverflow(engine::VerticalWrapMode::Overflow);
    text->SetOutline(true, engine::Color::Black(), {3, 3});
    text->SetRaycastTarget(false);

    // Added last, so the countdown belongs to a finished banner; Banner() cannot find the canvas
    // before this.
    root->AddComponent<HintDestroy>();
}

void HintDestroy::OnStart() {
    StartTask(Remove());
}

engine::Task HintDestroy::Remove() {
    co_await engine::Delay(Seconds);
    // The owner is the canvas root, so the background and the text go with it.
    engine::Destroy(Owner());
}

} // namespace runner
