// runner::PathMovementSystem — moves its object along a generated path (line, circle, Bézier curve,
// sine wave, spiral or custom points), an equal time between neighbouring points, optionally pausing
// (and hiding) at the end and looping.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/FieldTable.h"

#include <cstdint>
#include <vector>

namespace runner {

// A new kind needs a case in GeneratePathPoints and a name in the table below.
enum class PathType : std::int32_t {
    Linear = 0,
    Circular = 1,
    BezierCurve = 2,
    SineWave = 3,
    Spiral = 4,
    CustomPoints = 5,
};

class PathMovementSystem : public engine::Component {
public:
    PathType pathType = PathType::Linear;
    // Roughly path points per second, not units per second.
    float movementSpeed = 2;
    bool loopPath = true;
    bool startOnAwake = true;
    // An offset from startPosition, whereas circleCenter, bezierControlPoints and customPathPoints
    // are used as positions without it.
    engine::Vec3 linearEndPoint{0, 0, 10};
    float circleRadius = 5;
    engine::Vec3 circleCenter{0, 0, 0};
    engine::Vec3 circleNormal{0, 1, 0};
    std::vector<engine::Vec3> bezierControlPoints;
    float waveAmplitude = 2;
    float waveFrequency = 1;
    engine::Vec3 waveDirection{0, 0, 1};
    float spiralRadius = 3;
    float spiralHeight = 10;
    std::int32_t spiralTurns = 3;
    std::vector<engine::Vec3> customPathPoints;
    // Off, or with fewer than two points, the custom points are used as they are and joined by
    // straight lines.
    bool smoothCustomPath = true;
    // In seconds. MoveAlongPath overwrites it with 1 for path types other than CustomPoints.
    float waitTimeAtEnd = 1;
    bool pauseAtEnd = false;
    bool hideDuringWait = true;
    engine::Vec3 startPosition{0, 0, 0};
    // The fraction of the path covered, from 0 to 1.
    float pathProgress = 0;
    bool isMoving = false;
    bool isWaitingAtEnd = false;
    float waitTimer = 0;
    // Filled by GeneratePathPoints; while it is empty, MoveAlongPath does nothing.
    std::vector<engine::Vec3> currentPathPoints;
    void Fields(engine::FieldTable& t) override;

    void StartMovement();
    // Clears only isMoving. A pause at the end carries on, and on a looping path it sets isMoving
    // again when it finishes.
    void StopMovement() { isMoving = false; }
    void PauseMovement() { isMoving = false; }
    // Continues from the current pathProgress, whereas StartMovement goes back to 0.
    void ResumeMovement() { isMoving = true; }
    void ResetToStart();
    void GeneratePathPoints();
    static engine::Vec3 CalculateBezierPoint(float t, const std::vector<engine::Vec3>& points);
    static engine::Vec3 CalculateCatmullRomPoint(const engine::Vec3& p0, const engine::Vec3& p1,
                                                 const engine::Vec3& p2, const engine::Vec3& p3, float t);

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void MoveAlongPath();
    void ReachEnd();
    void RunPause();
    void SetShown(bool shown);
};

} // namespace runner

template <> struct engine::EnumNames<runner::PathType> {
    static const std::vector<std::pair<runner::PathType, const char*>>& Get() {
        using T = runner::PathType;
        static const std::vector<std::pair<T, const char*>> names{
            {T::Linear, "Linear"},     {T::Circular, "Circular"}, {T::BezierCurve, "BezierCurve"},
            {T::SineWave, "SineWave"}, {T::Spiral, "Spiral"},     {T::CustomPoints, "CustomPoints"}};
        return names;
    }
};
