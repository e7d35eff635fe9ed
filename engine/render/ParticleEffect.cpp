/*
 * Runs a particle effect: its clock, the births, motion and ageing of its particles, and the
 * values a drawer needs to place and sort them. OnUpdate passes the frame time to Simulate, which
 * ages or removes the living particles and then has EmitBetween turn the stretch of time just
 * passed into calls of Emit. `_playing` and `_emitting` are separate because an effect that does
 * not loop stops emitting at its duration but goes on playing until its last particle is gone.
 * Positions are held in the simulation space, so readers must convert them with SimulationToWorld
 * or WorldPosition.
 */
#include "engine/render/ParticleEffect.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/LiveList.h"
#include "engine/render/SpriteView.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float StandardGravity = 9.81f;
}

float FloatRange::Pick() const {
    // The ends may come in either order: 5 and 2 pick from 2 to 5. Equal ends use up no random
    // number.
    return min == max ? min : Random::Range(std::min(min, max), std::max(min, max));
}

bool FieldCodec<FloatRange>::Read(const Json& j, FloatRange& v, FieldTable& t) {
    if (j.is_number()) {
        v = FloatRange(j.get<float>());
        return true;
    }
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        v = FloatRange(j[0].get<float>(), j[1].get<float>());
        return true;
    }
    // On a wrong value the error is reported and `v` keeps what it held.
    t.Error("expects a number or a range [min, max], found " + JsonTypeName(j));
    return false;
}

Json FieldCodec<FloatRange>::Write(const FloatRange& v, FieldTable&) {
    // Equal ends are written as a plain number, the short form that Read also accepts.
    if (v.min == v.max)
        return v.min;
    return Json::array({v.min, v.max});
}

// Authored burst counts, emission rates and limits are brought into 0..this, with a warning.
constexpr int MostParticles = 100000;

void ParticleBurst::Fields(FieldTable& t) {
    t.Add("time", time);
    t.AddInRange("count", count, 0, MostParticles);
}

void ParticleEffect::Fields(FieldTable& t) {
    t.Add("duration", duration);
    t.Add("looping", looping);
    t.Add("playOnAwake", playOnAwake);
    t.Add("startLifetime", startLifetime);
    t.Add("startSpeed", startSpeed);
    t.Add("startSize", startSize);
    t.Add("startColor", startColor);
    t.Add("gravity", gravity);
    t.AddInRange("rateOverTime", rateOverTime, 0.f, static_cast<float>(MostParticles));
    t.Add("bursts", bursts);
    t.Add("shape", shape);
    t.Add("shapeRadius", shapeRadius);
    t.Add("coneAngle", coneAngle);
    t.Add("simulationSpace", simulationSpace);
    t.AddInRange("maxParticles", maxParticles, 0, MostParticles);
    t.Add("sizeOverLifetime", sizeOverLifetime);
    t.Add("alphaOverLifetime", alphaOverLifetime);
    t.Add("sprite", sprite);
    t.Add("sortingLayerName", sortingLayerName);
    t.Add("sortingOrder", sortingOrder);
}

// ---- control ------------------------------------------------------------------------------------------

namespace {
template <class Fn> void ForEffects(ParticleEffect* self, bool withChildren, Fn fn) {
    // Without an owner there are no children to look up, so the effect acts alone.
    if (!withChildren || !self->Owner()) {
        fn(self);
        return;
    }
    auto all = self->Owner()->GetComponentsInChildren<ParticleEffect>(false);
    if (std::find(all.begin(), all.end(), self) == all.end())
        all.insert(all.begin(), self); // an inactive effect still answers for itself
    for (ParticleEffect* e : all)
        fn(e);
}
} // namespace

void ParticleEffect::Play(bool withChildren) {
    ForEffects(this, withChildren, [](ParticleEffect* e) { e->PlaySelf(); });
}

void ParticleEffect::Stop(bool withChildren, bool clear) {
    ForEffects(this, withChildren, [clear](ParticleEffect* e) { e->StopSelf(clear); });
}

void ParticleEffect::Clear(bool withChildren) {
    ForEffects(this, withChildren, [](ParticleEffect* e) { e->_particles.clear(); });
}

void ParticleEffect::PlaySelf() {
    // A cycle that has ended but still shows particles starts over: a block collapsing again must
    // burst again even while the sparks of its last collapse are still falling.
    if (_playing && _emitting)
        return;
    // Living particles are kept; only the clock and the emission credit start again. The return
    // above means that Play during emission does not rewind the clock.
    _playing = true;
    _emitting = true;
    _time = 0;
    _emitCredit = 0;
}

