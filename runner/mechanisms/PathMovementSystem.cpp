/*
 * Turns the chosen shape into a list of points once at the start, then slides the object along
 * that list by a progress value from 0 to 1. OnUpdate either moves it or runs the pause at the
 * end, and the pause takes precedence. MoveAlongPath hands over to ReachEnd, which picks between
 * waiting, restarting and stopping; RunPause later finishes the wait. Changed shape settings take
 * effect only after GeneratePathPoints runs again.
 */
#include "runner/mechanisms/PathMovementSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics3d/Collider.h"
#include "engine/render/MeshView.h"
#include "runner/mechanisms/Mechanisms.h"

#include <cmath>
#include <numbers>

namespace runner {

using engine::Vec3;

void PathMovementSystem::Fields(engine::FieldTable& t) {
    t.Add("pathType", pathType);
    t.Add("movementSpeed", movementSpeed);
    t.Add("loopPath", loopPath);
    t.Add("startOnAwake", startOnAwake);
    t.Add("linearEndPoint", linearEndPoint);
    t.Add("circleRadius", circleRadius);
    t.Add("circleCenter", circleCenter);
    t.Add("circleNormal", circleNormal);
    t.Add("bezierControlPoints", bezierControlPoints);
    t.Add("waveAmplitude", waveAmplitude);
    t.Add("waveFrequency", waveFrequency);
    t.Add("waveDirection", waveDirection);
    t.Add("spiralRadius", spiralRadius);
    t.Add("spiralHeight", spiralHeight);
    t.Add("spiralTurns", spiralTurns);
    t.Add("customPathPoints", customPathPoints);
    t.Add("smoothCustomPath", smoothCustomPath);
    t.Add("waitTimeAtEnd", waitTimeAtEnd);
    t.Add("pauseAtEnd", pauseAtEnd);
    t.Add("hideDuringWait", hideDuringWait);
}

void PathMovementSystem::OnStart() {
    // Has to precede the generation, since line, wave and spiral are laid out from startPosition.
    startPosition = GetTransform()->Position();
    GeneratePathPoints();
    if (startOnAwake)
        StartMovement();
}

void PathMovementSystem::StartMovement() {
    pathProgress = 0;
    isMoving = true;
}

// Leaves isMoving alone, so callers that want another lap set it themselves.
void PathMovementSystem::ResetToStart() {
    GetTransform()->SetPosition(startPosition);
    pathProgress = 0;
}

// Repeatedly blends neighbours until one point remains (de Casteljau), so it takes any number of
// control points. Values 0, 10, 10 at t 0.5 become 5, 10 and then 7.5. An empty list gives the
// origin.
Vec3 PathMovementSystem::CalculateBezierPoint(float t, const std::vector<Vec3>& points) {
    if (points.empty())
        return Vec3(0);
    t = engine::Clamp01(t);
    std::vector<Vec3> level = points;
    while (level.size() > 1) {
        // Working left to right in place is sound because level[i + 1] still holds its old value
        // when it is read.
        for (std::size_t i = 0; i + 1 < level.size(); ++i)
            level[i] = level[i] + (level[i + 1] - level[i]) * t;
        level.pop_back();
    }
    return level[0];
}

// The curve passes through p1 at t 0 and p2 at t 1; p0 and p3 only shape the tangents. Evenly
// spaced values 0, 1, 2, 3 give 1.5 at t 0.5.
Vec3 PathMovementSystem::CalculateCatmullRomPoint(const Vec3& p0, const Vec3& p1, const Vec3& p2,
                                                  const Vec3& p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.f * p1 + (p2 - p0) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                   (-p0 + 3.f * p1 - 3.f * p2 + p3) * t3);
}

