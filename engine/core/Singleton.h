// engine::Singleton<T> — the one slot a component that lives once per app keeps its instance in.
//
// The first live instance that claims the slot wins; the slot reads as empty once its holder is
// destroyed (it is a Ref). What a later duplicate does — stay inert, destroy its own object — is the
// caller's choice; ClaimForApp is the common "first wins, survives scene loads, duplicates go" form.
//
//   GameManager* GameManager::Instance() { return engine::Singleton<GameManager>::Get(); }
//   void GameManager::OnCreate() { if (!engine::Singleton<GameManager>::ClaimForApp(this)) ... }
//   void GameManager::OnDestroy() { engine::Singleton<GameManager>::Release(this); }
//
// As a static member it keeps a Part's field-like name: `static inline engine::Singleton<Constant>
// instance;` reads `Constant::instance.Get()`, `Constant::instance->...`, `if (!Constant::instance)`.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

template <class T> class Singleton {
public:
    // ---- the slot ----------------------------------------------------------------------------------
    static T* Get() { return Slot().Get(); } // none once the holder is destroyed
    static void Set(T* instance) { Slot() = instance; }

    // Takes the slot for `self` unless another live instance holds it. True when `self` holds it now.
    static bool Claim(T* self) {
        T* holder = Get();
        if (holder && holder != self)
            return false;
        Set(self);
        return true;
    }
    // Claim, and keep the winner's scene object across scene loads; a duplicate destroys its own scene
    // object (at the end of the frame) and the answer is false.
    static bool ClaimForApp(T* self) {
        if (!Claim(self)) {
            Destroy(self->Owner());
            return false;
        }
        self->Owner()->DontDestroyOnLoad();
        return true;
    }
    // Frees the slot when `self` holds it; a destroyed duplicate leaves the winner in place.
    static void Release(T* self) {
        if (Get() == self)
            Set(nullptr);
    }

    // ---- as a static member ------------------------------------------------------------------------
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    Singleton& operator=(T* instance) {
        Set(instance);
        return *this;
    }

private:
    static Ref<T>& Slot() {
        static Ref<T> slot;
        return slot;
    }
};

// An interface that one live component provides at a time (the tutorial's gates, the sound output), so
// a lower layer can call what a higher one implements. Reads as none once the provider is destroyed.
//
//   void TutorialView::OnCreate() { ... engine::Provided<TutorialGate>::Set(this, this); }
//   if (TutorialGate* gate = engine::Provided<TutorialGate>::Get()) ...
template <class I> class Provided {
public:
    static I* Get() { return S().owner ? S().provider : nullptr; }
    static void Set(Component* owner, I* provider) { S() = Slot{Ref<Component>(owner), provider}; }
    static void Release(const I* provider) { // when `provider` is the current one
        if (S().provider == provider)
            S() = Slot{};
    }

private:
    struct Slot {
        Ref<Component> owner;
        I* provider = nullptr;
    };
    static Slot& S() {
        static Slot slot;
        return slot;
    }
};

} // namespace engine
