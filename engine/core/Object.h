// engine::Object — the base of everything a caller may keep a Ref to (scene objects and components).
//
// Every object owns one slot in a process-wide table. A slot carries a generation number that changes
// when the object is destroyed, so a stale handle can be detected instead of dereferenced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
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
    // Objects come and go by the thousand (a board is built and torn down whole), so their memory comes
    // from pools of equal-sized blocks: no general allocator work, and one instance's parts lie together.
    // Main thread only, as the id table is.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* block, std::size_t size, std::align_val_t alignment) noexcept;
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
