/*
 * Runs the player: reads the stick or the keys each frame, moves and jumps a physics body, and
 * keeps health, stamina and the clocks of three items. OnUpdate drives it in a fixed order that
 * ends in air or ground movement, chosen by `jump`. Contact callbacks set isGrounded between
 * frames, and item events from Pop and PopUI start the clocks that the frame counts down. Changes
 * of health, stamina and item time go out as events.
 */
#include "runner/player/MonkeyMove.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/SceneManager.h"
#include "engine/data/Template.h"
#include "engine/input/Input.h"
#include "engine/physics3d/Body.h"
#include "engine/physics3d/Collider.h"
#include "engine/physics3d/Contact.h"
#include "engine/physics3d/Physics.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshView.h"
#include "engine/render/ParticleEffect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenJoystick.h"
#include "engine/ui/Toggle.h"
#include "runner/endless/MapSwaper.h"
#include "runner/items/Pop.h"
#include "runner/items/PopUI.h"
#include "runner/player/DatDictionary.h"
#include "runner/player/FreezableMechanism.h"
#include "runner/player/GameCanvas.h"
#include "runner/player/WingMount.h"
#include "shell/Constant.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace runner {

namespace {

constexpr float Rad2Deg = 57.29577951308232f;
// Least number of seconds between two reports of an item's remaining time; a frame longer than
// this, such as 1/60 s, reports each time.
constexpr float ReportInterval = 0.01f;
// Seconds after take-off in which landing is not tested and the upward speed is held.
constexpr float LandingGrace = 0.1f;
// Measured from the object's position, not from its feet, so ground more than 0.6 below that point
// does not count.
constexpr float GroundRay = 0.6f;
constexpr float SlopeRay = 1.5f;
constexpr float Friction = 0.1f;

int RoundedHeight(float y) {
    // Ties go to the even number: 2.5 gives 2 and 3.5 gives 4. Fall damage is worked out from
    // these whole units.
    return engine::RoundHalfEvenToInt(y);
}

// "Base Layer.JUMP" and "JUMP" are the same state; anything but the three known ones counts as none.
std::string KnownState(const std::string& name) {
    // The view only points into the name; the result is copied into a string of its own before it
    // leaves.
    std::string_view n = name;
    if (n.starts_with(engine::Animator::LayerPrefix))
        n.remove_prefix(engine::Animator::LayerPrefix.size());
    if (n == "JUMP" || n == "RUN" || n == "IDLE")
        return std::string(n);
    return {};
}

} // namespace

// startSpeed, startJumpHeight and rePos are not listed, since OnCreate derives them from the
// listed values and the position.
void MonkeyMove::Fields(engine::FieldTable& t) {
    t.Add("speed", speed);
    t.Add("angle1", angle1);
    t.Add("cam", cam);
    t.Add("offset1", offset1);
    t.Add("dir", dir);
    t.Add("maxSlopeAngle", maxSlopeAngle);
    t.Add("gravity", gravity);
    t.Add("jumpTargetHeight", jumpTargetHeight);
    t.Add("jumpForceMultiplier", jumpForceMultiplier);
    t.Add("currentHealth", currentHealth);
    t.Add("maxHealth", maxHealth);
    t.Add("currentStamina", currentStamina);
    t.Add("maxStamina", maxStamina);
    t.Add("restoreStaminaTime", restoreStaminaTime);
    t.Add("restoreStaminaCount", restoreStaminaCount);
    t.Add("stoprestoreStaminaTime", stoprestoreStaminaTime);
    t.Add("datDictionaries", datDictionaries);
    t.Add("flyAscendSpeed", flyAscendSpeed);
    t.Add("wingTemplates", wingTemplates);
    t.Add("wingIndex", wingIndex);
    t.Add("landEffect", landEffect);
    t.Add("axis", axis);
    t.Add("onShowCloth", onShowCloth);
    t.Add("keyboardControls", keyboardControls);
}

// ---- creation and binding ----------------------------------------------------------------------------

void MonkeyMove::OnCreate() {
    // Recorded before anything scales them; ZoomPlayer computes from these two, so its effects do
    // not pile up.
    startSpeed = speed;
    startJumpHeight = jumpTargetHeight;
    // CheckRespawnPoint brings the player back here for as long as rePos is not set to another
    // place.
    rePos = GetTransform()->Position();
    _stopRecoverLeft = stoprestoreStaminaTime; // regeneration starts after the first pause

    _body = GetComponent<engine::Body>();
    anim = Owner()->GetComponentInChildren<engine::Animator>(true);
    // A fast fall can cover more than the thickness of a floor in one physics step; continuous
    // detection catches the contact in between.
    if (engine::Body* body = _body.Get())
        body->collisionDetection = engine::CollisionDetection::ContinuousDynamic;
    _collider = GetComponent<engine::Collider>();
    if (engine::Collider* collider = _collider.Get(); collider && !collider->material) {
        auto mat = std::make_shared<engine::PhysicsMaterial>();
        mat->name = "PlayerMat";
        mat->dynamicFriction = Friction;
        mat->staticFriction = Friction;
        // With Minimum the lower of the two frictions counts, so the player's 0.1 caps the grip of
        // whatever it touches and it does not hang on walls.
        mat->frictionCombine = engine::CombineMode::Minimum;
        collider->material = mat;
    }
    // This sets gravity for the whole physics world, not just for this body. The jump speed is
    // computed from the same field, so changing one without the other would miss the wanted
    // height.
    engine::Physics::SetGravity({0, gravity, 0});
    if (engine::Animator* a = anim.Get())
        a->applyRootMotion = false;

    if (engine::SceneObject* popup = losePopup.Get())
        popup->SetActive(false);
    BindInterface();
}