// Without `clear` the living particles finish their lives, since Simulate ages them whether or not
// the effect is playing.
void ParticleEffect::StopSelf(bool clear) {
    _playing = false;
    _emitting = false;
    if (clear)
        _particles.clear();
}

namespace {
LiveList<ParticleEffect>& LiveEffects() {
    static LiveList<ParticleEffect> live;
    return live;
}
} // namespace

const std::vector<ParticleEffect*>& ParticleEffect::Enabled() {
    return LiveEffects().Items();
}

void ParticleEffect::OnEnable() {
    LiveEffects().Add(this);
    // This holds for each enabling, not just the first. OnDisable has cleared the particles and
    // stopped the effect, so it begins afresh here.
    if (playOnAwake)
        PlaySelf();
}

void ParticleEffect::OnDisable() {
    LiveEffects().Remove(this);
    StopSelf(true);
}

void ParticleEffect::OnUpdate() {
    Simulate(engine::Time::DeltaTime());
}

// ---- simulation ---------------------------------------------------------------------------------------

Vec3 ParticleEffect::GravityInSimulationSpace() const {
    // `gravity` is a multiple of 9.81 pointing down in the world. For local simulation it is
    // turned into the object's axes, so particles still fall towards the world's down when the
    // object is tilted.
    Vec3 g{0, -gravity * StandardGravity, 0};
    if (simulationSpace == SimulationSpace::World || gravity == 0)
        return g;
    return GetTransform()->InverseTransformDirection(g);
}

void ParticleEffect::Age(Particle& p, float seconds) const {
    // Constant acceleration, integrated exactly, so the result does not depend on the frame time.
    Vec3 g = GravityInSimulationSpace();
    // The position must be moved before the velocity changes, as the formula takes the speed at
    // the start of the step. At 5 upwards with gravity 1, one step of 0.1 s rises 0.45095, and two
    // steps of 0.05 s reach the same height.
    p.position += p.velocity * seconds + g * (0.5f * seconds * seconds);
    p.velocity += g * seconds;
    p.age += seconds;
    float k = p.Progress();
    // Size and alpha are worked out from the start values each time; applying the curves to the
    // previous result would compound them from frame to frame. An empty curve leaves the start
    // value as it is.
    p.size = p.startSize * (sizeOverLifetime.Empty() ? 1.f : sizeOverLifetime.Evaluate(k));
    p.color = p.startColor;
    if (!alphaOverLifetime.Empty())
        p.color.a *= alphaOverLifetime.Evaluate(k);
}

// `ago` is how many seconds before the end of the frame the particle was due.
void ParticleEffect::Emit(float ago) {
    if (static_cast<int>(_particles.size()) >= maxParticles)
        return;
    Particle p;
    p.lifetime = std::max(0.f, startLifetime.Pick());
    float speed = startSpeed.Pick();
    p.startSize = startSize.Pick();
    p.startColor = startColor;
    Vec3 position{0, 0, 0}, direction{0, 1, 0};
    switch (shape) {
    case ParticleShape::Circle: {
        Vec2 q = Random::InsideUnitCircle() * shapeRadius;
        float len = glm::length(q);
        Vec2 d;
        if (len > 1e-6f) {
            d = q / len;
        } else {
            // A point at the very centre has no outward direction, so a random one is drawn
            // instead of dividing by zero.
            float a = Random::Range(0.f, 2 * glm::pi<float>());
            d = {std::cos(a), std::sin(a)};
        }
        position = {q.x, q.y, 0};
        direction = {d.x, d.y, 0};
        break;
    }
    case ParticleShape::Cone: {
        Vec2 q = Random::InsideUnitCircle();
        float len = glm::length(q);
        // Any direction will do at the centre, because the tilt there is practically zero. At half
        // the radius a cone angle of 30 degrees gives a tilt of 15.
        Vec2 d = len > 1e-6f ? q / len : Vec2(1, 0);
        // Particles from the rim lean out by the full angle, those from the centre go straight up.
        float tilt = glm::radians(coneAngle) * std::min(len, 1.f);
        position = {q.x * shapeRadius, 0, q.y * shapeRadius};
        direction = {d.x * std::sin(tilt), std::cos(tilt), d.y * std::sin(tilt)};
        break;
    }
    case ParticleShape::Sphere: {
        Vec3 q = Random::InsideUnitSphere();
        float len = glm::length(q);
        direction = len > 1e-6f ? q / len : Random::OnUnitSphere();
        position = q * shapeRadius;
        break;
    }
    }
    // In world space the object's placement is applied once, at birth, so moving the object later
    // does not drag these particles along.
    if (simulationSpace == SimulationSpace::World) {
        const Transform* t = GetTransform();
        position = t->TransformPoint(position);
        direction = t->TransformDirection(direction);
    }
    p.position = position;
    p.velocity = direction * speed;
    // A lifetime of zero is let through: that particle is kept until the next Simulate removes it.
    if (ago >= p.lifetime && p.lifetime > 0)
        return; // born and gone within this frame
    // This is needed even when `ago` is 0, because Age also sets the size and colour from the
    // start values.
    Age(p, std::max(0.f, ago));
    _particles.push_back(p);
}

