/*
 * Runs coroutines as tasks that are resumed from two phases of the frame. Start() moves a
 * coroutine into a shared TaskState, lists it in start order and by owner, and runs it to its
 * first suspension. The wait awaiters record in that state which coroutine to resume and what it
 * waits for; ResumeFrameTasks() and ResumeEndOfFrame() read the record and continue through
 * ResumeState(). FinishTask() destroys the frames of a task that ended or was stopped, but its
 * list entry stays until Compact(), so the loops can index the list while tasks end. Nothing here
 * locks, so calls must come from one thread.
 */
#include "engine/tasks/Task.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

struct Scheduler {
    std::vector<std::shared_ptr<TaskState>> all; // in start order
    std::unordered_map<Component*, std::vector<std::shared_ptr<TaskState>>> byOwner;
    std::uint64_t serial = 0;
    bool dirty = false;
};

Scheduler& Tasks() {
    static Scheduler s;
    return s;
}

void ForgetOwner(const std::shared_ptr<TaskState>& state) {
    if (!state->owner)
        return;
    auto& map = Tasks().byOwner;
    auto it = map.find(state->owner);
    if (it != map.end()) {
        // Swap-remove by the stored slot: finishing many tasks of one owner stays linear.
        auto& list = it->second;
        std::size_t slot = state->ownerSlot;
        if (slot < list.size() && list[slot] == state) {
            // The last entry fills the gap and learns its new index: when B leaves A, B, C, then C
            // moves to slot 1. If the slot is already the last, the entry is assigned to itself
            // and popped.
            list[slot] = list.back();
            list[slot]->ownerSlot = slot;
            list.pop_back();
        }
        if (list.empty())
            map.erase(it);
    }
    // A null owner makes a later call return at once, as when FinishTask() follows StopAllOf() for
    // a task that was running.
    state->owner = nullptr;
}

// Frees the coroutine frames of a task that ended or was stopped. Never called while it runs.
void FinishTask(const std::shared_ptr<TaskState>& state) {
    if (state->root) {
        // The handle is taken out first, so code run by destructors in the frame finds no root to
        // destroy again. The promise holds a shared pointer back to the state, and destroying the
        // frame breaks that cycle.
        auto root = std::exchange(state->root, {});
        state->leaf = {};
        state->predicate = nullptr;
        state->awaited.reset();
        root.destroy();
    }
    ForgetOwner(state);
    Tasks().dirty = true;
}

void ResumeState(const std::shared_ptr<TaskState>& state) {
    if (state->done || state->stopped || !state->leaf)
        return;
    // The old wait is cleared before resume() because the coroutine records its next wait during
    // that call; clearing afterwards would lose it.
    state->wait = WaitKind::None;
    state->predicate = nullptr;
    state->awaited.reset();
    state->running = true;
    state->leaf.resume();
    state->running = false;
    // Catches both a normal end and a Stop() made during the step, which could only set the flag.
    if (state->done || state->stopped)
        FinishTask(state);
}

bool Ready(const TaskState& s) {
    const auto frame = Time::FrameCount();
    switch (s.wait) {
    case WaitKind::NextFrame:
        // A wait begun in frame 10 is not ready in frame 10, even if the task phase comes later in
        // that frame; it is ready from frame 11 on.
        return frame > s.frame;
    case WaitKind::ScaledTime:
        return frame > s.frame && Time::Elapsed() >= s.until - 1e-9;
    case WaitKind::RealTime:
        return frame > s.frame && Time::RealtimeSinceStartup() >= s.until - 1e-9;
    case WaitKind::Predicate:
        return !s.predicate || s.predicate();
    case WaitKind::OtherTask:
        // There is no frame test, so a waiter listed after the awaited task can continue in the
        // same pass, while one listed before it continues in a later pass.
        return !s.awaited || s.awaited->done || s.awaited->stopped;
    // EndOfFrame is left to ResumeEndOfFrame(). None means that no wait was recorded, so the task
    // phase has nothing to test.
    case WaitKind::EndOfFrame:
    case WaitKind::None:
        return false;
    }
    return false;
}

void Compact() {
    auto& s = Tasks();
    if (!s.dirty)
        return;
    s.all.erase(std::remove_if(s.all.begin(), s.all.end(), [](auto& t) { return t->done || t->stopped; }),
                s.all.end());
    s.dirty = false;
}

} // namespace

// ---- Task ----------------------------------------------------------------------------------------------

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (_handle)
            _handle.destroy();
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Task::~Task() {
    if (_handle)
        _handle.destroy();
}

std::coroutine_handle<>
Task::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    // A nested task hands control straight to its awaiting coroutine. Only the outermost one marks
    // the shared state done and returns to ResumeState(), which then frees the frames.
    if (p.continuation)
        return p.continuation;
    if (p.state)
        p.state->done = true;
    return std::noop_coroutine();
}

// The exception ends here, after which the coroutine reaches its final suspension as usual. A
// caller awaiting a failed nested task therefore continues as if it had ended normally.
void Task::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error(std::string("A frame task failed: ") + e.what());
    } catch (...) {
        Log::Error("A frame task failed with an unknown exception.");
    }
}