namespace {

// The level's interface, found through the index of components rather than by walking the scene for
// its name: the player asks every frame until there is one, and a hub never has one.
GameCanvas* ShownLevelCanvas() {
    for (GameCanvas* canvas : engine::FindObjectsOfType<GameCanvas>())
        if (canvas->Owner()->Name() == GameCanvas::ObjectName)
            return canvas;
    return nullptr;
}

} // namespace

void MonkeyMove::BindInterface() {
    engine::World& world = engine::World::Get();
    // Without a canvas nothing is bound, which lets OnUpdate call this each frame. Once gameCanvas
    // is set those calls stop, until the canvas goes away.
    GameCanvas* canvas = ShownLevelCanvas();
    if (!canvas)
        return;
    gameCanvas = canvas;
    if (GameCanvas* gc = gameCanvas.Get()) {
        respawnPointButton = gc->reYD;
        saveRespawnPointButton = gc->reAd;
    }
    if (engine::SceneObject* holder = world.Find("复活弹框")) {
        if (engine::Transform* first = holder->GetTransform()->GetChild(0))
            losePopup = first->Owner();
    }
    // A stick assigned in the scene wins over the search.
    if (!dir)
        dir = engine::FindObjectOfType<engine::ScreenJoystick>();
    // Accepted only with a Button component, because RebindEvents uses that component without
    // testing it.
    if (engine::SceneObject* button = world.Find("New_JumpBtn");
        button && button->GetComponent<engine::Button>())
        jumpButton = button;
    RebindEvents();
}

void MonkeyMove::RebindEvents() {
    if (engine::SceneObject* button = jumpButton.Get()) {
        // The click listeners are cleared and none is added: a press reaches the jump through
        // TrackJumpButtonTouches, and a listener doing the same would handle one tap twice.
        button->GetComponent<engine::Button>()->onClick.RemoveAllListeners();
        engine::Log::Info("跳跃按钮事件已重新绑定: " + button->Name());
    } else {
        engine::Log::Warning("jumpButton 为空，无法绑定事件！");
    }
    // The buttons may outlive the player, so their listeners hold a Ref and test it at each call
    // instead of capturing this.
    engine::Ref<MonkeyMove> self(this);
    if (engine::Button* b = respawnPointButton.Get()) {
        // Cleared first, so binding again does not make one click respawn twice.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self] {
            if (MonkeyMove* m = self.Get())
                m->RespawnAtStart();
        });
    }
    if (engine::Button* b = saveRespawnPointButton.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self] {
            if (MonkeyMove* m = self.Get())
                m->RespawnAtRespawnPoint();
        });
    }
}

// Adds four tokens in the order health, stamina, fly, freeze. UnsubscribeItems finds them by
// position, so both functions have to keep the same order.
template <class Source> void SubscribeItems(MonkeyMove* m, std::vector<engine::EventToken>& tokens) {
    engine::Ref<MonkeyMove> self(m);
    tokens.push_back(Source::OnHealthChange.Subscribe([self](std::int32_t h) {
        if (MonkeyMove* p = self.Get())
            p->OnAddHealthChange(h);
    }));
    tokens.push_back(Source::OnStaminaChange.Subscribe([self](float rate, float duration) {
        if (MonkeyMove* p = self.Get())
            p->OnAddStaminaChange(rate, duration);
    }));
    tokens.push_back(Source::OnFlyChange.Subscribe([self](float duration) {
        if (MonkeyMove* p = self.Get())
            p->OnAddFlyChange(duration);
    }));
    tokens.push_back(Source::OnTimeFreezeChange.Subscribe([self](std::int32_t rate, float duration) {
        if (MonkeyMove* p = self.Get())
            p->UpdateTimeFreezeBar(rate, duration);
    }));
}

// The argument `from` is the index of the first of this source's four tokens.
template <class Source>
void UnsubscribeItems(const std::vector<engine::EventToken>& tokens, std::size_t from) {
    Source::OnHealthChange.Unsubscribe(tokens[from]);
    Source::OnStaminaChange.Unsubscribe(tokens[from + 1]);
    Source::OnFlyChange.Unsubscribe(tokens[from + 2]);
    Source::OnTimeFreezeChange.Unsubscribe(tokens[from + 3]);
}

void MonkeyMove::OnEnable() {
    Subscribe();
}

void MonkeyMove::OnDisable() {
    Unsubscribe();
}

void MonkeyMove::OnDestroy() {
    // Makes OnAddHealthChange ignore item events that arrive while the object is being torn down.
    _destroying = true;
    Unsubscribe();
}

void MonkeyMove::Subscribe() {
    // Tokens present means already subscribed; a second subscription would apply each item twice.
    if (!_tokens.empty())
        return;
    SubscribeItems<Pop>(this, _tokens);
    SubscribeItems<PopUI>(this, _tokens);
    engine::Log::Info("Connect");
}

void MonkeyMove::Unsubscribe() {
    // OnDestroy may follow an OnDisable that has already unsubscribed; the empty list makes the
    // second call do nothing.
    if (_tokens.empty())
        return;
    UnsubscribeItems<Pop>(_tokens, 0);
    // Pop was subscribed first and holds tokens 0 to 3, so those of PopUI begin at 4.
    UnsubscribeItems<PopUI>(_tokens, 4);
    _tokens.clear();
}

// ---- the frame ---------------------------------------------------------------------------------------

