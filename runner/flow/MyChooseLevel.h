// runner::MyChooseLevel — the mode chooser menu. Its children are the level buttons, numbered from 1;
// child 0 of a button is its lock, shown while the button's number is in the locked list. The list lives
// in the store: "select_one" is its length (-1 before the first use, when 2..10 are locked) and
// "select_one" + i its entries. A locked level opens after a rewarded video; every way out stores
// "Scene" (and "SelectedLevel" for a level) and goes through "Splash".
#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace runner {

class MyChooseLevel : public engine::Component {
public:
    static inline std::vector<int> locked_Buttom; // the locked button numbers

    void Fields(engine::FieldTable& t) override;

    void selectLevel(int temp); // the button numbered temp + 1
    void selectRun();
    void selectExplore();

    static void LoadList();
    static void SaveList(int removed);
    static bool IsLocked(int number);
    void ShowLocks() const;

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    static void EnterLevel(int temp);
    static void EnterMode(int scene);
};

} // namespace runner
