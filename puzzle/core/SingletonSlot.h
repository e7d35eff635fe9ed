// Tessary::SingletonSlot<T> — where a component that lives once per app keeps its instance: the first
// one created wins and survives scene loads; a later duplicate destroys its own scene object.
//
//   void AudioManager::OnCreate() {
//       if (!SingletonSlot<AudioManager>::Claim(this)) { _inert = true; return; }
//       ...
//   void AudioManager::OnDestroy() { SingletonSlot<AudioManager>::Release(this); }
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Tessary {

template <class T> class SingletonSlot {
public:
    static T* Get() { return Slot().Get(); } // none once the holder is destroyed
    static void Set(T* instance) { Slot() = instance; }

    // Takes the slot for `self` and keeps its scene object across scene loads, unless another live
    // instance holds it: then `self`'s scene object is destroyed (at the end of the frame) and the
    // answer is false.
    static bool Claim(T* self) {
        T* holder = Get();
        if (holder && holder != self) {
            engine::Destroy(self->Owner());
            return false;
        }
        Set(self);
        self->Owner()->DontDestroyOnLoad();
        return true;
    }
    // Frees the slot when `self` holds it; a destroyed duplicate leaves the winner in place.
    static void Release(T* self) {
        if (Get() == self)
            Set(nullptr);
    }

private:
    static engine::Ref<T>& Slot() {
        static engine::Ref<T> slot;
        return slot;
    }
};

} // namespace Tessary