void ParticleEffect::EmitBetween(double from, double to, double frameEnd) {
    if (to <= from)
        return;
    // The lower limit keeps a zero duration from dividing by zero.
    double cycle = std::max(1e-4, static_cast<double>(duration));
    // Bursts: each fires once per cycle, when the cycle's clock passes its time.
    if (!bursts.empty()) {
        // The clock runs on over the cycles, so a long frame may touch several. With duration 2
        // and a burst at 0.5, a frame from 1.9 to 2.6 covers cycles 0 and 1; only the burst at 2.5
        // falls inside, 0.1 s before the end.
        auto first = static_cast<long long>(std::floor(from / cycle));
        auto last = static_cast<long long>(std::floor(to / cycle));
        for (long long c = first; c <= last; ++c)
            for (const ParticleBurst& b : bursts) {
                if (b.time < 0 || b.time >= cycle)
                    continue;
                double at = static_cast<double>(c) * cycle + b.time;
                // The start is included and the end is not, so a burst due exactly at `to` is left
                // to the stretch that begins there.
                if (at < from || at >= to)
                    continue;
                // Once the effect is full every further particle is refused: the rest are not tried.
                for (int i = 0; i < b.count && static_cast<int>(_particles.size()) < maxParticles; ++i)
                    Emit(static_cast<float>(frameEnd - at));
            }
    }
    if (rateOverTime > 0) {
        // Fractions of a particle carry over to the next frame. At rate 10, a frame of 0.25 s from
        // zero credit gives 2.5: two particles, due 0.15 s and 0.05 s ago, with 0.5 left.
        _emitCredit += (to - from) * rateOverTime;
        while (_emitCredit >= 1) {
            _emitCredit -= 1;
            if (static_cast<int>(_particles.size()) >= maxParticles) {
                // Without this the refused particles would pile up as credit and pour out together
                // once there was room.
                _emitCredit -= std::floor(_emitCredit); // the rest are due now and refused alike
                break;
            }
            // The credit left over is how long ago this particle was due.
            Emit(static_cast<float>(_emitCredit / rateOverTime + (frameEnd - to)));
        }
    }
}

void ParticleEffect::Simulate(float seconds) {
    // Written this way round, the test also turns away NaN, along with zero and negative times.
    if (!(seconds > 0))
        return;
    // Age the living first, so the newly born only get the part of the frame after their birth.
    for (std::size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        if (p.age + seconds >= p.lifetime) {
            // The last particle takes the freed place, and `i` stays put so that it is checked as
            // well. Removal is cheap this way but does not keep the particles in order of birth.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        Age(p, seconds);
        ++i;
    }
    if (_playing && _emitting) {
        double from = _time, frameEnd = static_cast<double>(_time) + seconds;
        // An effect that does not loop emits only up to its duration, yet ages are counted from
        // frameEnd, so a particle due before the cut still gets the rest of the frame.
        double to = looping ? frameEnd : std::min(frameEnd, static_cast<double>(duration));
        EmitBetween(from, to, frameEnd);
        if (!looping && frameEnd >= duration)
            _emitting = false;
    }
    // The clock moves on only after emission, which needed its old value as the start of the
    // stretch.
    if (_playing)
        _time += seconds;
    if (_playing && !_emitting && _particles.empty())
        _playing = false;
}

// ---- drawing ------------------------------------------------------------------------------------------

Mat4 ParticleEffect::SimulationToWorld() const {
    // World-space particles already hold world positions; applying the object's matrix would place
    // them twice.
    if (simulationSpace == SimulationSpace::World)
        return Mat4(1.0f);
    return GetTransform()->LocalToWorld();
}

Vec3 ParticleEffect::WorldPosition(const Particle& p) const {
    if (simulationSpace == SimulationSpace::World)
        return p.position;
    return GetTransform()->TransformPoint(p.position);
}

std::uint64_t ParticleEffect::SortKey() const {
    // Using SpriteView's key function lets effects be ordered among sprites by the same layer and
    // order.
    return SpriteView::MakeSortKey(_layer.Index(sortingLayerName), sortingOrder);
}

} // namespace engine
