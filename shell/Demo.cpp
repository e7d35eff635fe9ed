#include "shell/Demo.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"

#include <string>
#include <variant>

namespace shell {

namespace {

// The host may send the state as a number, a flag text or nothing; only a clear "yes" means online.
bool Available(const engine::MessageArg& arg) {
    if (auto* i = std::get_if<int>(&arg))
        return *i != 0;
    if (auto* f = std::get_if<float>(&arg))
        return *f != 0;
    if (auto* s = std::get_if<std::string>(&arg))
        return *s == "1" || *s == "true" || *s == "True";
    return false;
}

} // namespace

void Demo::Fields(engine::FieldTable& t) {
    t.Add("internetPanel", internetPanel);
    t.Add("internet", internet);
}

void Demo::OnCreate() {
    instance.Claim(this);
    Owner()->DontDestroyOnLoad();
    RegisterMessage("MyListener", [this](const engine::MessageArg& arg) { MyListener(Available(arg)); });
    RegisterMessage("CheckInternetConn", [this] { CheckInternetConn(); });
}

void Demo::MyListener(bool isInternetAvailable) {
    if (internetPanel)
        internetPanel->SetActive(!isInternetAvailable);
    engine::Log::Info(isInternetAvailable ? "Internet is Available" : "Internet is not Available");
}
} // namespace shell
