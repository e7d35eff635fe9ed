/*
 * Runs the computer-controlled racers: how they move, how they are created and removed, and the
 * panel and checks around them. A racer waits for the player, then senses ground, obstacles and
 * being stuck in its frame update and moves its body in the physics step. AICharacterManager keeps
 * a capped list of racers and passes its settings on to them, while AISpawner builds racers
 * straight from a template, outside that list. Racers report through static events, which the
 * manager subscribes to when it initialises and drops when destroyed. The panel acts on the
 * manager and reads its values back each frame.
 */
#include "runner/racers/Racers.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Template.h"
#include "engine/physics3d/Body.h"
#include "engine/physics3d/Collider.h"
#include "engine/physics3d/Contact.h"
#include "engine/physics3d/Physics.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace runner {

using engine::Log;
using engine::Vec3;

namespace {

constexpr float FeetBelowRoot = 0.5f; // the jointed body's soles are this far below its root
// Shared by the three player waits below: 50 tries, 0.2 seconds apart, give the player about 10
// seconds to appear.
constexpr int PlayerTries = 50;
constexpr double PlayerRetry = 0.2;

std::string PositionText(const Vec3& p) {
    return engine::Format("({0:F2}, {1:F2}, {2:F2})", p.x, p.y, p.z);
}

Vec3 Flat(const Vec3& v) {
    return {v.x, 0, v.z};
}

const char* OnOff(bool on) {
    return on ? "开启" : "关闭";
}

} // namespace

// Null while no object carries the tag, which is why the callers that start with the scene retry
// instead of looking once.
engine::SceneObject* FindPlayer() {
    return engine::World::Get().FindWithTag("Player");
}

// ---- AIFollower -------------------------------------------------------------------------------------------

engine::Event<AIFollower*> AIFollower::OnAIDestroyed;
// Static, so one subscription hears all racers, and a subscriber that goes away has to unsubscribe
// itself, as AICharacterManager::OnDestroy does.
engine::Event<AIFollower*> AIFollower::OnReachedEnd;

void AIFollower::Fields(engine::FieldTable& t) {
    t.Add("aiMode", aiMode);
    t.Add("moveSpeed", moveSpeed);
    t.Add("jumpForce", jumpForce);
    t.Add("detectionRange", detectionRange);
    t.Add("jumpDistance", jumpDistance);
    t.Add("maxFollowDistance", maxFollowDistance);
    t.Add("minFollowDistance", minFollowDistance);
    t.Add("startPos", startPos);
    t.Add("endPos", endPos);
    t.Add("arriveDistance", arriveDistance);
    t.Add("loopPath", loopPath);
    t.Add("stuckDetectionTime", stuckDetectionTime);
    t.Add("minMoveDistance", minMoveDistance);
    t.Add("escapeForce", escapeForce);
    t.Add("aiColor", aiColor);
    t.Add("player", player);
}

void AIFollower::OnStart() {
    StartTask(WaitForPlayer());
}

// Holds the racer idle until a player exists, in GoToEnd mode too. An already assigned player
// skips the loop, and Begin then runs without a delay.
engine::Task AIFollower::WaitForPlayer() {
    for (int i = 0; !player && i < PlayerTries; ++i) {
        if (engine::SceneObject* p = FindPlayer()) {
            player = p;
            break;
        }
        Log::Warning(engine::Format("AIFollower: 未找到玩家，第{0}次重试", i + 1));
        co_await engine::Delay(PlayerRetry);
    }
    // The loop ends on a delay, so one last look is taken before giving up. A racer without a
    // player removes itself.
    if (!player && !(player = FindPlayer())) {
        Log::Error("AIFollower: 找不到玩家，销毁AI");
        engine::Destroy(Owner());
        co_return;
    }
    Begin();
}

// Gathers the racer's parts and its route, then opens the gate for OnUpdate and OnPhysicsStep. It
// runs once, from WaitForPlayer.
void AIFollower::Begin() {
    rb = GetComponent<engine::Body>();
    anim = Owner()->GetComponentInChildren<engine::Animator>();
    renderers.clear();
    for (engine::MeshView* view : Owner()->GetComponentsInChildren<engine::MeshView>(true))
        renderers.emplace_back(view);
    lastPosition = GetTransform()->Position();
    SetColor(aiColor);
    if (aiMode == AIMode::GoToEnd) {
        engine::World& world = engine::World::Get();
        // Markers that were assigned beforehand, for example by CreateAI, win over the scene
        // lookup by name.
        if (!startPos)
            startPos = world.Find("AiStartPos");
        if (!endPos)
            endPos = world.Find("AiEndPos");
        if (startPos)
            GoToStart();
        // targetPoint is a copy of the marker's position, so moving the marker later does not
        // redirect a racer that is already under way. If the marker is missing now, OnUpdate keeps
        // looking for it.
        if (endPos)
            targetPoint = endPos->GetTransform()->Position();
        else
            Log::Warning("AIFollower: 未找到终点 AiEndPos");
        hasReachedEnd = false;
    }
    // Set last: both update methods return early until then, so neither sees a half-prepared
    // racer.
    _running = true;
}

void AIFollower::GoToStart() {
    engine::SceneObject* start = startPos.Get();
    if (!start)
        return;
    engine::Transform* marker = start->GetTransform();
    // With a body, the body is what gets moved, and its velocity is cleared so that a new lap does
    // not start with the speed of the last one.
    if (engine::Body* body = rb.Get()) {
        body->SetPosition(marker->Position());
        body->SetRotation(marker->Rotation());
        body->SetVelocity({0, 0, 0});
    } else {
        GetTransform()->SetPosition(marker->Position());
        GetTransform()->SetRotation(marker->Rotation());
    }
    // Without this the jump back to the start would count as movement in the next stuck test and
    // in the run animation.
    lastPosition = marker->Position();
}

