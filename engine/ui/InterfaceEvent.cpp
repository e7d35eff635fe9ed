/*
 * Delivers scene-bound listeners' messages and converts those listeners from and to JSON. Invoking
 * resolves the target, picks the authored argument or the event's value, and sends the message;
 * problems end in a warning, so the event's remaining listeners still get their turn. Reading
 * reports errors through the field table and carries on, so one pass can name several mistakes in
 * a listener.
 */
#include "engine/ui/InterfaceEvent.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace {

// Words the start of a warning; a null or ownerless source gets a general phrase instead of a type
// and path.
std::string Describe(const Component* source) {
    if (!source || !source->Owner())
        return "An interface event";
    return source->TypeName() + " " + source->Owner()->Path();
}

} // namespace

void InvokePersistentListener(const PersistentListener& listener, const MessageArg& eventValue,
                              const Component* source) {
    SceneObject* target = listener.target.Get();
    if (!target) {
        Log::Warning(Describe(source) + ": the target of the listener \"" + listener.message +
                     "\" no longer exists.");
        return;
    }
    // Monostate means no argument was authored. An authored 0 or empty text is a value of its own
    // and replaces the event's.
    const MessageArg& arg =
        std::holds_alternative<std::monostate>(listener.argument) ? eventValue : listener.argument;
    if (!target->SendMessage(listener.message, arg))
        Log::Warning(Describe(source) + ": nothing on " + target->Path() + " handles \"" + listener.message +
                     "\".");
}

bool ReadPersistentListener(const Json& j, PersistentListener& out, FieldTable& t) {
    if (!j.is_object()) {
        t.Error("expects a listener {\"target\": ..., \"message\": ...}, found " + JsonTypeName(j));
        return false;
    }
    bool ok = true;
    for (auto& [key, value] : j.items()) {
        if (key == "target") {
            // The read stands before `&& ok` so that it still runs, and reports, after an earlier
            // field has failed.
            ok = FieldCodec<Ref<SceneObject>>::Read(value, out.target, t) && ok;
        } else if (key == "message") {
            ok = FieldCodec<std::string>::Read(value, out.message, t) && ok;
        } else if (key == "argument") {
            if (value.is_null())
                out.argument = std::monostate{};
            else if (value.is_boolean())
                out.argument = value.get<bool>() ? 1 : 0;
            else if (value.is_number_integer() || value.is_number_unsigned())
                out.argument = value.get<int>();
            else if (value.is_number())
                out.argument = value.get<float>();
            else if (value.is_string())
                out.argument = value.get<std::string>();
            else {
                t.Error("a listener's \"argument\" must be a number, a text or true/false");
                ok = false;
            }
        } else if (key != "comment") {
            t.Error("a listener has no field \"" + key + "\"");
            ok = false;
        }
    }
    // Catches a missing message as well as an empty one. On failure `out` may be partly filled, so
    // callers go by the result.
    if (out.message.empty()) {
        t.Error("a listener needs a \"message\"");
        ok = false;
    }
    return ok;
}

Json WritePersistentListener(const PersistentListener& listener, FieldTable& t) {
    Json out = Json::object();
    out["target"] = FieldCodec<Ref<SceneObject>>::Write(listener.target, t);
    out["message"] = listener.message;
    std::visit(
        [&out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // Leaving the key out keeps "pass the event's value" intact when the listener is read
            // again.
            if constexpr (!std::is_same_v<V, std::monostate>)
                out["argument"] = v;
        },
        listener.argument);
    return out;
}

} // namespace engine