void PathMovementSystem::GeneratePathPoints() {
    currentPathPoints.clear();
    auto& out = currentPathPoints;
    const float twoPi = 2 * std::numbers::pi_v<float>;
    switch (pathType) {
    case PathType::Linear:
        for (int i = 0; i <= 50; ++i)
            out.push_back(startPosition + linearEndPoint * (static_cast<float>(i) / 50));
        break;
    case PathType::Circular:
        // The last of the 101 points coincides with the first, closing the ring.
        for (int i = 0; i <= 100; ++i) {
            float theta = twoPi * static_cast<float>(i) / 100;
            out.push_back({circleCenter.x + circleRadius * std::cos(theta), circleCenter.y,
                           circleCenter.z + circleRadius * std::sin(theta)});
        }
        break;
    case PathType::BezierCurve:
        // With fewer than two control points the path stays empty, and MoveAlongPath then leaves
        // the object where it is.
        if (bezierControlPoints.size() >= 2)
            for (int i = 0; i <= 100; ++i)
                out.push_back(CalculateBezierPoint(static_cast<float>(i) / 100, bezierControlPoints));
        break;
    case PathType::SineWave: {
        // A zero direction would not normalize; it leaves a purely vertical wave. Otherwise the
        // wave runs 20 units along it.
        Vec3 dir = glm::length(waveDirection) < 0.00001f ? Vec3(0) : glm::normalize(waveDirection);
        for (int i = 0; i <= 100; ++i) {
            float s = 20.f * static_cast<float>(i) / 100;
            out.push_back(startPosition + dir * s + Vec3(0, waveAmplitude * std::sin(s * waveFrequency), 0));
        }
        break;
    }
    case PathType::Spiral:
        for (int i = 0; i <= 200; ++i) {
            float a = static_cast<float>(i) / 200;
            float theta = twoPi * a * static_cast<float>(spiralTurns);
            // The radius shrinks to nothing as the height grows. With radius 3, height 10 and 3
            // turns, the halfway point is 5 up and 1.5 towards -X, and the end lies straight above
            // the start.
            float r = (1 - a) * spiralRadius;
            out.push_back({startPosition.x + r * std::cos(theta), startPosition.y + a * spiralHeight,
                           startPosition.z + r * std::sin(theta)});
        }
        break;
    case PathType::CustomPoints: {
        const auto& pts = customPathPoints;
        if (pts.empty())
            break;
        if (!smoothCustomPath || pts.size() < 2) {
            out = pts;
            break;
        }
        std::size_t n = pts.size();
        for (std::size_t k = 0; k + 1 < n; ++k) {
            // The first and last segments lack an outer neighbour, so their own end point stands
            // in for it.
            const Vec3& p0 = pts[k == 0 ? 0 : k - 1];
            const Vec3& p3 = pts[k + 2 < n ? k + 2 : k + 1];
            // Each segment contributes 21 points, so a joint appears twice and the object rests
            // there for one interval. Three custom points give 42 path points.
            for (int j = 0; j <= 20; ++j)
                out.push_back(
                    CalculateCatmullRomPoint(p0, pts[k], pts[k + 1], p3, static_cast<float>(j) / 20));
        }
        break;
    }
    }
}

void PathMovementSystem::OnUpdate() {
    if (isWaitingAtEnd)
        RunPause();
    else if (isMoving)
        MoveAlongPath();
}

void PathMovementSystem::MoveAlongPath() {
    if (currentPathPoints.empty())
        return;
    // A touch ends the run early with a 3 second wait. Clearing the flag makes each touch count
    // once.
    if (MobileMechanism* trigger = GetComponent<MobileMechanism>(); trigger && trigger->isTouchPlayer) {
        waitTimeAtEnd = 3;
        ReachEnd();
        pathProgress = 0;
        trigger->isTouchPlayer = false;
        return;
    }
    // Restores the 1 second wait after a touch has raised it. Only CustomPoints keeps the value
    // held in the field.
    if (pathType != PathType::CustomPoints)
        waitTimeAtEnd = 1;
    const auto n = static_cast<float>(currentPathPoints.size());
    float old = pathProgress;
    // Dividing by the point count makes a run last n / movementSpeed seconds whatever its length:
    // 51 points at speed 2 take 25.5 seconds.
    float next = old + movementSpeed * engine::Time::DeltaTime() / n;
    if (loopPath) {
        // Wraps into the range from 0 to 1: 1.02 becomes 0.02, and a negative speed takes -0.01 to
        // 0.99.
        pathProgress = next - std::floor(next);
        if (old < 1 && next >= 1) {
            ReachEnd();
            return;
        }
    } else {
        if (next < 0)
            next = 0;
        if (next >= 1) {
            pathProgress = 1;
            ReachEnd();
            return;
        }
        pathProgress = next;
    }
    // Progress becomes a fractional index: 0.51 of 51 points is 25.5, halfway between points 25
    // and 26. With no next point, the last one is used.
    float f = pathProgress * (n - 1);
    auto i = static_cast<std::size_t>(std::floor(f));
    Vec3 pos = currentPathPoints.back();
    if (i + 1 < currentPathPoints.size())
        pos = currentPathPoints[i] +
              (currentPathPoints[i + 1] - currentPathPoints[i]) * engine::Clamp01(f - static_cast<float>(i));
    GetTransform()->SetPosition(pos);
}

void PathMovementSystem::ReachEnd() {
    if (!currentPathPoints.empty())
        GetTransform()->SetPosition(currentPathPoints.back());
    // A positive wait wins over pauseAtEnd, which matters only when there is no wait.
    if (waitTimeAtEnd > 0) {
        isMoving = false;
        isWaitingAtEnd = true;
        waitTimer = 0;
        if (hideDuringWait)
            SetShown(false);
    } else if (!pauseAtEnd && loopPath) {
        ResetToStart();
        isMoving = true;
    } else {
        isMoving = false;
    }
}

void PathMovementSystem::RunPause() {
    waitTimer += engine::Time::DeltaTime();
    if (waitTimer < waitTimeAtEnd)
        return;
    isWaitingAtEnd = false;
    if (hideDuringWait)
        SetShown(true);
    // Without looping, the object reappears at the end of the path and stays there.
    if (loopPath) {
        ResetToStart();
        isMoving = true;
    }
}

// Switches off only the view and the collider, not the object, so this component keeps updating
// and can end the pause.
void PathMovementSystem::SetShown(bool shown) {
    if (auto* view = GetComponent<engine::MeshView>())
        view->SetEnabled(shown);
    if (auto* collider = GetComponent<engine::MeshCollider>())
        collider->SetEnabled(shown);
}

} // namespace runner