void AIFollower::SetColor(const engine::Color& color) {
    aiColor = color;
    // The parts' own colours are recorded once, before the first tint. Later calls blend from
    // these originals, so repeated colouring does not drift. With an original channel of 1.0 and a
    // racer channel of 0.2 the result is 0.6, however often it is applied.
    if (_baseColors.size() != renderers.size()) {
        _baseColors.clear();
        // A renderer that has gone still gets an entry, white, because the two lists are matched
        // by index.
        for (auto& r : renderers)
            _baseColors.push_back(r ? r->material.color : engine::Color::White());
    }
    // A tint keeps the body's own shading: halfway from each part's colour to the racer's.
    for (std::size_t i = 0; i < renderers.size(); ++i)
        if (engine::MeshView* view = renderers[i].Get())
            view->SetColor(engine::Lerp(_baseColors[i], color, 0.5f));
}

// Senses and decides, while OnPhysicsStep does the walking. The order matters: the stuck test
// needs the previous position, the ground ray must come before the jump decisions because Jump
// refuses without ground, and the animation is chosen after them so that a new jump shows in the
// same frame.
void AIFollower::OnUpdate() {
    engine::Body* body = rb.Get();
    if (!_running || !body)
        return;
    // Catches a target that was created late or lost. A GoToEnd racer carries on without its
    // marker, but a follower without a player skips the rest of the frame.
    if (aiMode == AIMode::GoToEnd && !endPos && !hasReachedEnd) {
        endPos = engine::World::Get().Find("AiEndPos");
        if (endPos)
            targetPoint = endPos->GetTransform()->Position();
    } else if (aiMode == AIMode::FollowPlayer && !player) {
        player = FindPlayer();
        if (!player)
            return;
    }
    float dt = engine::Time::DeltaTime();
    Vec3 here = GetTransform()->Position();
    float moved = glm::distance(here, lastPosition);
    // Movement is measured per frame, not per second. A single frame of at least minMoveDistance
    // clears the timer, and a frame with no elapsed time leaves it as it is.
    if (moved < minMoveDistance && dt > 0) {
        stuckTimer += dt;
        if (stuckTimer > stuckDetectionTime) {
            Log::Info(engine::Format("{0} 卡住了，尝试脱困", Name()));
            Escape();
            // Starting from zero gives the escape a full stuckDetectionTime to work before the
            // next attempt.
            stuckTimer = 0;
        }
    } else if (moved >= minMoveDistance) {
        stuckTimer = 0;
    }
    // The ray starts 0.1 above the soles and is 1.5 long, so ground up to 1.4 below the soles
    // still counts as standing on it.
    Vec3 feet = here - Vec3(0, FeetBelowRoot, 0);
    isGrounded = engine::Physics::Raycast(feet + Vec3(0, 0.1f, 0), {0, -1, 0}, 1.5f).has_value();
    // Flattened so that a tilted body still looks along the horizon. A body facing straight up or
    // down keeps the near-zero vector, as normalising it would divide by almost nothing.
    Vec3 forward = Flat(GetTransform()->Forward());
    if (glm::length(forward) > 0.00001f)
        forward = glm::normalize(forward);
    Vec3 eye = feet + Vec3(0, 0.5f, 0);
    if (isGrounded && !isJumping) {
        // Three rays at the root's height fan out left, ahead and right. One tagged hit within
        // detectionRange is enough, and the break avoids pointless further casts.
        for (float angle : {-30.f, 0.f, 30.f}) {
            Vec3 ray = glm::angleAxis(glm::radians(angle), Vec3(0, 1, 0)) * forward;
            auto hit = engine::Physics::Raycast(eye, ray, detectionRange);
            engine::SceneObject* other = hit && hit->collider ? hit->collider->Owner() : nullptr;
            if (other && (other->CompareTag("Ground") || other->CompareTag("Obstacle"))) {
                Jump();
                break;
            }
        }
    }
    if (isGrounded && !isJumping && !engine::Physics::Raycast(eye, forward, jumpDistance))
        Jump();
    if (engine::Animator* a = anim.Get()) {
        // Stays null when the racer is off the ground without having jumped, such as when it falls
        // off an edge, and the current clip then plays on. On the ground, 0.05 units in 0.02
        // seconds is 2.5 units per second, above the 0.1 limit, so RUN is chosen.
        const char* state = nullptr;
        if (isJumping)
            state = "JUMP";
        else if (isGrounded)
            state = dt > 0 && moved / dt > 0.1f ? "RUN" : "IDLE";
        // Play is called on a change of state only, so a running clip is not started afresh each
        // frame.
        if (state && !a->IsInState(state))
            a->Play(state);
    }
    // Updated after its last use above, so that the next frame measures its distance from here.
    lastPosition = here;
}

// Ignored in the air and during the cooldown, so callers may ask freely. The vertical speed is
// replaced, not added to, which makes the take-off the same whether the racer was rising or
// falling, and the horizontal speed is kept.
void AIFollower::Jump() {
    engine::Body* body = rb.Get();
    if (!body || !isGrounded || isJumping)
        return;
    isJumping = true;
    Vec3 v = body->Velocity();
    body->SetVelocity({v.x, jumpForce, v.z});
    StartTask(JumpCooldown());
    Log::Info(engine::Format("{0} 跳跃", Name()));
}

// Holds isJumping for at least 0.7 seconds, and for as long as the racer is in the air.
engine::Task AIFollower::JumpCooldown() {
    // The ground ray still reaches the floor just after take-off. Without this first wait the
    // landing test could pass at once.
    co_await engine::Delay(0.5);
    co_await engine::Until([this] { return isGrounded; });
    co_await engine::Delay(0.2);
    isJumping = false;
}

// Pushes the stuck racer in a random horizontal direction and adds a hop when it stands on ground.
void AIFollower::Escape() {
    Vec3 r = engine::Random::InsideUnitSphere();
    r.y = 0;
    float len = glm::length(r);
    // Scaling to length 1 makes the push equally strong whatever point was drawn. A point almost
    // on the vertical axis has no usable direction and gives no push.
    Vec3 dir = len < 0.00001f ? Vec3(0) : r / len;
    if (engine::Body* body = rb.Get())
        body->AddForce(dir * escapeForce, engine::ForceMode::Impulse);
    if (isGrounded)
        Jump();
}

