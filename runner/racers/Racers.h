// The computer-driven racers: AIFollower runs after the player or from a start marker to an end marker,
// turning towards its goal, jumping over obstacles and freeing itself when stuck. AICharacterManager
// creates, tints, counts and removes the racers of a scene; AISpawner places more behind the player,
// once or at intervals, with an optional lifetime; AIFollowerFix keeps a racer from falling far behind;
// AIUIController is an optional tuning panel; AIDebugChecker logs the racers' state once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
// Forward declarations are enough because the classes here hold these types only through Ref,
// shared_ptr, pointers or task arguments. A source file that calls into one of them has to include
// its full header.
class SceneObject;
class Body;
class Animator;
class MeshView;
class Template;
class Button;
class Slider;
class Toggle;
class TextLabel;
} // namespace engine

namespace runner {

// The active object tagged "Player", or nullptr (callers retry every 0.2 s, at most 50 times).
engine::SceneObject* FindPlayer();

class AIFollower : public engine::Component {
public:
    // The fixed 32-bit type and explicit numbers keep each mode's value independent of the order
    // of the list. A new mode also needs a row in EnumNames at the end of the file, which pairs 0
    // with "FollowPlayer" and 1 with "GoToEnd".
    enum class AIMode : std::int32_t { FollowPlayer = 0, GoToEnd = 1 };

    AIMode aiMode = AIMode::FollowPlayer;
    float moveSpeed = 5;
    float jumpForce = 8;
    float detectionRange = 3;
    float jumpDistance = 2;
    float maxFollowDistance = 10;
    float minFollowDistance = 2;
    engine::Ref<engine::SceneObject> startPos;
    engine::Ref<engine::SceneObject> endPos;
    float arriveDistance = 1;
    bool loopPath = false;
    float stuckDetectionTime = 1;
    float minMoveDistance = 0.1f;
    float escapeForce = 5;
    engine::Color aiColor{0, 0, 1, 1};
    engine::Ref<engine::SceneObject> player;
    engine::Ref<engine::Body> rb;
    engine::Ref<engine::Animator> anim;
    std::vector<engine::Ref<engine::MeshView>> renderers;
    engine::Vec3 lastPosition{0, 0, 0};
    float stuckTimer = 0;
    bool isJumping = false;
    bool isGrounded = true;
    engine::Vec3 targetPoint{0, 0, 0};
    bool hasReachedEnd = false;
    void Fields(engine::FieldTable& t) override;

    // Static, so one event serves every racer in the program: a listener must use the pointer
    // argument to tell which racer it concerns. The event also outlives any single listener, so a
    // subscription should end before its listener does.
    static engine::Event<AIFollower*> OnAIDestroyed;
    static engine::Event<AIFollower*> OnReachedEnd;

    void SetColor(const engine::Color& color);
    void Jump();
    void Escape();
    void GoToStart(); // to the start marker's placement

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;
    void OnContactBegin(const engine::Contact& contact) override;
    void OnContactEnd(const engine::Contact& contact) override;

private:
    // At one try every 0.2 s and at most 50 tries, the search lasts about 50 x 0.2 = 10 seconds,
    // so a player that appears later than that is missed.
    engine::Task WaitForPlayer();
    engine::Task JumpCooldown();
    void Begin();
    void Steer(const engine::Vec3& target, float speed, float dt);
    bool _running = false;
    std::vector<engine::Color> _baseColors;
};

class AICharacterManager : public engine::Component {
public:
    std::shared_ptr<engine::Template> aiTemplate;
    AIFollower::AIMode aiMode = AIFollower::AIMode::FollowPlayer;
    std::int32_t initialAICount = 2;
    std::int32_t maxAICount = 5;
    // Eight opaque colours, more than the default maxAICount of 5. The list can be edited and the
    // cap raised, and vector indexing is unchecked, so an index into it has to be kept below its
    // current size.
    std::vector<engine::Color> aiColors{{1, 0, 0, 1},    {0, 1, 0, 1},   {1, 0.92156863f, 0.015686275f, 1},
                                        {0, 1, 1, 1},    {1, 0, 1, 1},   {1, 0.5f, 0, 1},
                                        {0.5f, 0, 1, 1}, {0, 1, 0.5f, 1}};
    engine::Vec3 spawnOffset{0, 0, -5};
    float spawnSpacing = 2;
    engine::Ref<engine::SceneObject> startPosition;
    engine::Ref<engine::SceneObject> endPosition;
    bool loopPath = false;
    float aiMoveSpeed = 5;
    float aiJumpForce = 8;
    float followDistance = 10;
    bool autoSpawnOnStart = true;
    std::vector<engine::Ref<AIFollower>> activeAIs;
    engine::Ref<engine::SceneObject> player;
    bool isInitialized = false;
    void Fields(engine::FieldTable& t) override;

    // These events are separate objects from those in AIFollower, even where the name is the same:
    // subscribing to OnAIDestroyed here does not subscribe to AIFollower::OnAIDestroyed, or the
    // reverse.
    static engine::Event<AIFollower*> OnAICreated;
    static engine::Event<AIFollower*> OnAIDestroyed;
    static engine::Event<AIFollower*> OnAIReachedEnd;
    static engine::Event<int> OnAICountChanged;

