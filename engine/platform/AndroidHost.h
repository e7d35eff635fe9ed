// engine::AndroidHost — the app's Android host activity, reached by method name.
//
// Obtain it afresh for every call (Platform::CurrentActivity); there is none off Android. A host that
// lacks a method or fails inside it throws HostError; Platform::CallHost, the engine's edge, turns that
// into a HostResult, so the bridge and the Parts never see an exception.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using HostValue = std::variant<std::monostate, int, bool, std::string>;
enum class HostReturn { Void, Int, Bool, String };

class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a host call gave: the value, or why there is none.
struct HostResult {
    bool ok = false;
    HostValue value;
    std::string error; // "no host activity is available", or the host's own failure text
};

class AndroidHost {
public:
    virtual ~AndroidHost() = default;
    // Calls the instance method `method` with `args` and waits for its result.
    virtual HostValue Call(const std::string& method, const std::vector<HostValue>& args,
                           HostReturn returns) = 0;
};

std::string HostValueText(const HostValue& value); // for logs: "", "12", "True", "text"

// A host for tests and the desktop simulator: records every call and answers from a table.
class ScriptedHost : public AndroidHost {
public:
    struct CallRecord {
        std::string method;
        std::vector<HostValue> args;
        HostReturn returns;
    };

    HostValue Call(const std::string& method, const std::vector<HostValue>& args,
                   HostReturn returns) override;

    void Answer(const std::string& method, HostValue value);      // what a query returns
    void Fail(const std::string& method, const std::string& why); // the method throws
    void OnCall(const std::string& method, std::function<void(const std::vector<HostValue>&)> action);
    const std::vector<CallRecord>& Calls() const { return _calls; }
    std::vector<std::string> CallNames() const;
    int CallCount(const std::string& method) const;
    void ClearCalls() { _calls.clear(); }

private:
    std::vector<CallRecord> _calls;
    std::map<std::string, HostValue> _answers;
    std::map<std::string, std::string> _failures;
    std::map<std::string, std::function<void(const std::vector<HostValue>&)>> _actions;
};

} // namespace engine