// Takes one step towards the target and turns to face it. With speed 0 it only turns. The caller
// must have checked that the body exists.
void AIFollower::Steer(const Vec3& target, float speed, float dt) {
    engine::Body* body = rb.Get();
    Vec3 here = body->Position();
    Vec3 to = target - here;
    float d = glm::length(to);
    Vec3 u = d > 0.00001f ? to / d : Vec3(0);
    // The vector is flattened after being scaled in three dimensions, so a height difference
    // shortens the step. For a target 3 ahead and 4 up, the distance is 5 and the flat part 0.6,
    // so a speed of 5 covers 3 units per second along the ground.
    Vec3 flat = Flat(u);
    if (speed > 0)
        body->MovePosition(here + flat * speed * dt);
    // A target straight above or below leaves no horizontal direction to look in, so the present
    // facing is kept.
    if (glm::length(flat) > 0.00001f) {
        engine::Quat want = engine::LookRotation(glm::normalize(flat));
        // Closes a share of the remaining turn per step: a tenth at 0.02 seconds. The cap at 1
        // keeps a step longer than 0.2 seconds from turning past the target.
        body->SetRotation(glm::slerp(body->Rotation(), want, std::min(1.f, dt * 5)));
    }
}

// Walks after the player or towards the end point, depending on the mode, using the ground state
// that OnUpdate and the contact handlers leave behind.
void AIFollower::OnPhysicsStep() {
    engine::Body* body = rb.Get();
    if (!_running || !body)
        return;
    float dt = engine::Time::DeltaTime();
    if (aiMode == AIMode::FollowPlayer) {
        if (engine::SceneObject* p = player.Get()) {
            float d = glm::distance(p->GetTransform()->Position(), body->Position());
            // With a minimum of 2, a maximum of 5 and a moveSpeed of 4, a racer 6 away runs at 6
            // to catch up, one 3 away walks at 4, and one 1 away stands and only turns.
            float speed = d > maxFollowDistance ? moveSpeed * 1.5f : d > minFollowDistance ? moveSpeed : 0.f;
            Steer(p->GetTransform()->Position(), speed, dt);
        }
    } else if (endPos && !hasReachedEnd) {
        if (glm::distance(body->Position(), targetPoint) <= arriveDistance) {
            // Set before the event and tested above, so an arrival is reported once and not in
            // each step spent at the end.
            hasReachedEnd = true;
            Log::Info(engine::Format("{0} 到达终点", Name()));
            OnReachedEnd.Raise(this);
            // A lap needs a start marker as well, otherwise the racer stays at the end. Clearing
            // the flag lets the next arrival be reported, and the target is read again in case the
            // end marker has moved.
            if (loopPath && startPos) {
                GoToStart();
                hasReachedEnd = false;
                targetPoint = endPos->GetTransform()->Position();
            }
        } else {
            Steer(targetPoint, moveSpeed, dt);
        }
    }
    // Acceleration mode makes this pull the same for light and heavy bodies.
    if (!isGrounded)
        body->AddForce(engine::Physics::Gravity(), engine::ForceMode::Acceleration);
}

// Contacts update the flag between frames. Once the racer runs, OnUpdate overwrites it with the
// result of the ground ray.
void AIFollower::OnContactBegin(const engine::Contact& contact) {
    if (contact.CompareTag("Ground"))
        isGrounded = true;
}

void AIFollower::OnContactEnd(const engine::Contact& contact) {
    if (contact.CompareTag("Ground"))
        isGrounded = false;
}

// Raised on any destruction, whoever caused it, which is how the manager learns of racers it did
// not remove itself.
void AIFollower::OnDestroy() {
    OnAIDestroyed.Raise(this);
}

// ---- AICharacterManager -----------------------------------------------------------------------------------

engine::Event<AIFollower*> AICharacterManager::OnAICreated;
// Not the same as AIFollower::OnAIDestroyed: this one is raised by RemoveAI and RemoveAllAIs, when
// the manager itself takes a racer out.
engine::Event<AIFollower*> AICharacterManager::OnAIDestroyed;
engine::Event<AIFollower*> AICharacterManager::OnAIReachedEnd;
engine::Event<int> AICharacterManager::OnAICountChanged;

void AICharacterManager::Fields(engine::FieldTable& t) {
    t.Add("aiTemplate", aiTemplate);
    t.Add("aiMode", aiMode);
    t.Add("initialAICount", initialAICount);
    t.Add("maxAICount", maxAICount);
    t.Add("aiColors", aiColors);
    t.Add("spawnOffset", spawnOffset);
    t.Add("spawnSpacing", spawnSpacing);
    t.Add("startPosition", startPosition);
    t.Add("endPosition", endPosition);
    t.Add("loopPath", loopPath);
    t.Add("aiMoveSpeed", aiMoveSpeed);
    t.Add("aiJumpForce", aiJumpForce);
    t.Add("followDistance", followDistance);
    t.Add("autoSpawnOnStart", autoSpawnOnStart);
    t.Add("player", player);
}

void AICharacterManager::OnStart() {
    StartTask(WaitForPlayer());
}

// The same wait as the racer's own, but on failure the manager stays in the scene uninitialised,
// and AddAI and GenerateInitialAIs then refuse to work.
engine::Task AICharacterManager::WaitForPlayer() {
    for (int i = 0; !player && i < PlayerTries; ++i) {
        if ((player = FindPlayer()))
            break;
        Log::Warning(engine::Format("AICharacterManager: 未找到玩家，第{0}次重试", i + 1));
        co_await engine::Delay(PlayerRetry);
    }
    if (!player && !(player = FindPlayer())) {
        Log::Error("AICharacterManager: 找不到玩家");
        co_return;
    }
    Initialise();
}

