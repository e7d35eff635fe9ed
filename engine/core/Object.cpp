#include "engine/core/Object.h"

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct SlotTable {
    std::vector<Slot> slots{Slot{}}; // slot 0 stays empty
    std::vector<std::uint32_t> freeSlots;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

} // namespace

Object::Object() {
    auto& table = Table();
    std::uint32_t index;
    if (!table.freeSlots.empty()) {
        index = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(table.slots.size());
        table.slots.push_back(Slot{});
    }
    table.slots[index].object = this;
    _id = ObjectId{index, table.slots[index].generation};
}

Object::~Object() {
    ReleaseId();
}

void Object::ReleaseId() {
    if (_id.slot == 0)
        return;
    auto& table = Table();
    Slot& slot = table.slots[_id.slot];
    if (slot.generation == _id.generation && slot.object == this) {
        slot.object = nullptr;
        ++slot.generation;
        table.freeSlots.push_back(_id.slot);
    }
    _id = ObjectId{};
}

Object* Object::Resolve(ObjectId id) {
    if (id.slot == 0)
        return nullptr;
    auto& table = Table();
    if (id.slot >= table.slots.size())
        return nullptr;
    const Slot& slot = table.slots[id.slot];
    return slot.generation == id.generation ? slot.object : nullptr;
}

} // namespace engine
