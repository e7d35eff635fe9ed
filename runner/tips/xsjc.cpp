/*
 * Shows a set of pictures with matching texts one page at a time, and opens or hides the panel
 * holding them. Paging works out a wrapped page number and passes it to SetIndex, which changes
 * picture and text together; the counter is instead rewritten from `index` on every update. The
 * opener button is looked up at creation and, if that found none, once more at start.
 */
#include "runner/tips/xsjc.h"

#include "engine/core/Format.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace runner {

void xsjc::Fields(engine::FieldTable& t) {
    t.Add("index", index);
    t.Add("sp", sp);
    t.Add("str", str);
    t.Add("img", img);
    t.Add("txt", txt);
    t.Add("page", page);
}

void xsjc::OnCreate() {
    RegisterMessage("OnPre", [this] { OnPre(); });
    RegisterMessage("OnNext", [this] { OnNext(); });
    RegisterMessage("Open", [this] { Open(); });
    RegisterMessage("Close", [this] { Close(); });
    // Starts on the first page whatever `index` was loaded with; with no pages the call returns
    // early and changes nothing.
    SetIndex(0);
    BindOpener();
}

void xsjc::OnStart() {
    // A tutorial button elsewhere in the scene may not be findable yet while the scene is being woken.
    if (!_bound)
        BindOpener();
}

void xsjc::BindOpener() {
    engine::SceneObject* opener = Owner()->FindChild(ButtonName);
    if (!opener || !opener->ActiveInHierarchy())
        opener = engine::World::Get().Find(ButtonName);
    engine::Button* button = opener ? opener->GetComponent<engine::Button>() : nullptr;
    if (!button)
        return;
    button->onClick.RemoveAllListeners();
    // The button can sit outside this object, so the listener checks a handle rather than keeping
    // a bare `this`.
    engine::Ref<xsjc> self = this;
    button->onClick.AddListener([self] {
        if (xsjc* tutorial = self.Get())
            tutorial->Open();
    });
    _bound = true;
}

void xsjc::OnUpdate() {
    if (engine::TextLabel* counter = page.Get())
        counter->SetText(engine::Format("{0}/{1}", index + 1, PageCount()));
}

void xsjc::OnPre() {
    if (PageCount() == 0)
        return;
    // With three pages, going back from 0 gives 2.
    SetIndex(index <= 0 ? PageCount() - 1 : index - 1);
}

void xsjc::OnNext() {
    if (PageCount() == 0)
        return;
    SetIndex(index + 1 >= PageCount() ? 0 : index + 1);
}

void xsjc::SetIndex(int id) {
    if (id < 0 || id >= PageCount())
        return;
    index = id;
    if (engine::Image* picture = img.Get())
        picture->SetSprite(sp[static_cast<std::size_t>(id)]);
    // A page without a text blanks the label, so the previous page's words don't stay under the
    // new picture.
    if (engine::TextLabel* label = txt.Get())
        label->SetText(static_cast<std::size_t>(id) < str.size() ? str[static_cast<std::size_t>(id)] : "");
}

void xsjc::Open() {
    if (engine::Transform* panel = GetTransform()->GetChild(0))
        panel->Owner()->SetActive(true);
}

void xsjc::Close() {
    if (engine::Transform* panel = GetTransform()->GetChild(0))
        panel->Owner()->SetActive(false);
}

} // namespace runner