// Subscribes before the first racers are made, so that none can disappear unnoticed. The guard
// keeps a second call from subscribing twice.
void AICharacterManager::Initialise() {
    if (isInitialized)
        return;
    isInitialized = true;
    Log::Info("AICharacterManager: 初始化完成");
    // The handlers hold a weak reference to the manager, not a plain pointer, and do nothing once
    // it no longer resolves.
    engine::Ref<AICharacterManager> self(this);
    _destroyedToken = AIFollower::OnAIDestroyed.Subscribe([self](AIFollower* ai) {
        AICharacterManager* m = self.Get();
        if (!m)
            return;
        auto it = std::find_if(m->activeAIs.begin(), m->activeAIs.end(),
                               [ai](const engine::Ref<AIFollower>& r) { return r.Get() == ai; });
        // Racers that are not in the list are ignored. These include ones the manager has just
        // removed, since it erases them first, so the count is not raised a second time.
        if (it == m->activeAIs.end())
            return;
        m->activeAIs.erase(it);
        OnAICountChanged.Raise(m->ActiveAICount());
    });
    // Passes on arrivals from any racer in the scene, not just those in activeAIs. The mode is
    // looked at once, here.
    if (aiMode == AIFollower::AIMode::GoToEnd)
        _reachedToken = AIFollower::OnReachedEnd.Subscribe([self](AIFollower* ai) {
            if (!self.Get())
                return;
            Log::Info(engine::Format("AICharacterManager: {0} 到达终点", ai->Name()));
            OnAIReachedEnd.Raise(ai);
        });
    if (autoSpawnOnStart)
        GenerateInitialAIs();
}

// Unsubscribing comes first, so the racers destroyed by RemoveAllAIs no longer call back into a
// manager that is going away.
void AICharacterManager::OnDestroy() {
    AIFollower::OnAIDestroyed.Unsubscribe(_destroyedToken);
    AIFollower::OnReachedEnd.Unsubscribe(_reachedToken);
    if (isInitialized)
        RemoveAllAIs();
}

// Drops references whose racer is gone, so that back() and the list's length speak of live racers
// again.
void AICharacterManager::Prune() {
    std::erase_if(activeAIs, [](const engine::Ref<AIFollower>& r) { return !r.Get(); });
}

// Skips dead references instead of erasing them, so the result is right without a Prune and the
// method can stay const.
int AICharacterManager::ActiveAICount() const {
    return static_cast<int>(
        std::count_if(activeAIs.begin(), activeAIs.end(),
                      [](const engine::Ref<AIFollower>& r) { return r.Get() != nullptr; }));
}

std::vector<AIFollower*> AICharacterManager::ActiveAIs() const {
    std::vector<AIFollower*> out;
    for (auto& r : activeAIs)
        if (AIFollower* ai = r.Get())
            out.push_back(ai);
    return out;
}

// Starts at index 0 whatever already exists. Calling it again adds racers on the same places until
// CreateAI meets the cap.
void AICharacterManager::GenerateInitialAIs() {
    if (!isInitialized || !aiTemplate) {
        Log::Warning("AICharacterManager: 未初始化或缺少AI模板");
        return;
    }
    for (int i = 0; i < initialAICount; ++i)
        CreateAI(i);
}

// Places racers in pairs beside the player, one row per two indices. With no offset and a spacing
// of 2, index 0 stands at x+1, index 1 at x-1 in the same row, and index 5 at x-1, z+4. Without a
// player the result is the world origin.
Vec3 AICharacterManager::SpawnPosition(int index) const {
    engine::SceneObject* p = player.Get();
    if (!p)
        return Vec3(0);
    Vec3 base = p->GetTransform()->Position();
    return {base.x + spawnOffset.x + (index % 2 == 0 ? 1.f : -1.f), base.y + spawnOffset.y,
            base.z + spawnOffset.z + spawnSpacing * static_cast<float>(index / 2)};
}

// The one place where the manager makes a racer. The index, which must not be negative, picks the
// place, the colour and the name. Returns null at the cap, without a template, or when the
// template cannot be used, and then nothing is left behind in the list.
AIFollower* AICharacterManager::CreateAI(int index) {
    Prune();
    if (ActiveAICount() >= maxAICount) {
        Log::Warning(engine::Format("AICharacterManager: 已达到最大AI数量 ({0})", maxAICount));
        return nullptr;
    }
    if (!aiTemplate) {
        Log::Error("AICharacterManager: 缺少AI模板");
        return nullptr;
    }
    engine::SceneObject* made =
        engine::Instantiate(aiTemplate, SpawnPosition(index), engine::Quat(1, 0, 0, 0));
    if (!made)
        return nullptr;
    AIFollower* ai = made->GetComponent<AIFollower>();
    // The object has already been created at this point, so it must be destroyed or it would stay
    // in the scene as an uncontrolled copy.
    if (!ai) {
        Log::Error("AICharacterManager: AI模板上没有AIFollower组件");
        engine::Destroy(made);
        return nullptr;
    }
    // The manager's settings replace whatever the template carried.
    ai->aiMode = aiMode;
    ai->moveSpeed = aiMoveSpeed;
    ai->jumpForce = aiJumpForce;
    ai->maxFollowDistance = followDistance;
    if (aiMode == AIFollower::AIMode::GoToEnd) {
        engine::World& world = engine::World::Get();
        ai->startPos = startPosition ? startPosition.Get() : world.Find("AiStartPos");
        ai->endPos = endPosition ? endPosition.Get() : world.Find("AiEndPos");
        ai->arriveDistance = 1;
        ai->loopPath = loopPath;
    }
    // Colours repeat when there are more racers than colours: with three, index 4 takes colour 1.
    // The emptiness test also keeps the remainder from dividing by zero.
    if (!aiColors.empty())
        ai->aiColor = aiColors[static_cast<std::size_t>(index) % aiColors.size()];
    // The index usually comes from the current count, so a name can return after a removal.
    // Identify racers by reference, not by name.
    made->SetName(engine::Format("AIFollower_{0}", index + 1));
    activeAIs.emplace_back(ai);
    // Raised after the racer is listed, so a listener that asks for the count already finds it
    // included.
    OnAICreated.Raise(ai);
    OnAICountChanged.Raise(ActiveAICount());
    Log::Info(engine::Format("AICharacterManager: 创建AI {0}", made->Name()));
    return ai;
}

void AICharacterManager::AddAI() {
    if (!isInitialized) {
        Log::Warning("AICharacterManager: 未初始化");
        return;
    }
    Prune();
    if (ActiveAICount() >= maxAICount) {
        Log::Warning(engine::Format("AICharacterManager: 已达到最大AI数量 ({0})", maxAICount));
        return;
    }
    // The number of living racers serves as the next index: with three alive the newcomer gets
    // index 3, the x-1 place in the second row.
    CreateAI(ActiveAICount());
}