void MonkeyMove::OnUpdate() {
    if (!gameCanvas) // none yet (a level shows it after its opening flight; a hub has none), or gone
        BindInterface();
    if (!jumpButton) {
        engine::SceneObject* button = engine::World::Get().Find("New_JumpBtn");
        if (button && button->GetComponent<engine::Button>())
            jumpButton = button;
    }
    float dt = engine::Time::DeltaTime();
    // Display mode: the figure turns 30 degrees a second, a full turn in 12 seconds. The return
    // keeps input, clocks and movement from running.
    if (onShowCloth) {
        GetTransform()->Rotate({0, 30 * dt, 0}, engine::Space::World);
        return;
    }
    // Runs ahead of the fly clock, so the wing comes off in the frame after flyTime has reached
    // zero.
    UpdateWing();
    if (!dir)
        dir = engine::FindObjectOfType<engine::ScreenJoystick>();
    // Read once a frame; the animation, the jump and both kinds of movement work from this one
    // value.
    _direction = ReadDirection();

    UpdateFlyClock();
    if (_isJumpPressed) { // the hold mode; nothing presses it yet
        _jumpTimeCount -= dt;
        engine::Log::Info(engine::Format("Update: isJumpPressed={0}, JumpTimeCount={1:F2}", _isJumpPressed,
                                         _jumpTimeCount));
    }
    TrackJumpButtonTouches();
    if (keyboardControls && engine::Input::GetKeyDown(engine::Key::Space))
        OnJumpButtonClick();
    RegenerateStamina();
    UpdatePotionClock();

    // The freeze clock, the fly toggle and the movement come after this point, so without an
    // Animator none of them runs.
    if (!anim) {
        engine::Log::Error("Animator组件未初始化！");
        return;
    }
    UpdateAnimation();
    // Follows the height through the jump and keeps its peak, which ResetJump hands on at landing.
    if (jump && isTrackingJumpHeight) {
        RecordHeight(currentPlayerY);
        currentMaxJumpHeight = std::max(currentMaxJumpHeight, currentPlayerY);
    }
    UpdateFlyToggle();
    UpdateFreezeClock();
    // A jump started earlier in this frame already goes to MoveInAir here.
    if (jump)
        MoveInAir();
    else
        MoveOnGround();
}

engine::Vec2 MonkeyMove::ReadDirection() {
    engine::Vec2 d{0, 0};
    if (engine::ScreenJoystick* stick = dir.Get())
        d = stick->Direction();
    // The stick has priority; the keys count only while its length is below 0.00001, which is the
    // square root of the limit used here.
    if (keyboardControls && d.x * d.x + d.y * d.y < 1e-10f) {
        using engine::Input;
        using engine::Key;
        float x = (Input::GetKey(Key::D) || Input::GetKey(Key::RightArrow) ? 1.f : 0.f) -
                  (Input::GetKey(Key::A) || Input::GetKey(Key::LeftArrow) ? 1.f : 0.f);
        float y = (Input::GetKey(Key::W) || Input::GetKey(Key::UpArrow) ? 1.f : 0.f) -
                  (Input::GetKey(Key::S) || Input::GetKey(Key::DownArrow) ? 1.f : 0.f);
        // Scaled to length 1 so that diagonals are not faster: W and D give (1, 1) with length
        // 1.414 and become (0.707, 0.707). Opposite keys cancel to 0, and the test below then
        // avoids a division by zero.
        float len = std::sqrt(x * x + y * y);
        if (len > 0)
            d = {x / len, y / len};
    }
    return d;
}

bool MonkeyMove::JoystickIdle() const {
    return _direction.x * _direction.x + _direction.y * _direction.y < 1e-10f;
}

void MonkeyMove::UpdateWing() {
    // The wing follows flyTime. An index out of range or an empty template just means flying
    // without a wing, and the attempt is repeated next frame.
    if (flyTime > 0 && !wing) {
        if (wingIndex >= 0 && wingIndex < static_cast<int>(wingTemplates.size()) && wingTemplates[wingIndex])
            wing = AttachWing(Owner(), wingTemplates[wingIndex], wingIndex);
    } else if (flyTime <= 0 && wing) {
        engine::Destroy(wing.Get());
        wing = {};
    }
}

float MonkeyMove::GetAngleFromYAxis(float x, float y) {
    // The arguments are swapped on purpose of measuring from the Y axis, clockwise: up (0, 1)
    // gives 0 and right (1, 0) gives 90, returned as -90. Left (-1, 0) gives -90, is lifted to 270
    // and returned as -270.
    float theta = std::atan2(x, y) * Rad2Deg;
    if (theta < 0)
        theta += 360;
    return -theta;
}

void MonkeyMove::TurnTo(const engine::Vec2& direction) {
    float camYaw = 0;
    engine::SceneObject* camObject = cam.Get();
    // An assigned camera object wins over the main camera. With neither, the yaw stays 0 and the
    // stick steers along the world axes.
    if (!camObject)
        if (engine::Camera* main = engine::Camera::Main())
            camObject = main->Owner();
    if (camObject) {
        camYaw = std::fmod(camObject->GetTransform()->EulerAngles().y, 360.f);
        if (camYaw < 0)
            camYaw += 360;
    }
    // Subtracting the negated angle adds it to the camera's yaw, so the stick steers relative to
    // the view: with angle1 0, a camera yaw of 30 and the stick to the right, 30 - (-90) gives
    // 120.
    float yaw = angle1 + (camYaw - GetAngleFromYAxis(direction.x, direction.y));
    GetTransform()->SetEulerAngles({0, yaw, 0});
}