std::coroutine_handle<>
Task::NestedAwaiter::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    auto& childPromise = child.promise();
    childPromise.state = parent.promise().state;
    childPromise.continuation = parent;
    // The child becomes the coroutine to resume, so its own waits bring control back to it and not
    // to the parent.
    if (childPromise.state)
        childPromise.state->leaf = child;
    return child;
}

// ---- awaitables ----------------------------------------------------------------------------------------

bool WaitAwaiter::await_ready() const {
    if (kind == WaitKind::Predicate)
        return !predicate || predicate();
    return false;
}

void WaitAwaiter::await_suspend(std::coroutine_handle<Task::promise_type> h) {
    auto& state = h.promise().state;
    if (!state)
        return; // a task that was never started cannot be resumed; it stays suspended until destroyed
    // This also moves leaf back to the parent after a nested child ended, since FinalAwaiter
    // leaves it pointing at the child.
    state->leaf = h;
    state->wait = kind;
    state->frame = Time::FrameCount();
    if (kind == WaitKind::ScaledTime)
        state->until = Time::Elapsed() + seconds;
    else if (kind == WaitKind::RealTime)
        state->until = Time::RealtimeSinceStartup() + seconds;
    state->predicate = std::move(predicate);
}

WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame};
}
WaitAwaiter Delay(double seconds) {
    return {WaitKind::ScaledTime, seconds > 0 ? seconds : 0};
}
WaitAwaiter RealDelay(double seconds) {
    return {WaitKind::RealTime, seconds > 0 ? seconds : 0};
}
WaitAwaiter Until(std::function<bool()> predicate) {
    return {WaitKind::Predicate, 0, std::move(predicate)};
}
WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame};
}

// ---- TaskHandle ----------------------------------------------------------------------------------------

void TaskHandle::Stop() {
    if (_state)
        TaskScheduler::Stop(_state);
}

void TaskHandle::await_suspend(std::coroutine_handle<Task::promise_type> h) const {
    auto& state = h.promise().state;
    if (!state)
        return;
    state->leaf = h;
    state->wait = WaitKind::OtherTask;
    state->frame = Time::FrameCount();
    state->awaited = _state;
}

// ---- scheduler -----------------------------------------------------------------------------------------

TaskHandle TaskScheduler::Start(Component* owner, Task task) {
    if (!task.Valid())
        return {};
    // Release() empties the Task, so its destructor does not destroy the frame that the state now
    // owns.
    auto handle = task.Release();
    auto state = std::make_shared<TaskState>();
    state->owner = owner;
    state->root = handle;
    state->leaf = handle;
    state->serial = ++Tasks().serial;
    handle.promise().state = state;
    // Listed before the first step, so a stop by owner or StopEverything() called inside that step
    // already finds the task.
    Tasks().all.push_back(state);
    if (owner) {
        auto& list = Tasks().byOwner[owner];
        state->ownerSlot = list.size();
        list.push_back(state);
    }
    ResumeState(state); // the first step runs inside the call that starts the task
    return TaskHandle(state);
}

void TaskScheduler::Stop(const std::shared_ptr<TaskState>& state) {
    if (!state || state->done || state->stopped)
        return;
    // Destroying a coroutine while it executes is undefined behaviour, so a running task is only
    // marked here.
    state->stopped = true;
    if (!state->running)
        FinishTask(state);
    // A running task is finished by ResumeState as soon as it suspends.
}

void TaskScheduler::StopAllOf(Component* owner) {
    auto& map = Tasks().byOwner;
    auto it = map.find(owner);
    if (it == map.end())
        return;
    auto list = it->second; // Finish edits the map
    for (auto& state : list)
        Stop(state);
    // Running tasks keep their entry until they suspend; make sure the owner is gone from the map.
    for (auto& state : list)
        if (state->running)
            ForgetOwner(state);
}

void TaskScheduler::ResumeFrameTasks() {
    auto& s = Tasks();
    const std::size_t count = s.all.size(); // tasks started during this phase wait for the next frame
    // The second bound holds if a resumed task shrinks the list, for example by calling Count() or
    // StopEverything().
    for (std::size_t i = 0; i < count && i < s.all.size(); ++i) {
        // A copy, not a reference: a task started during the resume can reallocate the vector.
        auto state = s.all[i];
        if (state->done || state->stopped || state->running)
            continue;
        if (Ready(*state))
            ResumeState(state);
    }
    Compact();
}

void TaskScheduler::ResumeEndOfFrame() {
    auto& s = Tasks();
    const std::size_t count = s.all.size();
    for (std::size_t i = 0; i < count && i < s.all.size(); ++i) {
        auto state = s.all[i];
        if (state->done || state->stopped || state->running || state->wait != WaitKind::EndOfFrame)
            continue;
        ResumeState(state);
    }
    Compact();
}

void TaskScheduler::StopEverything() {
    // Works on a copy because destructors run by Stop() may change the list.
    auto all = Tasks().all;
    for (auto& state : all)
        Stop(state);
    Tasks().all.clear();
    Tasks().byOwner.clear();
    Tasks().dirty = false;
}

std::size_t TaskScheduler::Count() {
    Compact();
    return Tasks().all.size();
}

} // namespace engine
