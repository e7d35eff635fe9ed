// runner::MonkeyMove — the runner's player controller, one per player object (tag "Player").
//
// Walks relative to the camera's yaw from the screen joystick (or WASD / the arrow keys), jumps from the
// jump button (a touch on "New_JumpBtn", or Space), lands on objects tagged "Ground", keeps health and
// stamina, runs the clocks of the stamina potion, the fly item and the time freeze, shows a wing while
// fly time remains, and opens the revive popup when health runs out.
//
// Each frame, in this order: find the interface again when it is missing; the wardrobe spin (and nothing
// else); the wing; the joystick; the fly clock, the jump-button touches, stamina regeneration, the potion
// clock; the animation state; jump height tracking; the fly toggle; the freeze clock; then exactly one
// movement rule (in the air after a jump, or on the ground).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace engine {
class Animator;
class Body;
class Button;
class Collider;
class RectTransform;
class ScreenJoystick;
class SceneObject;
class Template;
} // namespace engine

namespace runner {

class DatDictionary;
class GameCanvas;

class MonkeyMove : public engine::Component {
public:
    // ---- static events -------------------------------------------------------------------------------
    static inline engine::Event<std::int32_t> OnHealthChange;  // new health
    static inline engine::Event<std::int32_t> OnStaminaChange; // new stamina
    // An item's remaining whole seconds (running) or its end (0, false). The record may be null when
    // the scene gave fewer item records.
    static inline engine::Event<const DatDictionary*, float, bool> OnUsePopTime;

    // ---- movement (authored) -------------------------------------------------------------------------
    float speed = 5;                         // units per second
    float angle1 = 0;                        // degrees added to every facing
    engine::Ref<engine::SceneObject> cam;    // whose yaw is "forward"; unset: the main camera
    float offset1 = 1.5f;                    // aim height of the follow camera above the player
    engine::Ref<engine::ScreenJoystick> dir; // unset: the first joystick in the scene
    float maxSlopeAngle = 45;

    // ---- jump (authored) -----------------------------------------------------------------------------
    float gravity = -15;
    float jumpTargetHeight = 4;
    float jumpForceMultiplier = 1.2f;

    // ---- health and stamina (authored) ---------------------------------------------------------------
    std::int32_t currentHealth = 100;
    std::int32_t maxHealth = 100;
    std::int32_t currentStamina = 100;
    std::int32_t maxStamina = 100;
    float restoreStaminaTime = 1;
    std::int32_t restoreStaminaCount = 4;
    float stoprestoreStaminaTime = 2;

    // ---- items and presentation (authored) -----------------------------------------------------------
    std::vector<std::shared_ptr<DatDictionary>> datDictionaries; // 0 stamina potion, 1 fly, 2 time freeze
    float flyAscendSpeed = 10;
    std::vector<std::shared_ptr<engine::Template>> wingTemplates; // by wing index (the wardrobe's order)
    std::int32_t wingIndex = 0;                                   // the worn wing
    std::shared_ptr<engine::Template> landEffect;                 // the landing effect
    engine::Ref<engine::SceneObject> axis;                        // its height is the zero of fall damage
    bool onShowCloth = false;                                     // wardrobe preview: spin only
    bool keyboardControls = true;                                 // WASD / arrows steer, Space jumps

    void Fields(engine::FieldTable& t) override;

    // ---- readable state --------------------------------------------------------------------------------
    bool IsMove() const { return isMove; }
    std::int32_t Health() const { return currentHealth; }
    bool isMove = false;
    bool isOnSteepSlope = false;
    bool jump = false;
    bool isGrounded = false;
    bool canJump = true;
    float jumpTimer = 0;
    bool checkJump = false;
    bool hasPlayedJumpAnim = false;
    bool isTrackingJumpHeight = false;
    int currentPlayerY = 0;
    int currentMaxJumpHeight = 0;
    float startSpeed = 0;
    float startJumpHeight = 0;
    float currentTime = 0;
    bool isStopRecoverStamina = true;
    float staminaPotionDuration = 0;
    float flyTime = 0;
    bool isFlyProp = false;
    float timeFreezeTime = 0;
    bool timeFreeze = false;
    float TimeFreezePower = 1;
    bool isTimeFreeze = false;
    float PopNotifyCounter = 0, PopNotifyCounter2 = 0, PopNotifyCounter3 = 0;
    engine::Vec3 rePos{0, 0, 0};
    engine::Vec3 CollisionPos{0, 0, 0};
    std::map<int, bool> activeTouches;
    engine::Ref<engine::SceneObject> wing;
    engine::Ref<engine::SceneObject> losePopup;
    engine::Ref<engine::Button> respawnPointButton;
    engine::Ref<engine::Button> saveRespawnPointButton;
    engine::Ref<engine::SceneObject> jumpButton;
    engine::Ref<GameCanvas> gameCanvas;
    engine::Ref<engine::Animator> anim;

    // ---- operations ----------------------------------------------------------------------------------
    void OnAddHealthChange(std::int32_t health);
    void OnAddStaminaChange(float staminaRecoverRate, float staminaRecoverRateDuration);
    void OnAddFlyChange(float flyTime);
    void UpdateTimeFreezeBar(std::int32_t timeFreezeRate, float freezeTime);
    void DeductHealth(std::int32_t health);
    void ResetHealthAndStamina();
    void Jump();
    void OnJumpButtonClick();
    void TryJump();
    bool IsGrounded() const;
    static float GetAngleFromYAxis(float x, float y);
    void PlayerFly();
    void PlayerLand();
    void PlayerStopFly();
    void StartFly();
    void RespawnAtStart();
    void RespawnAtRespawnPoint();
    void CheckRespawnPoint();
    void Use();
    // The release of a held jump button (the hold mode is not wired: nothing sets the pressed flag).
    void OnJumpButtonRelease();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnContactBegin(const engine::Contact& contact) override;
    void OnContactStay(const engine::Contact& contact) override;
    void OnContactEnd(const engine::Contact& contact) override;
    void OnTriggerEnter(engine::Component* otherCollider) override;

private:
    void BindInterface();
    void RebindEvents();
    void Subscribe();
    void Unsubscribe();
    engine::Vec2 ReadDirection();
    void UpdateWing();
    void UpdateFlyClock();
    void TrackJumpButtonTouches();
    void RegenerateStamina();
    void UpdatePotionClock();
    void UpdateAnimation();
    void UpdateFlyToggle();
    void UpdateFreezeClock();
    void MoveInAir();
    void MoveOnGround();
    void ResetJump();
    void PlayLandEffect();
    void SlowMechanisms();
    void RestoreMechanisms();
    void Report(int record, float seconds);
    void ReportEnd(int record);
    const DatDictionary* Record(int index) const;
    void TurnTo(const engine::Vec2& direction);
    engine::Vec3 FlatForward() const;
    void SetFriction(float friction);
    void RecordHeight(int& into) const;
    void ShowLosePopup();
    bool JoystickIdle() const;
    bool IsJumpButtonHit(const engine::Vec2& screen) const;
    bool GroundBelow() const;
    float ClearStep(const engine::Vec3& direction, float step)
        const; // the walk, cut short at a wall // the 0.6-unit ray straight down hits something

    engine::Ref<engine::Body> _body;
    engine::Ref<engine::Collider> _collider;
    engine::Vec2 _direction{0, 0};
    float _stopRecoverLeft = 0; // the regeneration pause still to run
    float _jumpTimeCount = 100; // the hold countdown of the unwired press-and-hold mode
    bool _isJumpPressed = false;
    bool _destroying = false;
    std::vector<engine::EventToken> _tokens;
};

} // namespace runner