void AICharacterManager::RemoveAI(AIFollower* ai) {
    // The test for a null argument matters: dead references also yield null, and a null argument
    // would otherwise match one of them.
    auto it = std::find_if(activeAIs.begin(), activeAIs.end(),
                           [ai](const engine::Ref<AIFollower>& r) { return ai && r.Get() == ai; });
    if (it == activeAIs.end())
        return;
    // Erased before Destroy, so the handler for destroyed racers finds no entry and the count is
    // announced once, below.
    activeAIs.erase(it);
    // Copied now because the log line comes after the racer has been given up for destruction.
    std::string name = ai->Name();
    engine::Destroy(ai->Owner());
    OnAIDestroyed.Raise(ai);
    OnAICountChanged.Raise(ActiveAICount());
    Log::Info(engine::Format("AICharacterManager: 移除AI {0}", name));
}

// Pruning first makes sure that the last entry is a living racer, so one call removes exactly one
// when there is any.
void AICharacterManager::RemoveLastAI() {
    Prune();
    if (!activeAIs.empty())
        RemoveAI(activeAIs.back().Get());
}

// Works on a copy of the living racers and empties the list first, so destruction callbacks cannot
// change what is being looped over. The count of 0 is raised even when there was nothing to
// remove.
void AICharacterManager::RemoveAllAIs() {
    std::vector<AIFollower*> all = ActiveAIs();
    activeAIs.clear();
    for (AIFollower* ai : all) {
        OnAIDestroyed.Raise(ai);
        engine::Destroy(ai->Owner());
    }
    OnAICountChanged.Raise(0);
    Log::Info("AICharacterManager: 已移除所有AI");
}

// Grows or shrinks the field one racer at a time, so each change raises the usual events. Removal
// starts with the newest.
void AICharacterManager::SetAICount(int count) {
    // std::clamp needs its upper limit to be no less than the lower one, hence the inner max for a
    // negative cap. A request for 5 with a cap of 3 gives 3.
    count = std::clamp(count, 0, std::max(0, maxAICount));
    Prune();
    // A failed creation, for instance without a template, has to end the loop, as the count would
    // never rise.
    while (ActiveAICount() < count)
        if (!CreateAI(ActiveAICount()))
            break;
    while (ActiveAICount() > count)
        RemoveLastAI();
}

AIFollower* AICharacterManager::GetRandomAI() const {
    std::vector<AIFollower*> all = ActiveAIs();
    if (all.empty())
        return nullptr;
    // The size itself is not a valid index, so this depends on the integer Range leaving out its
    // upper end.
    return all[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(all.size())))];
}

// Compares straight-line distances, height included. On a tie the racer earlier in the list wins,
// and with no racers the result is null.
AIFollower* AICharacterManager::GetNearestAI(const Vec3& position) const {
    AIFollower* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (AIFollower* ai : ActiveAIs()) {
        float d = glm::distance(ai->GetTransform()->Position(), position);
        if (d < bestDistance) {
            bestDistance = d;
            best = ai;
        }
    }
    return best;
}

// Moves the racers themselves back to their places around the player's present position. The list
// is not pruned here, so a dead entry still takes up its place.
void AICharacterManager::UpdateAllAITargets() {
    for (std::size_t i = 0; i < activeAIs.size(); ++i)
        if (AIFollower* ai = activeAIs[i].Get()) {
            Vec3 p = SpawnPosition(static_cast<int>(i));
            if (engine::Body* body = ai->GetComponent<engine::Body>())
                body->SetPosition(p);
            else
                ai->GetTransform()->SetPosition(p);
        }
}

// Stored as well as applied, because CreateAI copies the value into racers made later. The floor
// of 0.1 rules out zero and negative speeds.
void AICharacterManager::SetAISpeed(float speed) {
    aiMoveSpeed = std::max(0.1f, speed);
    for (AIFollower* ai : ActiveAIs())
        ai->moveSpeed = aiMoveSpeed;
}

void AICharacterManager::SetAIJumpForce(float force) {
    aiJumpForce = std::max(0.1f, force);
    for (AIFollower* ai : ActiveAIs())
        ai->jumpForce = aiJumpForce;
}

// ---- AISpawner --------------------------------------------------------------------------------------------

engine::Event<engine::SceneObject*> AISpawner::OnAISpawned;

void AISpawner::Fields(engine::FieldTable& t) {
    t.Add("aiTemplate", aiTemplate);
    t.Add("spawnCount", spawnCount);
    t.Add("spawnSpacing", spawnSpacing);
    t.Add("spawnOffset", spawnOffset);
    t.Add("continuousSpawn", continuousSpawn);
    t.Add("spawnInterval", spawnInterval);
    t.Add("spawnBehindPlayer", spawnBehindPlayer);
    t.Add("faceDirection", faceDirection);
    t.Add("playSpawnEffect", playSpawnEffect);
    t.Add("spawnEffectTemplate", spawnEffectTemplate);
    t.Add("effectDuration", effectDuration);
    t.Add("aiLifetime", aiLifetime);
    t.Add("autoRespawn", autoRespawn);
    t.Add("debugMode", debugMode);
    t.Add("aiManager", aiManager);
    t.Add("player", player);
}

void AISpawner::OnStart() {
    StartTask(WaitForPlayer());
}

engine::Task AISpawner::WaitForPlayer() {
    for (int i = 0; !player && i < PlayerTries; ++i) {
        if ((player = FindPlayer()))
            break;
        Log::Warning(engine::Format("AISpawner: 未找到玩家，第{0}次重试", i + 1));
        co_await engine::Delay(PlayerRetry);
    }
    if (!player && !(player = FindPlayer())) {
        Log::Error("AISpawner: 找不到玩家");
        co_return;
    }
    Initialise();
}

// Runs once, from the player wait or from an early ManualSpawn, whichever comes first.
void AISpawner::Initialise() {
    if (isInitialized)
        return;
    isInitialized = true;
    if (!aiManager)
        aiManager = engine::FindObjectOfType<AICharacterManager>();
    if (!aiManager && aiTemplate)
        Log::Warning("AISpawner: 场景中没有AICharacterManager");
    // Staggers the first batch by half a second each: three racers appear after 0, 0.5 and 1
    // second, which spreads out the cost of creating them.
    for (int i = 0; i < spawnCount; ++i)
        StartTask(SpawnAfter(0.5f * static_cast<float>(i)));
    if (continuousSpawn)
        StartTask(Continuous());
}

