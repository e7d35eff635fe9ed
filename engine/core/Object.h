// engine::Object — the base of everything a caller may keep a Ref to (scene objects and components).
//
// Every object owns one slot in a process-wide table. A slot carries a generation number that changes
// when the object is destroyed, so a stale handle can be detected instead of dereferenced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct ObjectId {
    std::uint32_t slot = 0; // 0 is never used: a default id is empty
    std::uint32_t generation = 0;
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return _id; }
    // The object that lives in `id`'s slot, or nullptr when it was destroyed (or never existed).
    static Object* Resolve(ObjectId id);

protected:
    // Frees the slot at once: every Ref to this object reads as empty from here on.
    void ReleaseId();

private:
    friend class World;
    ObjectId _id;
};

} // namespace engine
