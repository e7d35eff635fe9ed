// engine::Canvas — the root of an interface tree: how it is placed on screen and in which order it is
// drawn and hit.
//
//   ScreenSpaceOverlay  covers the screen, drawn over everything; world units of its tree are pixels
//   ScreenSpaceCamera   covers the screen at `planeDistance` in front of `worldCamera` (no camera:
//                       behaves as an overlay)
//   WorldSpace          an ordinary object in the world; its rectangle is authored; seen through
//                       `worldCamera`, else the main camera
// A canvas below another canvas is nested: it shares the outer canvas's placement and, unless
// `overrideSorting` is set, its drawing order too. Order between canvases: camera and world canvases
// first, then overlays; within each, by `sortingOrder`, then scene order. Later means on top.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"

#include <vector>

namespace engine {

class Camera;
class Graphic;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
public:
    // ---- authored ("renderMode", "worldCamera", "sortingOrder", "overrideSorting", "planeDistance") --
    RenderMode GetRenderMode() const { return _renderMode; }
    void SetRenderMode(RenderMode mode);
    Camera* WorldCamera() const;
    void SetWorldCamera(Camera* camera);
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    bool OverrideSorting() const { return _overrideSorting; } // nested canvases only
    void SetOverrideSorting(bool on) { _overrideSorting = on; }
    float PlaneDistance() const { return _planeDistance; }
    void SetPlaneDistance(float distance);

    void Fields(FieldTable& t) override;

    // ---- placement -------------------------------------------------------------------------------------
    // The first enabled canvas on `object` that is not being destroyed: one on an ancestor makes every
    // canvas below it a nested one.
    static Canvas* EnabledOn(const SceneObject* object);
    bool IsRootCanvas() const;
    Canvas* RootCanvas() const;
    // The root's mode, with a camera canvas that has no camera counted as an overlay.
    RenderMode EffectiveRenderMode() const;
    const Camera* EventCamera() const; // null for overlays; may be null for a world canvas with no camera
    float ScaleFactor() const;         // the root's CanvasScaler (1 without one, and for world canvases)
    Vec2 CanvasSize() const;           // a screen-space root's size in canvas units: screen / scale
    bool DrivesRect() const;           // this canvas places its own RectTransform (screen-space root)
    // The world placement a screen-space root takes; false when it has none (world space, nested).
    bool DrivenPlacement(Vec3& position, Quat& rotation, Vec3& scale) const;
    RectTransform* GetRectTransform() const;

    // ---- order -----------------------------------------------------------------------------------------
    // Active canvases that draw on their own (roots and nested ones with overrideSorting), bottom first.
    static std::vector<Canvas*> SortedCanvases();
    // The active, enabled graphics this canvas draws, in drawing order (parents before children,
    // siblings in order); subtrees of nested canvases with their own sorting are left out.
    void CollectGraphics(std::vector<Graphic*>& out) const;
    int EffectiveSortingOrder() const; // own with overrideSorting or as a root, else the outer canvas's

    // Lays out every active canvas now (the interface does it each frame; a caller that needs a
    // layout right after changing many things may ask for it).
    static void ForceUpdateCanvases();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> _worldCamera;
    int _sortingOrder = 0;
    bool _overrideSorting = false;
    float _planeDistance = 100;
};

template <> struct EnumNames<RenderMode> {
    static const std::vector<std::pair<RenderMode, const char*>>& Get() {
        static const std::vector<std::pair<RenderMode, const char*>> names = {
            {RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
            {RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"},
            {RenderMode::WorldSpace, "WorldSpace"}};
        return names;
    }
};

} // namespace engine