engine::Vec3 MonkeyMove::FlatForward() const {
    engine::Vec3 f = GetTransform()->Forward();
    f.y = 0;
    float len = std::sqrt(f.x * f.x + f.z * f.z);
    // Facing straight up or down leaves no flat part; returning zero avoids dividing by almost
    // nothing, and the caller then gets no horizontal speed.
    if (len < 1e-5f)
        return {0, 0, 0};
    return f / len;
}

void MonkeyMove::RecordHeight(int& into) const {
    into = RoundedHeight(GetTransform()->Position().y);
}

// ---- animation -----------------------------------------------------------------------------------------

void MonkeyMove::UpdateAnimation() {
    engine::Animator* a = anim.Get();
    std::string wanted = jump ? "JUMP" : JoystickIdle() ? "IDLE" : "RUN";
    // Asked of the animator each time rather than remembered, so a state changed by a transition
    // is noticed too.
    std::string playing = KnownState(a->CurrentStateName());
    auto play = [a](const std::string& state) {
        std::string failure;
        if (!a->Play(state, 0, &failure))
            engine::Log::Info("播放" + state + "动画失败: " + failure);
    };
    if (wanted == "JUMP") {
        // Started once per jump; playing it again each frame would hold the clip at its beginning.
        if (!hasPlayedJumpAnim) {
            engine::Log::Info("跳跃状态切换，播放JUMP动画");
            play("JUMP");
            hasPlayedJumpAnim = true;
        }
        return;
    }
    hasPlayedJumpAnim = false;
    // Lets the jump clip reach 85 percent before IDLE or RUN replaces it: at 0.6 this returns, at
    // 0.9 the wanted state is played.
    if (playing == "JUMP" && a->NormalizedTime() < 0.85f)
        return;
    // An unknown state was turned into an empty name, which differs from both wanted names and is
    // therefore replaced.
    if (wanted != playing)
        play(wanted);
}

// ---- jump ------------------------------------------------------------------------------------------------

void MonkeyMove::SetFriction(float friction) {
    engine::Collider* collider = _collider.Get();
    if (!collider || !collider->material)
        return;
    // The material is changed in place, so another collider holding the same one gets this
    // friction as well.
    collider->material->dynamicFriction = friction;
    collider->material->staticFriction = friction;
}

bool MonkeyMove::GroundBelow() const {
    return engine::Physics::Raycast(GetTransform()->Position(), {0, -1, 0}, GroundRay).has_value();
}

bool MonkeyMove::IsGrounded() const {
    // Either sign is enough: a contact tagged "Ground", or anything within the ground ray,
    // whatever its tag.
    return isGrounded || GroundBelow();
}

void MonkeyMove::Jump() {
    if (!Owner()->ActiveInHierarchy())
        return;
    if (jump) {
        engine::Log::Info("正在跳跃中，无法再次跳跃");
        return;
    }
    // Stricter than IsGrounded: the contact flag has to be set, a ray hit alone does not start a
    // jump.
    if (!isGrounded) {
        engine::Log::Info("未接地，无法跳跃");
        return;
    }
    // Cleared by hand, because the end of the contact is reported by the physics later than this
    // call.
    isGrounded = false;
    canJump = false;
    jump = true;
    SetFriction(Friction);
    // Jumping during the recovery pause starts the pause again at its full length.
    if (isStopRecoverStamina) {
        currentTime = 0;
        _stopRecoverLeft = stoprestoreStaminaTime;
    }
    isTrackingJumpHeight = true;
    RecordHeight(currentMaxJumpHeight);
    // From zero the timer opens the landing grace that MoveInAir relies on.
    jumpTimer = 0;
    if (!JoystickIdle())
        TurnTo(_direction);

    engine::Vec3 forward = FlatForward();
    float s = speed;
    engine::Body* body = _body.Get();
    // With the stick idle the jump keeps the body's present horizontal speed, capped at `speed`: 3
    // stays 3 when speed is 5, and a body at rest goes straight up.
    if (JoystickIdle()) {
        engine::Vec3 v = body ? body->Velocity() : engine::Vec3(0);
        s = std::min(speed, std::sqrt(v.x * v.x + v.z * v.z));
    }
    // The speed that reaches a height h under gravity g is the root of 2gh. Gravity has to be
    // negative and the height not, or the root is not a number. With gravity -10, height 1.8 and
    // multiplier 1 this is the root of 36, so 6.
    float up = jumpForceMultiplier * std::sqrt(-2 * gravity * jumpTargetHeight);
    if (body)
        body->SetVelocity({forward.x * s, up, forward.z * s});
    RecordHeight(currentPlayerY);
}

void MonkeyMove::OnJumpButtonClick() {
    engine::Log::Info("OnJumpButtonClick: 跳跃按钮点击");
    // While an air wall is touched, a press ends the jump state and starts no new jump.
    if (checkJump) {
        jump = false;
        return;
    }
    if (jump) {
        engine::Log::Info("OnJumpButtonClick: 正在跳跃中，无法再次跳跃");
        return;
    }
    if (IsGrounded())
        Jump();
}

void MonkeyMove::TryJump() {
    bool grounded = IsGrounded();
    engine::Log::Info(engine::Format("TryJump: canJump={0}, IsGrounded()={1}", canJump, grounded));
    if (canJump && grounded) {
        engine::Log::Info("TryJump条件满足，执行Jump()");
        Jump();
        return;
    }
    if (canJump) {
        bool backup = engine::Physics::Raycast(GetTransform()->Position(), {0, -1, 0}, GroundRay).has_value();
        engine::Log::Info(engine::Format("TryJump备用检测结果: backupGroundCheck={0}", backup));
        if (backup) {
            engine::Log::Info("TryJump通过备用检测，执行Jump()");
            Jump();
            return;
        }
    }
    engine::Log::Info("TryJump条件不满足，无法执行Jump()");
}

