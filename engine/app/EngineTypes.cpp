/*
 * Fills a component table with the engine's own types, pairing each one with a text name. The
 * animation, audio, 2D collider, rendering and UI components are added directly, and the 3D
 * physics module then adds its own to the same table. Nothing is kept here between calls, as all
 * results go into the table the caller passes. A new component of the first kind needs its header
 * included above and a line of its own below.
 */
#include "engine/app/EngineTypes.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics3d/PhysicsWorld.h"
#include "engine/render/AnimationPlayer.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshView.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeAreaFitter.h"
#include "engine/ui/ScreenJoystick.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

// The name is a literal separate from the type argument, so renaming a class leaves its registered
// name unchanged until the literal is edited too.
void RegisterTypes(ComponentRegistry& types) {
    types.Add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    types.Add<ScrollView>("ScrollView");
    types.Add<RectMask>("RectMask");
    types.Add<ContentSizeFitter>("ContentSizeFitter");
    types.Add<AnimationPlayer>("AnimationPlayer");
    types.Add<Animator>("Animator");
    types.Add<AudioPlayer>("AudioPlayer");
    types.Add<BoxCollider2D>("BoxCollider2D");
    types.Add<Button>("Button");
    types.Add<Camera>("Camera");
    types.Add<Canvas>("Canvas");
    types.Add<CanvasScaler>("CanvasScaler");
    types.Add<CircleCollider2D>("CircleCollider2D");
    types.Add<DirectionalLight>("DirectionalLight");
    types.Add<FadeGroup>("FadeGroup");
    types.Add<Image>("Image");
    types.Add<MeshView>("MeshView");
    types.Add<ParticleEffect>("ParticleEffect");
    types.Add<RawImage>("RawImage");
    types.Add<RectTransform>("RectTransform");
    types.Add<SafeAreaFitter>("SafeAreaFitter");
    types.Add<ScreenJoystick>("ScreenJoystick");
    types.Add<Slider>("Slider");
    types.Add<SpriteView>("SpriteView");
    types.Add<TextLabel>("TextLabel");
    types.Add<Toggle>("Toggle");
    types.Add<ToggleGroup>("ToggleGroup");
    types.Add<Transform>("Transform");
    // The qualifier is needed: an unqualified call would find this very function, which takes the
    // same argument, and recurse without end.
    physics3d::RegisterTypes(types);
}

} // namespace engine
