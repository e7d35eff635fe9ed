// engine::FrameStage — the stages of one frame, in the order they run. The whole order lives here and in
// World::RunFrame (engine/core/Frame.cpp); the frame-order test pins it.
//
// Engine modules add their per-frame work to a stage (World::AddHook); stages marked "built in" do the
// world's own work first (life-cycle calls, frame tasks, destroys), then run the hooks added to them.
// Hooks of one stage run in the order they were added; each stage has one owner in the engine, so that
// order only matters for hooks that tests or tools add.
#pragma once

#include <array>
#include <string_view>

namespace engine {

enum class FrameStage {
    Input = 0,            // the back-end delivers this frame's input (tests inject theirs here)
    Time = 1,             // the frame's time advances, so everything after sees this frame's time
    HostMessages = 2,     // the Android host's callback messages reach their receivers
    WebRequests = 3,      // finished web requests resume the tasks that wait on them
    InterfacePointer = 4, // presses on interface elements; it decides which presses the world gets
    WorldPointer = 5,     // presses, drags and releases on 2D colliders
    PhysicsStep = 6,      // built in: each fixed step of 0.02 s of scaled time, OnPhysicsStep then hooks
    AfterPhysics = 7,     // after the fixed steps: contact and trigger calls
    Start = 8,            // built in: pending OnStarts
    Update = 9,           // built in: OnUpdate
    Tasks = 10,           // built in: frame tasks resume (next frame, delays, conditions)
    LateUpdate = 11,      // built in: OnLateUpdate
    Layout = 12,          // interface layout, so the drawer sees this frame's changes in place
    Draw = 13,            // the back-end draws
    EndOfFrame = 14,      // built in: end-of-frame tasks, then hooks
    Destroys = 15,        // built in: deferred destroys
    SceneLoad = 16,       // built in: a requested scene load
};
// The older name of the same list.
using FramePhase = FrameStage;

inline constexpr std::array<FrameStage, 17> FrameStages = {
    FrameStage::Input,
    FrameStage::Time,
    FrameStage::HostMessages,
    FrameStage::WebRequests,
    FrameStage::InterfacePointer,
    FrameStage::WorldPointer,
    FrameStage::PhysicsStep,
    FrameStage::AfterPhysics,
    FrameStage::Start,
    FrameStage::Update,
    FrameStage::Tasks,
    FrameStage::LateUpdate,
    FrameStage::Layout,
    FrameStage::Draw,
    FrameStage::EndOfFrame,
    FrameStage::Destroys,
    FrameStage::SceneLoad,
};

// "input", "host messages", ... "scene load": for logs and tests.
std::string_view FrameStageName(FrameStage stage);

} // namespace engine