void MonkeyMove::OnJumpButtonRelease() {
    // The count falls only while _isJumpPressed is set. At zero or below the press was a long one,
    // and letting go turns gravity back on and stops the vertical motion.
    if (_jumpTimeCount <= 0) {
        engine::Log::Info("执行长按后释放");
        PlayerLand();
        if (engine::Body* body = _body.Get()) {
            engine::Vec3 v = body->Velocity();
            body->SetVelocity({v.x, 0, v.z});
        }
    }
    _isJumpPressed = false;
    // Refilled, so the next press has to run the count down from the start.
    _jumpTimeCount = 100;
}

bool MonkeyMove::IsJumpButtonHit(const engine::Vec2& screen) const {
    engine::SceneObject* button = jumpButton.Get();
    auto* rect = button ? button->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect)
        return false;
    const engine::Camera* camera = nullptr;
    // An overlay canvas is tested directly in screen pixels, with no camera; in the other modes
    // the canvas's camera is needed to project the rectangle.
    if (auto* graphic = button->GetComponent<engine::Graphic>())
        if (engine::Canvas* canvas = graphic->GetCanvas())
            if (canvas->GetRenderMode() != engine::RenderMode::ScreenSpaceOverlay)
                camera = canvas->WorldCamera();
    return rect->ContainsScreenPoint(screen, camera);
}

void MonkeyMove::TrackJumpButtonTouches() {
    if (!jumpButton)
        return;
    for (int i = 0; i < engine::Input::TouchCount(); ++i) {
        engine::Touch touch = engine::Input::GetTouch(i);
        bool inside = IsJumpButtonHit(touch.position);
        // Fingers are remembered by fingerId, since the index of a touch can change from frame to
        // frame.
        bool known = activeTouches.contains(touch.fingerId);
        switch (touch.phase) {
        case engine::TouchPhase::Began:
            // Only a touch that begins on the button presses it; a finger sliding onto it does not
            // jump.
            if (inside) {
                engine::Log::Info(
                    engine::Format("触摸{0}按下跳跃按钮 at {1}", touch.fingerId,
                                   engine::Format("({0:F1}, {1:F1})", touch.position.x, touch.position.y)));
                activeTouches[touch.fingerId] = true;
                OnJumpButtonClick();
            }
            break;
        case engine::TouchPhase::Moved:
        case engine::TouchPhase::Stationary:
            // A finger that slides off is forgotten, and sliding back does not press again.
            if (known && !inside)
                activeTouches.erase(touch.fingerId);
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled:
            if (known) {
                engine::Log::Info(engine::Format("触摸{0}释放跳跃按钮", touch.fingerId));
                activeTouches.erase(touch.fingerId);
            }
            break;
        }
    }
}

// ---- movement ------------------------------------------------------------------------------------------

void MonkeyMove::MoveInAir() {
    float dt = engine::Time::DeltaTime();
    jumpTimer += dt;
    engine::Body* body = _body.Get();
    // Just after take-off the ground ray still reaches the floor; without the grace the jump would
    // end at once. At 60 frames a second it covers about six frames.
    if (jumpTimer > LandingGrace && IsGrounded()) {
        engine::Log::Info("落地检测成功，调用ResetJump()");
        // Walking moves the transform directly, so velocity left over from the jump would make the
        // player slide on.
        if (body)
            body->SetVelocity({0, 0, 0});
        ResetJump();
        return;
    }
    if (!body)
        return;
    // During the grace the take-off speed is set anew each frame, so neither gravity nor a
    // brushing contact eats it; at a speed of 6 that carries the player about 0.6 up. After that
    // the body's own vertical speed is kept and gravity shapes the arc.
    float vy = jumpTimer < LandingGrace ? jumpForceMultiplier * std::sqrt(-2 * gravity * jumpTargetHeight)
                                        : body->Velocity().y;
    if (!JoystickIdle())
        TurnTo(_direction);
    engine::Vec3 h = FlatForward() * speed;
    body->SetVelocity({h.x, vy, h.z});
}

void MonkeyMove::MoveOnGround() {
    // At zero health the stick no longer walks the player.
    if (JoystickIdle() || currentHealth < 1) {
        isMove = false;
        return;
    }
    engine::Transform* t = GetTransform();
    isOnSteepSlope = false;
    if (auto hit = engine::Physics::Raycast(t->Position(), {0, -1, 0}, SlopeRay)) {
        // For a unit normal, y is the cosine of the slope: 1 is flat and 0.5 is 60 degrees.
        // Rounding can push it slightly past 1, where acos would not give a number, hence the
        // clamp.
        float cosine = std::clamp(hit->normal.y, -1.f, 1.f);
        float slope = std::acos(cosine) * Rad2Deg;
        engine::Vec3 f = t->Forward();
        // A negative dot product means facing into the slope, so walking down or away from a steep
        // one is not blocked.
        if (slope > maxSlopeAngle && glm::dot(f, hit->normal) < 0) {
            isOnSteepSlope = true;
            isMove = false;
            if (engine::Body* body = _body.Get())
                body->AddForce(f * (-0.5f * speed));
            return;
        }
    }
    isMove = true;
    TurnTo(_direction);
    // TurnTo has zeroed pitch and roll, so this forward is level and the step adds no height of
    // its own.
    engine::Vec3 forward = t->Forward();
    t->Translate(forward * ClearStep(forward, speed * engine::Time::DeltaTime()), engine::Space::World);
    RecordHeight(currentPlayerY);
}

