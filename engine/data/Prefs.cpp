/*
 * Forwards each static call to the store that is current at that moment, so a switch takes effect
 * from the next call. Switching moves only a pointer: values set earlier stay in the store that
 * received them.
 */
#include "engine/data/Prefs.h"

namespace engine {

// Returns a reference so that SetCurrent can assign through it.
PrefsStore*& Prefs::CurrentSlot() {
    static PrefsStore* current = nullptr;
    return current;
}

PrefsStore& Prefs::MemoryStore() {
    static PrefsStore memory;
    return memory;
}

void Prefs::SetCurrent(PrefsStore* store) {
    // A store must be replaced here before it is destroyed, or later calls would reach a dead
    // object.
    CurrentSlot() = store;
}

PrefsStore* Prefs::Current() {
    PrefsStore* current = CurrentSlot();
    return current ? current : &MemoryStore();
}

int Prefs::GetInt(std::string_view key, int def) {
    return Current()->GetInt(key, def);
}
float Prefs::GetFloat(std::string_view key, float def) {
    return Current()->GetFloat(key, def);
}
std::string Prefs::GetString(std::string_view key, std::string_view def) {
    return Current()->GetString(key, def);
}
void Prefs::SetInt(std::string_view key, int value) {
    Current()->SetInt(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    Current()->SetFloat(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Current()->SetString(key, value);
}
bool Prefs::Has(std::string_view key) {
    return Current()->Has(key);
}
void Prefs::Delete(std::string_view key) {
    Current()->Delete(key);
}
void Prefs::DeleteAll() {
    Current()->DeleteAll();
}
void Prefs::Save() {
    Current()->Save();
}

} // namespace engine