// Before initialisation a call starts the whole first batch instead of a single racer, without
// waiting for the player. When the wait ends later, its own Initialise call returns at once.
void AISpawner::ManualSpawn() {
    if (isInitialized)
        SpawnOne();
    else
        Initialise();
}

engine::Task AISpawner::SpawnAfter(float seconds) {
    if (seconds > 0)
        co_await engine::Delay(seconds);
    SpawnOne();
}

engine::Task AISpawner::Continuous() {
    while (true) {
        co_await engine::Delay(spawnInterval);
        AICharacterManager* manager = aiManager.Get();
        // At the manager's cap this round is skipped but the loop goes on, so spawning resumes
        // when the count falls. Without a manager no cap applies.
        if (!manager || manager->ActiveAICount() < manager->maxAICount)
            SpawnOne();
    }
}

// Takes a weak reference because the racer may be gone long before its time is up.
engine::Task AISpawner::Lifetime(engine::Ref<engine::SceneObject> racer) {
    co_await engine::Delay(aiLifetime);
    if (engine::SceneObject* r = racer.Get())
        engine::Destroy(r);
    if (!autoRespawn)
        co_return;
    // The replacement comes a second later, even if the racer had already been destroyed by
    // something else. SpawnOne gives it a Lifetime task of its own, which keeps the cycle going.
    co_await engine::Delay(1);
    SpawnOne();
}

// Builds a racer directly from the template with the template's own settings. It does not enter
// the manager's activeAIs, so the manager's speed, count and removal methods do not reach it.
engine::SceneObject* AISpawner::SpawnOne() {
    if (!aiTemplate) {
        Log::Error("AISpawner: 缺少AI模板");
        return nullptr;
    }
    engine::SceneObject* p = player.Get();
    // Counts spawns so far, not living racers: Lifetime does not lower it, so each new racer is
    // placed one spacing further along z. With no offset and a spacing of 2, the third one stands
    // at x+1.5, z+4.
    float n = static_cast<float>(spawnedCount);
    Vec3 at;
    if (spawnBehindPlayer && p) {
        Vec3 base = p->GetTransform()->Position();
        at = {base.x + spawnOffset.x + (spawnedCount % 2 == 0 ? 1.5f : -1.5f), base.y + spawnOffset.y,
              base.z + spawnOffset.z + spawnSpacing * n};
    } else {
        // Without a player, or when not wanted near one, racers line up from the spawner itself,
        // spread by up to 2 units to each side.
        Vec3 own = GetTransform()->Position();
        at = {own.x + engine::Random::Range(-2.f, 2.f), own.y, own.z + spawnSpacing * n};
    }
    engine::SceneObject* made = engine::Instantiate(aiTemplate, at, engine::Quat(1, 0, 0, 0));
    if (!made)
        return nullptr;
    // Zero keeps the rotation given at creation. A positive value faces the player and a negative
    // one turns away. Only the sign counts, since the vector is normalised again below.
    if (faceDirection != 0) {
        Vec3 facing{0, 0, 1};
        if (p) {
            Vec3 to = p->GetTransform()->Position() - at;
            // A racer created exactly on the player has no direction towards it and falls back to
            // +z, as it does when there is no player.
            facing = glm::length(to) > 0.00001f ? glm::normalize(to) : facing;
        }
        facing *= faceDirection;
        if (glm::length(facing) > 0.00001f) {
            engine::Quat q = engine::LookRotation(glm::normalize(facing));
            if (engine::Body* body = made->GetComponent<engine::Body>())
                body->SetRotation(q);
            else
                made->GetTransform()->SetRotation(q);
        }
    }
    if (playSpawnEffect && spawnEffectTemplate)
        if (engine::SceneObject* effect =
                engine::Instantiate(spawnEffectTemplate, at, engine::Quat(1, 0, 0, 0)))
            engine::Destroy(effect, effectDuration);
    if (aiLifetime > 0)
        StartTask(Lifetime(made));
    ++spawnedCount;
    if (debugMode)
        Log::Info(engine::Format("AISpawner: 生成AI {0} at {1}", made->Name(), PositionText(at)));
    OnAISpawned.Raise(made);
    return made;
}

// ---- AIFollowerFix ----------------------------------------------------------------------------------------

void AIFollowerFix::Fields(engine::FieldTable& t) {
    t.Add("moveSpeed", moveSpeed);
    t.Add("forceOverrideSpeed", forceOverrideSpeed);
    t.Add("autoFindPlayer", autoFindPlayer);
    t.Add("manualTarget", manualTarget);
}

// Chooses the target once, in falling order of trust: the one set by hand, the tagged player, then
// the first object whose name fits.
void AIFollowerFix::OnStart() {
    aiFollower = GetComponent<AIFollower>();
    if (!aiFollower)
        Log::Error("AIFollowerFix: 没有找到AIFollower组件");
    if (manualTarget) {
        target = manualTarget;
    } else if (autoFindPlayer) {
        target = FindPlayer();
        if (!target)
            for (engine::SceneObject* o : engine::World::Get().AllObjects(false)) {
                std::string lower = o->Name();
                // Going through unsigned char is required, because std::tolower is undefined for
                // negative char values, which bytes of non-ASCII names can be.
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                // The first test ignores case and the second does not: "MyPLAYER2" fits, and so
                // does "Runner1", but "runner1" does not.
                if (lower.find("player") != std::string::npos ||
                    o->Name().find("Runner") != std::string::npos) {
                    target = o;
                    break;
                }
            }
    }
    if (target)
        Log::Info(engine::Format("AIFollowerFix: 目标为 {0}", target->Name()));
    else
        Log::Error("AIFollowerFix: 找不到目标");
    // Only a racer that hardly moves is overridden. A speed of exactly 0.1, the floor of
    // SetAISpeed, counts as too slow as well.
    if (AIFollower* ai = aiFollower.Get(); ai && forceOverrideSpeed && ai->moveSpeed <= 0.1f) {
        Log::Warning(engine::Format("AIFollowerFix: AI速度过低，设为 {0}", moveSpeed));
        ai->moveSpeed = moveSpeed;
    }
}