// The walk is a direct displacement; stopping it at a wall keeps the body from being pushed into the
// wall, where the solver would hold it and eat the next jump.
float MonkeyMove::ClearStep(const engine::Vec3& direction, float step) const {
    constexpr float Skin = 0.0f; // the body still touches what it walks into (hazards act on contact)
    auto* capsule = dynamic_cast<engine::CapsuleCollider*>(_collider.Get());
    // Only a capsule is swept ahead; with another collider shape the whole step is taken.
    if (!capsule)
        return step;
    engine::Transform* t = GetTransform();
    engine::Vec3 scale = t->LossyScale();
    // The sphere is a tenth thinner than the capsule, 0.45 for a radius of 0.5, so it does not
    // catch on a wall the player walks along. Height does not affect the thickness, so the y scale
    // is left out.
    float radius = capsule->radius * std::max(scale.x, scale.z) * 0.9f;
    engine::Vec3 origin = t->TransformPoint(capsule->center);
    for (const engine::RaycastHit& hit :
         engine::Physics::SphereCastAll(origin, radius, direction, step + Skin)) {
        // The player's own parts would block each step, so they are skipped. The first remaining
        // hit is used, which relies on the hits coming in order of distance.
        if (!hit.collider || hit.collider->Owner()->GetTransform()->IsChildOf(t))
            continue;
        // The step shrinks to the free distance: 0.1 becomes 0.02 with an obstacle 0.02 away, and
        // 0 when already touching.
        return std::max(0.f, hit.distance - Skin);
    }
    return step;
}

void MonkeyMove::ResetJump() {
    jump = false;
    hasPlayedJumpAnim = false;
    jumpTimer = 0;
    SetFriction(Friction);
    canJump = true;
    PlayLandEffect();
    isTrackingJumpHeight = false;
    // The peak, not the landing height, becomes the height that OnTriggerEnter measures a fall
    // from, until a contact or a walking step records the present one.
    currentPlayerY = currentMaxJumpHeight;
}

void MonkeyMove::PlayLandEffect() {
    if (!landEffect)
        return;
    engine::Vec3 at = GetTransform()->Position() - engine::Vec3(0, 0.5f, 0);
    engine::SceneObject* effect = engine::Instantiate(landEffect, at, engine::Quat(1, 0, 0, 0));
    if (!effect)
        return;
    // Lifetime in seconds for an effect without a ParticleEffect; otherwise the duration comes
    // from the particles.
    float duration = 2;
    if (auto* own = effect->GetComponent<engine::ParticleEffect>()) {
        own->Play();
        duration = own->duration;
    } else {
        auto all = effect->GetComponentsInChildren<engine::ParticleEffect>();
        for (auto* p : all) {
            p->Play(false);
            duration = p->duration;
        }
    }
    engine::Destroy(effect, duration);
}

// ---- flying ------------------------------------------------------------------------------------------

void MonkeyMove::PlayerFly() {
    engine::Body* body = _body.Get();
    if (!body)
        return;
    // With gravity on, the ascent set below would lose speed at each physics step. PlayerLand and
    // PlayerStopFly turn it back on.
    body->useGravity = false;
    engine::Vec3 v = body->Velocity();
    body->SetVelocity({v.x, flyAscendSpeed, v.z});
}

void MonkeyMove::PlayerLand() {
    if (engine::Body* body = _body.Get())
        body->useGravity = true;
    // Levels the pitch; yaw and roll stay as they are.
    engine::Vec3 e = GetTransform()->EulerAngles();
    GetTransform()->SetEulerAngles({0, e.y, e.z});
}

void MonkeyMove::PlayerStopFly() {
    if (engine::Body* body = _body.Get())
        body->useGravity = true;
}

void MonkeyMove::StartFly() {
    engine::Log::Info(engine::Format("开始飞行{0}", _jumpTimeCount));
    // Three things are needed: a hold that has run the count down, fly time left, and more than 9
    // stamina.
    if (_jumpTimeCount <= 0 && flyTime > 0 && currentStamina > 9)
        PlayerFly();
}

void MonkeyMove::UpdateFlyToggle() {
    GameCanvas* gc = gameCanvas.Get();
    if (!gc || !gc->fly_toggle)
        return;
    // Polled each frame, so the ascent speed is renewed while the toggle is on and gravity returns
    // in the first frame it is off.
    if (gc->IsFlyOn())
        PlayerFly();
    else
        PlayerLand();
}

// ---- health and stamina ----------------------------------------------------------------------------------

void MonkeyMove::ShowLosePopup() {
    if (engine::SceneObject* popup = losePopup.Get())
        popup->SetActive(true);
    // The popup is shown even when no bridge exists; the bridge is merely told as well.
    if (shell::Constant* bridge = shell::Constant::instance.Get())
        bridge->changeState(0);
}

void MonkeyMove::DeductHealth(std::int32_t health) {
    // Health stops at 0: with 20 left, a hit of 30 gives 0 and the popup. Listeners hear the new
    // value after it is set.
    if (currentHealth - health <= 0) {
        currentHealth = 0;
        ShowLosePopup();
    } else {
        currentHealth -= health;
    }
    OnHealthChange.Raise(currentHealth);
}

