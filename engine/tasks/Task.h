// engine::Task — frame tasks as C++20 coroutines.
//
//   Task Blink(float seconds) { while (true) { co_await Delay(seconds); Toggle(); } }
//   ...  StartTask(Blink(0.5f));
//
// A task belongs to the component that started it and is destroyed, without running any further, when
// that component is disabled, deactivated or destroyed. Its first step runs at once, inside StartTask.
// Suspended tasks resume in the frame's task phase (after OnUpdate), EndOfFrame() ones after drawing.
// A task may `co_await` another Task (it runs as a nested step and the caller continues when it ends)
// or the TaskHandle of a separately started task (the caller waits until that one ends or is stopped).
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;
struct TaskState;

class [[nodiscard]] Task {
public:
    struct promise_type {
        std::shared_ptr<TaskState> state;     // shared by every coroutine of one started task
        std::coroutine_handle<> continuation; // the awaiting coroutine of a nested task

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _handle(h) {}
    Task(Task&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool Valid() const { return static_cast<bool>(_handle); }
    Handle Release() { return std::exchange(_handle, {}); }

    // Awaiting a Task runs it as a nested step of the awaiting task.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{_handle}; }

private:
    Handle _handle;
};

// ---- what a task waits for ---------------------------------------------------------------------------
enum class WaitKind { None, NextFrame, ScaledTime, RealTime, Predicate, EndOfFrame, OtherTask };

struct TaskState {
    Component* owner = nullptr;   // cleared when the owner stops its tasks
    std::coroutine_handle<> root; // owned: destroyed when the task ends or is stopped
    std::coroutine_handle<> leaf; // the coroutine to resume
    WaitKind wait = WaitKind::None;
    double until = 0;       // ScaledTime / RealTime deadline
    std::int64_t frame = 0; // the frame in which the wait began
    std::function<bool()> predicate;
    std::shared_ptr<TaskState> awaited; // OtherTask
    bool running = false;               // inside resume(): stopping only marks it
    bool stopped = false;
    bool done = false;
    std::uint64_t serial = 0;
    std::size_t ownerSlot = 0; // index in the owner's task list
};

// A handle to a started task: stop it, ask whether it still runs, or co_await it.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> state) : _state(std::move(state)) {}
    bool IsRunning() const { return _state && !_state->done && !_state->stopped; }
    explicit operator bool() const { return IsRunning(); }
    void Stop();
    const std::shared_ptr<TaskState>& State() const { return _state; }

    bool await_ready() const noexcept { return !IsRunning(); }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const;
    void await_resume() const noexcept {}

private:
    std::shared_ptr<TaskState> _state;
};

// ---- awaitables --------------------------------------------------------------------------------------
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> predicate;
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<Task::promise_type> h);
    void await_resume() const noexcept {}
};

WaitAwaiter NextFrame();
WaitAwaiter Delay(double seconds);                  // scaled time; 0 (or less) still waits one frame
WaitAwaiter RealDelay(double seconds);              // wall-clock seconds, unaffected by the time scale
WaitAwaiter Until(std::function<bool()> predicate); // checked at once, then once per frame
WaitAwaiter EndOfFrame();                           // after drawing, before deferred destroys

// ---- the scheduler (driven by the app's frame loop) ---------------------------------------------------
class TaskScheduler {
public:
    static TaskHandle Start(Component* owner, Task task);
    static void StopAllOf(Component* owner);
    static void Stop(const std::shared_ptr<TaskState>& state);
    static void ResumeFrameTasks(); // the task phase
    static void ResumeEndOfFrame(); // the end-of-frame phase
    static void StopEverything();   // app teardown
    static std::size_t Count();     // live tasks
};

} // namespace engine