// A leash: a racer more than 20 units from the target is put back near it, at the target's height.
void AIFollowerFix::OnUpdate() {
    AIFollower* ai = aiFollower.Get();
    engine::SceneObject* t = target.Get();
    if (!ai || !t)
        return;
    Vec3 goal = t->GetTransform()->Position();
    if (glm::distance(ai->GetTransform()->Position(), goal) <= 20)
        return;
    Log::Info(engine::Format("AIFollowerFix: {0} 离目标太远，传送到目标附近", ai->Name()));
    // Up to 3 to either side and 3 to 5 towards -z, along the world's axes and not the target's
    // facing. That is under 6 units away, well inside the limit of 20, so the move does not set
    // itself off again.
    Vec3 at = goal + Vec3(engine::Random::Range(-3.f, 3.f), 0, engine::Random::Range(-5.f, -3.f));
    if (engine::Body* body = ai->GetComponent<engine::Body>())
        body->SetPosition(at);
    else
        ai->GetTransform()->SetPosition(at);
}

// ---- AIUIController ---------------------------------------------------------------------------------------

void AIUIController::Fields(engine::FieldTable& t) {
    t.Add("aiCountText", aiCountText);
    t.Add("addButton", addButton);
    t.Add("removeButton", removeButton);
    t.Add("clearAllButton", clearAllButton);
    t.Add("generateAllButton", generateAllButton);
    t.Add("speedSlider", speedSlider);
    t.Add("speedText", speedText);
    t.Add("jumpForceSlider", jumpForceSlider);
    t.Add("jumpForceText", jumpForceText);
    t.Add("followToggle", followToggle);
    t.Add("jumpToggle", jumpToggle);
    t.Add("continuousSpawnToggle", continuousSpawnToggle);
    t.Add("minSpeed", minSpeed);
    t.Add("maxSpeed", maxSpeed);
    t.Add("minJumpForce", minJumpForce);
    t.Add("maxJumpForce", maxJumpForce);
    t.Add("smoothTime", smoothTime);
    t.Add("showPanel", showPanel);
    t.Add("panel", panel);
    t.Add("aiManager", aiManager);
    t.Add("aiSpawner", aiSpawner);
}

void AIUIController::OnStart() {
    StartTask(FindManager());
}

// Looks up to 30 times, 0.3 seconds apart, so about 9 seconds. Only the manager is required: the
// search stops when it is found, with or without a spawner, and without a manager the panel is
// never set up.
engine::Task AIUIController::FindManager() {
    for (int i = 0; i < 30; ++i) {
        if (!aiManager)
            aiManager = engine::FindObjectOfType<AICharacterManager>();
        if (!aiSpawner)
            aiSpawner = engine::FindObjectOfType<AISpawner>();
        if (aiManager)
            break;
        Log::Warning("AIUIController: 未找到AICharacterManager");
        co_await engine::Delay(0.3);
    }
    if (aiManager)
        SetUp();
}

// Needs the manager to be present, which FindManager has checked. It must run once, because each
// run would add another set of listeners. Each widget is optional.
void AIUIController::SetUp() {
    AICharacterManager* m = aiManager.Get();
    engine::Ref<AIUIController> self(this);
    // Ties a button to a manager method without arguments. Both objects are looked up at the
    // click, so a button that outlives either does nothing, and the refresh shows the new count
    // immediately.
    auto wire = [self](engine::Button* b, void (AICharacterManager::*op)()) {
        if (b)
            b->onClick.AddListener([self, op] {
                if (AIUIController* c = self.Get(); c && c->aiManager) {
                    (c->aiManager.Get()->*op)();
                    c->Refresh();
                }
            });
    };
    wire(addButton.Get(), &AICharacterManager::AddAI);
    wire(removeButton.Get(), &AICharacterManager::RemoveLastAI);
    wire(clearAllButton.Get(), &AICharacterManager::RemoveAllAIs);
    wire(generateAllButton.Get(), &AICharacterManager::GenerateInitialAIs);
    // The slider starts from the manager's present speed, written without notifying, so that
    // opening the panel does not count as a change by the user.
    if (engine::Slider* s = speedSlider.Get()) {
        s->SetMinValue(minSpeed);
        s->SetMaxValue(maxSpeed);
        s->SetValueWithoutNotify(m->aiMoveSpeed);
        s->onValueChanged.AddListener([self](float v) {
            if (AIUIController* c = self.Get())
                c->OnSpeedChanged(v);
        });
    }
    if (engine::Slider* s = jumpForceSlider.Get()) {
        s->SetMinValue(minJumpForce);
        s->SetMaxValue(maxJumpForce);
        s->SetValueWithoutNotify(m->aiJumpForce);
        s->onValueChanged.AddListener([self](float v) {
            if (AIUIController* c = self.Get())
                c->OnJumpForceChanged(v);
        });
    }
    auto logToggle = [](engine::Toggle* t, const char* label) {
        if (t) {
            t->SetIsOnWithoutNotify(true);
            // The label is copied into a string that the handler owns, so the handler does not
            // depend on the pointer passed in.
            std::string text = label;
            t->onValueChanged.AddListener([text](bool on) { Log::Info(text + OnOff(on)); });
        }
    };
    logToggle(followToggle.Get(), "跟随功能: ");
    logToggle(jumpToggle.Get(), "跳跃功能: ");
    if (engine::Toggle* t = continuousSpawnToggle.Get()) {
        t->SetIsOnWithoutNotify(aiSpawner && aiSpawner->continuousSpawn);
        t->onValueChanged.AddListener([self](bool on) {
            if (AIUIController* c = self.Get(); c && c->aiSpawner)
                c->aiSpawner->continuousSpawn = on;
            Log::Info(std::string("持续生成: ") + OnOff(on));
        });
    }
    // From here on OnUpdate refreshes the panel each frame, so changes made elsewhere show up too.
    isInitialized = true;
    Refresh();
}

void AIUIController::OnUpdate() {
    if (isInitialized)
        Refresh();
}