void MonkeyMove::OnAddHealthChange(std::int32_t health) {
    if (_destroying || IsDestroyPending())
        return;
    // Held between 0 and the maximum: 90 plus 30 with a maximum of 100 gives 100.
    currentHealth = std::clamp(currentHealth + health, 0, maxHealth);
    OnHealthChange.Raise(currentHealth);
    if (MapSwaper* track = GetComponent<MapSwaper>())
        track->ResetBlood();
}

void MonkeyMove::ResetHealthAndStamina() {
    currentHealth = maxHealth;
    currentStamina = maxStamina;
    OnHealthChange.Raise(currentHealth);
    OnStaminaChange.Raise(currentStamina);
}

void MonkeyMove::RegenerateStamina() {
    if (staminaPotionDuration > 0)
        return;
    float dt = engine::Time::DeltaTime();
    if (isStopRecoverStamina) {
        // The pause runs first, and the recovery interval does not advance during it. The frame
        // that ends the pause still returns, so the interval starts counting in the next one.
        _stopRecoverLeft -= dt;
        if (_stopRecoverLeft <= 0) {
            _stopRecoverLeft = 0;
            isStopRecoverStamina = false;
        }
        return;
    }
    currentTime += dt;
    if (currentTime >= restoreStaminaTime) {
        // The remainder is dropped, not carried over: with an interval of 1, a count of 1.02
        // starts again from 0.
        currentTime = 0;
        currentStamina = std::min(currentStamina + restoreStaminaCount, maxStamina);
        OnStaminaChange.Raise(currentStamina);
    }
}

// ---- items ---------------------------------------------------------------------------------------------

const DatDictionary* MonkeyMove::Record(int index) const {
    // Records are found by position: 0 is used for stamina, 1 for fly and 2 for the freeze, so the
    // order of datDictionaries matters. An index outside the list gives null, and the event is
    // still raised with it.
    if (index < 0 || index >= static_cast<int>(datDictionaries.size()))
        return nullptr;
    return datDictionaries[index].get();
}

void MonkeyMove::Report(int record, float seconds) {
    // One item's report resets the counters of all three. Each clock adds its frame time just
    // before its own test, so with frames longer than ReportInterval the other running items still
    // report.
    PopNotifyCounter = PopNotifyCounter2 = PopNotifyCounter3 = 0;
    // Listeners get whole seconds, ties going to the even number: 2.5 is sent as 2 and 3.5 as 4.
    // The last argument is true while the item runs.
    OnUsePopTime.Raise(Record(record), static_cast<float>(engine::RoundHalfEven(seconds)), true);
}

void MonkeyMove::ReportEnd(int record) {
    OnUsePopTime.Raise(Record(record), 0.f, false);
}

void MonkeyMove::OnAddStaminaChange(float staminaRecoverRate, float staminaRecoverRateDuration) {
    // The new duration replaces what is left of an earlier potion; the two are not added.
    staminaPotionDuration = staminaRecoverRateDuration;
    Report(0, staminaPotionDuration);
    isStopRecoverStamina = false;
    _stopRecoverLeft = 0;
    restoreStaminaCount = engine::RoundHalfEvenToInt(restoreStaminaCount * staminaRecoverRate);
}

void MonkeyMove::UpdatePotionClock() {
    if (staminaPotionDuration <= 0)
        return;
    float dt = engine::Time::DeltaTime();
    staminaPotionDuration -= dt;
    PopNotifyCounter += dt;
    if (staminaPotionDuration > 0) {
        if (PopNotifyCounter >= ReportInterval)
            Report(0, staminaPotionDuration - ReportInterval);
        return;
    }
    staminaPotionDuration = 0;
    PopNotifyCounter = 0;
    // The end of a potion begins a full pause before normal recovery.
    isStopRecoverStamina = true;
    _stopRecoverLeft = stoprestoreStaminaTime;
    currentTime = 0;
    restoreStaminaCount = 4;
    ReportEnd(0);
}

void MonkeyMove::OnAddFlyChange(float duration) {
    if (GameCanvas* gc = gameCanvas.Get())
        gc->ShowFlyToggle();
    // Replaces the remaining time: 3 seconds left and a new item of 5 make 5, not 8.
    flyTime = duration;
    engine::Log::Info(std::to_string(datDictionaries.size()));
    Report(1, flyTime);
    // UpdateFlyClock counts flyTime down only while this is set.
    isFlyProp = true;
}

void MonkeyMove::UpdateFlyClock() {
    if (isFlyProp) {
        float dt = engine::Time::DeltaTime();
        flyTime -= dt;
        PopNotifyCounter2 += dt;
        if (flyTime > 0 && PopNotifyCounter2 >= ReportInterval)
            Report(1, flyTime - ReportInterval);
    }
    if (flyTime <= 0) {
        isFlyProp = false;
        flyTime = 0;
        PopNotifyCounter2 = 0;
        ReportEnd(1);
    }
}

void MonkeyMove::UpdateTimeFreezeBar(std::int32_t timeFreezeRate, float freezeTime) {
    timeFreezeTime = freezeTime;
    Report(2, timeFreezeTime);
    // Percent to factor: 30 becomes 0.3, the power handed to SlowDown.
    TimeFreezePower = static_cast<float>(timeFreezeRate) / 100.f;
    timeFreeze = true;
}

void MonkeyMove::UpdateFreezeClock() {
    if (!timeFreeze)
        return;
    engine::Log::Info("时间凝固道具开始倒计时");
    float dt = engine::Time::DeltaTime();
    timeFreezeTime -= dt;
    PopNotifyCounter3 += dt;
    if (timeFreezeTime > 0) {
        if (PopNotifyCounter3 >= ReportInterval)
            Report(2, timeFreezeTime - ReportInterval);
        // The search is repeated each frame until a speed mechanism was slowed, so one that
        // appears during the freeze can still be caught.
        if (!isTimeFreeze)
            SlowMechanisms();
        return;
    }
    timeFreeze = false;
    timeFreezeTime = 0;
    RestoreMechanisms();
    ReportEnd(2);
}

