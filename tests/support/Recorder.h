// Recorder — a test component that writes every life-cycle call to a shared journal.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/FieldTable.h"

#include <string>
#include <vector>

namespace testing_support {

// Returned by reference to one list for the whole program: entries pile up across tests until a
// caller clears it.
std::vector<std::string>& Journal();

class Recorder : public engine::Component {
public:
    std::string label = "?";
    engine::Ref<engine::SceneObject> target;
    int updates = 0;

    // Exposes label and target to the field table; updates is left out, as it is only a running
    // count.
    void Fields(engine::FieldTable& t) override {
        t.Add("label", label);
        t.Add("target", target);
    }

protected:
    // Joins label and call name with a dot, so label "a" gives "a.OnStart".
    void Note(const char* what) { Journal().push_back(label + "." + what); }
    void OnCreate() override { Note("OnCreate"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnStart() override { Note("OnStart"); }
    void OnUpdate() override {
        ++updates;
        Note("OnUpdate");
    }
    void OnLateUpdate() override { Note("OnLateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

} // namespace testing_support