    int ActiveAICount() const;
    // Returns a new vector, so adding or removing racers while looping over the result does not
    // disturb the loop's iterators. The elements are raw pointers, though, and one whose racer has
    // been destroyed must not be used.
    std::vector<AIFollower*> ActiveAIs() const;
    void GenerateInitialAIs();
    AIFollower* CreateAI(int index);
    void AddAI();
    void RemoveAI(AIFollower* ai);
    void RemoveLastAI();
    void RemoveAllAIs();
    void SetAICount(int count);
    AIFollower* GetRandomAI() const;
    AIFollower* GetNearestAI(const engine::Vec3& position) const;
    void UpdateAllAITargets();
    void SetAISpeed(float speed);
    void SetAIJumpForce(float force);
    engine::Vec3 SpawnPosition(int index) const;

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Task WaitForPlayer();
    void Initialise();
    void Prune();
    // One token per subscription, kept in members so that they outlast the call that subscribes.
    // Both are 0 until then.
    engine::EventToken _destroyedToken = 0, _reachedToken = 0;
};

// The template, spacing and offset here are the spawner's own. Changing the fields of the same
// name in AICharacterManager does not alter them.
class AISpawner : public engine::Component {
public:
    std::shared_ptr<engine::Template> aiTemplate;
    std::int32_t spawnCount = 3;
    float spawnSpacing = 3;
    engine::Vec3 spawnOffset{0, 0, -8};
    bool continuousSpawn = false;
    float spawnInterval = 5;
    bool spawnBehindPlayer = true;
    float faceDirection = 1;
    bool playSpawnEffect = true;
    std::shared_ptr<engine::Template> spawnEffectTemplate;
    float effectDuration = 1;
    float aiLifetime = 0;
    bool autoRespawn = true;
    bool debugMode = false;
    engine::Ref<AICharacterManager> aiManager;
    engine::Ref<engine::SceneObject> player;
    bool isInitialized = false;
    std::int32_t spawnedCount = 0;
    void Fields(engine::FieldTable& t) override;

    static engine::Event<engine::SceneObject*> OnAISpawned;

    void ManualSpawn();
    // Clears only the counter. Racers already placed stay in the scene, and isInitialized and any
    // running task are left as they are.
    void ResetSpawner() { spawnedCount = 0; }
    engine::SceneObject* SpawnOne();

protected:
    void OnStart() override;

private:
    engine::Task WaitForPlayer();
    engine::Task SpawnAfter(float seconds);
    engine::Task Continuous();
    // The Ref is taken by value so that the task owns its copy while it waits. A reference
    // parameter could dangle once the caller has returned.
    engine::Task Lifetime(engine::Ref<engine::SceneObject> racer);
    void Initialise();
};

class AIFollowerFix : public engine::Component {
public:
    // A separate value from AIFollower::moveSpeed. Both start at 5, so changing one default alone
    // makes them differ.
    float moveSpeed = 5;
    bool forceOverrideSpeed = true;
    bool autoFindPlayer = true;
    engine::Ref<engine::SceneObject> manualTarget;
    engine::Ref<AIFollower> aiFollower;
    engine::Ref<engine::SceneObject> target;
    void Fields(engine::FieldTable& t) override;

protected:
    void OnStart() override;
    void OnUpdate() override;
};

// A plain copy of the panel's values, with no link back to it. The default speed and jumpForce of
// 0 lie below the panel's minimums of 1 and 3, so begin with GetCurrentSettings and change single
// members rather than filling in an empty struct.
struct AIUISettings {
    std::int32_t aiCount = 0;
    float speed = 0;
    float jumpForce = 0;
    bool followEnabled = true;
    bool jumpEnabled = true;
    bool continuousSpawnEnabled = false;
};

class AIUIController : public engine::Component {
public:
    engine::Ref<engine::TextLabel> aiCountText;
    engine::Ref<engine::Button> addButton, removeButton, clearAllButton, generateAllButton;
    engine::Ref<engine::Slider> speedSlider;
    engine::Ref<engine::TextLabel> speedText;
    engine::Ref<engine::Slider> jumpForceSlider;
    engine::Ref<engine::TextLabel> jumpForceText;
    engine::Ref<engine::Toggle> followToggle, jumpToggle, continuousSpawnToggle;
    // The ranges contain the racers' defaults: speed 5 lies (5 - 1) / 14, about 29%, along its
    // range, and jump force 8 lies (8 - 3) / 12, about 42%, along its own.
    float minSpeed = 1, maxSpeed = 15, minJumpForce = 3, maxJumpForce = 15;
    float smoothTime = 0.3f;
    bool showPanel = true;
    engine::Ref<engine::SceneObject> panel;
    engine::Ref<AICharacterManager> aiManager;
    engine::Ref<AISpawner> aiSpawner;
    bool isInitialized = false;
    float targetSpeed = 0, targetJumpForce = 0;
    void Fields(engine::FieldTable& t) override;

    void TogglePanel();
    AIUISettings GetCurrentSettings() const;
    void ApplySettings(const AIUISettings& settings);
    void OnSpeedChanged(float v);
    void OnJumpForceChanged(float v);

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    engine::Task FindManager();
    // One routine serves both values: true selects the speed, false the jump force.
    engine::Task Smooth(bool speed);
    void SetUp();
    void Refresh();
    // Two handles, so that the speed and jump force tasks can be tracked independently.
    engine::TaskHandle _speedTask, _jumpTask;
};

class AIDebugChecker : public engine::Component {
protected:
    void OnStart() override;

private:
    engine::Task Check();
};

} // namespace runner

// This stands outside namespace runner because a specialisation must be declared in a namespace
// enclosing its template. It belongs in the header, since it has to be visible before any code
// uses EnumNames for AIMode.
template <> struct engine::EnumNames<runner::AIFollower::AIMode> {
    static const std::vector<std::pair<runner::AIFollower::AIMode, const char*>>& Get() {
        using T = runner::AIFollower::AIMode;
        // Built once, on the first call, and kept until the program ends, so the returned
        // reference stays valid for callers.
        static const std::vector<std::pair<T, const char*>> names{{T::FollowPlayer, "FollowPlayer"},
                                                                  {T::GoToEnd, "GoToEnd"}};
        return names;
    }
};