void MonkeyMove::SlowMechanisms() {
    for (FreezableMechanism* m : engine::FindObjectsOfType<FreezableMechanism>()) {
        m->SlowDown(TimeFreezePower);
        // A trap does not set the flag, so a level with traps alone keeps searching.
        if (m->FreezeKind() == FreezableMechanism::Kind::Speeds)
            isTimeFreeze = true;
    }
}

void MonkeyMove::RestoreMechanisms() {
    // Covers each mechanism present now, including one that appeared after the slowing and was not
    // slowed itself.
    for (FreezableMechanism* m : engine::FindObjectsOfType<FreezableMechanism>())
        m->RestoreSpeed();
    isTimeFreeze = false;
}

// ---- death and revive ------------------------------------------------------------------------------------

void MonkeyMove::RespawnAtStart() {
    engine::Log::Info("原点复活");
    engine::World& world = engine::World::Get();
    // Loading the active scene again rebuilds the level, so no state is reset by hand here.
    if (engine::Scene* scene = world.ActiveScene())
        engine::SceneManager::RequestSceneLoad(scene->name);
}

void MonkeyMove::CheckRespawnPoint() {
    shell::Constant* bridge = shell::Constant::instance.Get();
    if (!bridge)
        return;
    engine::Ref<MonkeyMove> self(this);
    // The move back waits for the video's callback; the player may be gone by then, which the Ref
    // reveals.
    bridge->openVideo([self] {
        MonkeyMove* m = self.Get();
        if (!m)
            return;
        if (engine::Body* body = m->_body.Get()) {
            // The speed is cleared first, or the fall that led to the death would go on at the
            // return point.
            body->SetVelocity({0, 0, 0});
            body->SetPosition(m->rePos);
        } else {
            m->GetTransform()->SetPosition(m->rePos);
        }
    });
}

void MonkeyMove::RespawnAtRespawnPoint() {
    CheckRespawnPoint();
    ResetHealthAndStamina();
    if (engine::SceneObject* popup = losePopup.Get())
        popup->SetActive(false);
}

void MonkeyMove::Use() {
    engine::Transform* t = GetTransform();
    engine::SceneObject* cube = engine::SceneObject::Create("Cube");
    cube->GetTransform()->SetPosition(t->Position() + t->Forward() * 3.f);
    cube->AddComponent<engine::MeshView>();
    cube->AddComponent<engine::BoxCollider>();
    // An impulse acts once and is divided by the mass, so a cube of mass 2 leaves at speed 25.
    cube->AddComponent<engine::Body>()->AddForce(t->Forward() * 50.f, engine::ForceMode::Impulse);
}

// ---- contacts ------------------------------------------------------------------------------------------

void MonkeyMove::OnContactBegin(const engine::Contact& contact) {
    engine::Transform* t = GetTransform();
    if (contact.CompareTag("Ground"))
        isGrounded = true;
    // A collision can tip the body over; the pitch is set upright and the facing kept.
    engine::Vec3 e = t->EulerAngles();
    if (e.x != 0)
        t->SetEulerAngles({0, e.y, e.z});
    if (contact.CompareTag("Missile")) {
        if (engine::SceneObject* other = contact.Other()) {
            engine::Vec3 p = other->GetTransform()->Position();
            // Only a missile lying lower than the player is recorded, as a point 1.5 above the
            // missile.
            if (p.y < t->Position().y)
                CollisionPos = p + engine::Vec3(0, 1.5f, 0);
        }
    }
    // Any contact but water starts the fall measurement afresh at the present height. Water is
    // left out so that touching it does not wipe out the fall being measured.
    if (!contact.CompareTag("Water")) {
        RecordHeight(currentPlayerY);
        currentMaxJumpHeight = currentPlayerY;
    }
    if (contact.CompareTag("AirWall"))
        checkJump = true;
}

void MonkeyMove::OnContactStay(const engine::Contact& contact) {
    // Leaving one of two ground colliders clears the flag; the stay event of the other sets it
    // again.
    if (contact.CompareTag("Ground"))
        isGrounded = true;
}

void MonkeyMove::OnContactEnd(const engine::Contact& contact) {
    if (contact.CompareTag("Ground"))
        isGrounded = false;
    else if (contact.CompareTag("AirWall"))
        checkJump = false;
}

void MonkeyMove::OnTriggerEnter(engine::Component* otherCollider) {
    if (!otherCollider || !otherCollider->Owner()->CompareTag("Water") || !axis)
        return;
    // The height of `axis` is the zero of fall damage, and both heights are rounded before they
    // are subtracted.
    int d = currentPlayerY - RoundedHeight(axis->GetTransform()->Position().y);
    if (d <= 0)
        return; // entering water below the zero of fall damage costs nothing (it would heal)
    int damage = d;
    // Tested from the highest band down, so the first match decides: 4 costs 4, 5 costs 8, 9 costs
    // 14 (14.4 cut off), 10 costs 20 and 20 costs 60.
    if (d >= 20)
        damage = d * 3;
    else if (d >= 10)
        damage = d * 2;
    else if (d >= 5)
        damage = static_cast<int>(d * 1.6);
    currentHealth -= damage;
    OnHealthChange.Raise(currentHealth);
    if (currentHealth <= 0)
        ShowLosePopup();
}

} // namespace runner