void AIUIController::Refresh() {
    AICharacterManager* m = aiManager.Get();
    if (!m)
        return;
    // Counts living racers, so the add button locks at the cap and the remove button when none is
    // left.
    int count = m->ActiveAICount();
    if (engine::TextLabel* t = aiCountText.Get())
        t->SetText(engine::Format("AI数量: {0}/{1}", count, m->maxAICount));
    if (engine::Button* b = addButton.Get())
        b->SetInteractable(count < m->maxAICount);
    if (engine::Button* b = removeButton.Get())
        b->SetInteractable(count > 0);
    // The sliders show the manager's values without raising their handlers, so a smoothing in progress
    // is not restarted by its own writes.
    if (engine::Slider* s = speedSlider.Get())
        s->SetValueWithoutNotify(m->aiMoveSpeed);
    if (engine::Slider* s = jumpForceSlider.Get())
        s->SetValueWithoutNotify(m->aiJumpForce);
}

// The label shows the chosen value at once, while the racers' speed glides towards it in Smooth.
void AIUIController::OnSpeedChanged(float v) {
    targetSpeed = v;
    if (engine::TextLabel* t = speedText.Get())
        t->SetText(engine::Format("速度: {0:F1}", v));
    // The earlier glide has to stop first, or two tasks would write different speeds in the same
    // frame. The new one starts from the speed reached so far, so there is no jump.
    StopTask(_speedTask);
    _speedTask = StartTask(Smooth(true));
}

void AIUIController::OnJumpForceChanged(float v) {
    targetJumpForce = v;
    if (engine::TextLabel* t = jumpForceText.Get())
        t->SetText(engine::Format("跳跃: {0:F1}", v));
    StopTask(_jumpTask);
    _jumpTask = StartTask(Smooth(false));
}

// Moves the manager's speed or jump force to the target in a straight line over smoothTime
// seconds. From 4 to 8 in 0.3 seconds, the value is 6 after 0.15.
engine::Task AIUIController::Smooth(bool speed) {
    AICharacterManager* m = aiManager.Get();
    if (!m)
        co_return;
    // The task sleeps between frames, and the manager may be destroyed meanwhile, so it is held
    // weakly and tested after each wait.
    engine::Ref<AICharacterManager> manager(m);
    float from = speed ? m->aiMoveSpeed : m->aiJumpForce;
    float elapsed = 0;
    while (elapsed < smoothTime) {
        co_await engine::NextFrame();
        if (!manager)
            co_return;
        elapsed += engine::Time::DeltaTime();
        float to = speed ? targetSpeed : targetJumpForce;
        float v = engine::Lerp(from, to, smoothTime > 0 ? elapsed / smoothTime : 1.f);
        speed ? manager->SetAISpeed(v) : manager->SetAIJumpForce(v);
    }
    // Lands on the exact target whatever fraction the last frame reached. With a smoothTime of 0
    // the loop is skipped and this is the only write.
    if (manager)
        speed ? manager->SetAISpeed(targetSpeed) : manager->SetAIJumpForce(targetJumpForce);
}

// The flag flips even when no panel object is assigned.
void AIUIController::TogglePanel() {
    showPanel = !showPanel;
    if (engine::SceneObject* p = panel.Get())
        p->SetActive(showPanel);
}

// Collects the state for ApplySettings. Without a manager the count, speed and jump force keep the
// defaults of the struct.
AIUISettings AIUIController::GetCurrentSettings() const {
    AIUISettings s;
    if (AICharacterManager* m = aiManager.Get()) {
        s.aiCount = m->ActiveAICount();
        s.speed = m->aiMoveSpeed;
        s.jumpForce = m->aiJumpForce;
    }
    // A missing toggle reads as on for following and jumping, and as off for continuous spawning.
    s.followEnabled = followToggle ? followToggle->IsOn() : true;
    s.jumpEnabled = jumpToggle ? jumpToggle->IsOn() : true;
    s.continuousSpawnEnabled = continuousSpawnToggle ? continuousSpawnToggle->IsOn() : false;
    return s;
}

void AIUIController::ApplySettings(const AIUISettings& settings) {
    if (AICharacterManager* m = aiManager.Get()) {
        // The count goes first: new racers are made with the old speed and jump force, and the two
        // calls after it then bring all of them to the new values. These calls skip the glide that
        // the sliders use.
        m->SetAICount(settings.aiCount);
        m->SetAISpeed(settings.speed);
        m->SetAIJumpForce(settings.jumpForce);
    }
    // Unlike in SetUp, the toggles are set with notification, so the handlers run as they would
    // for a click.
    if (engine::Toggle* t = followToggle.Get())
        t->SetIsOn(settings.followEnabled);
    if (engine::Toggle* t = jumpToggle.Get())
        t->SetIsOn(settings.jumpEnabled);
    if (engine::Toggle* t = continuousSpawnToggle.Get())
        t->SetIsOn(settings.continuousSpawnEnabled);
    Refresh();
}

// ---- AIDebugChecker ---------------------------------------------------------------------------------------

void AIDebugChecker::OnStart() {
    StartTask(Check());
}

// Writes one report to the log and changes nothing. The wait of a second gives the rest of the
// scene time to start.
engine::Task AIDebugChecker::Check() {
    co_await engine::Delay(1);
    engine::SceneObject* p = FindPlayer();
    Log::Info(p ? "AIDebugChecker: 找到Player标签对象 " + p->Name()
                : "AIDebugChecker: 没有找到Player标签对象");
    for (AIFollower* ai : engine::FindObjectsOfType<AIFollower>()) {
        engine::Body* body = ai->GetComponent<engine::Body>();
        // A distance of -1 in the log means that there was no player to measure from.
        float d = p ? glm::distance(p->GetTransform()->Position(), ai->GetTransform()->Position()) : -1.f;
        Log::Info(engine::Format("AIDebugChecker: {0} 物理体: {1}, 距离玩家: {2:F2}, 着地: {3}, 动画: {4}",
                                 ai->Name(), body ? "有" : "无", d, ai->isGrounded,
                                 ai->Owner()->GetComponentInChildren<engine::Animator>() ? "有" : "无"));
    }
    if (AICharacterManager* m = engine::FindObjectOfType<AICharacterManager>())
        Log::Info(engine::Format("AIDebugChecker: AI管理器中的AI数量: {0}", m->ActiveAICount()));
    else
        Log::Info("AIDebugChecker: 没有找到AICharacterManager");
}

} // namespace runner
