// Simple level objects.
//
// Coins19Level — a coin field: at creation 100 coins from `coinPre` at positions drawn uniformly in the
// axis-aligned box spanned by the objects `pos1` and `pos2`.
//
// CubeMove — a waypoint mover: it moves straight towards its current target by at most `moveSpeed`
// units per second, and takes the next target (after the last, the first again) once closer than 0.1.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {
class SceneObject;
class Template;
} // namespace engine

namespace runner {

class Coins19Level : public engine::Component {
public:
    static constexpr int CoinCount = 100;

    engine::Ref<engine::SceneObject> pos1;
    engine::Ref<engine::SceneObject> pos2;
    std::shared_ptr<engine::Template> coinPre; // a coin (runner::GetMoney)

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;
};

class CubeMove : public engine::Component {
public:
    static constexpr float ArriveDistance = 0.1f;

    std::vector<engine::Ref<engine::SceneObject>> targets;
    float moveSpeed = 1; // units per second

    void Fields(engine::FieldTable& t) override;

    std::size_t CurrentTarget() const { return _current; }

protected:
    void OnUpdate() override;

private:
    std::size_t _current = 0;
};

} // namespace runner
