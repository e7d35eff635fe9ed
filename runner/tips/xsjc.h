// runner::xsjc — the paged picture tutorial. It sits on the tutorial's root object ("xsjc"), whose
// child 0 is the tutorial panel (hidden until asked for: the level's GameCanvas.OpenTutorial or the
// tutorial button "XINSHOU"). Pages are a picture and a text each; paging wraps at both ends, and the
// page counter reads "{page}/{count}" counting from 1.
// Messages (for buttons in scene files): "OnPre", "OnNext", "Open", "Close".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class Sprite;
class TextLabel;
} // namespace engine

namespace runner {

class xsjc : public engine::Component {
public:
    static constexpr const char* ButtonName = "XINSHOU";

    int index = 0;
    std::vector<std::shared_ptr<engine::Sprite>> sp; // page pictures
    std::vector<std::string> str;                    // page texts, one per picture
    engine::Ref<engine::Image> img;
    engine::Ref<engine::TextLabel> txt;
    engine::Ref<engine::TextLabel> page; // the page counter

    void Fields(engine::FieldTable& t) override;

    void OnPre();
    void OnNext();
    void SetIndex(int id); // shows page `id` (ignored outside the pages)
    int PageCount() const { return static_cast<int>(sp.size()); }
    void Open();  // shows the tutorial panel (child 0)
    void Close(); // hides it

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void BindOpener(); // the tutorial button "XINSHOU" opens the tutorial (its other run-time listeners go)

    bool _bound = false;
};

} // namespace runner
