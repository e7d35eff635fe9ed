// engine::ParticleEffect — emits, moves and ages particles; a drawer reads them as coloured quads.
//
// An effect plays for `duration` seconds (repeating when `looping`), emitting `rateOverTime`
// particles per second plus its bursts, from its shape. It is simulated in OnUpdate on scaled time,
// so a time scale of 0 freezes it. Random choices come from engine::Random, so a seeded run repeats
// exactly. Particle positions are in the simulation space: the effect's local space (they follow the
// object) or world space (they stay where they were emitted); SimulationToWorld() maps them.
// Shapes: Circle emits in the local XY plane, outwards; Cone emits along local +y, spreading up to
// `coneAngle` degrees from a base disc in the XZ plane; Sphere emits outwards in every direction.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/FieldTable.h"
#include "engine/render/Curve.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A number picked uniformly between min and max for each particle; authored as 5 or [4, 6].
struct FloatRange {
    float min = 0, max = 0;
    FloatRange() = default;
    FloatRange(float value) : min(value), max(value) {}
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
    float Pick() const; // uses engine::Random only when min != max
    float Max() const { return max > min ? max : min; }
};

template <> struct FieldCodec<FloatRange> {
    static bool Read(const Json& j, FloatRange& v, FieldTable& t);
    static Json Write(const FloatRange& v, FieldTable& t);
};
template <> struct FieldCopy<FloatRange> : PlainFieldCopy<FloatRange> {};

struct ParticleBurst {
    float time = 0; // seconds into each cycle
    int count = 10;
    void Fields(FieldTable& t);
};

enum class ParticleShape { Circle = 0, Cone = 1, Sphere = 2 };
enum class SimulationSpace { Local = 0, World = 1 };

template <> struct EnumNames<ParticleShape> {
    static const std::vector<std::pair<ParticleShape, const char*>>& Get() {
        static const std::vector<std::pair<ParticleShape, const char*>> names{
            {ParticleShape::Circle, "Circle"},
            {ParticleShape::Cone, "Cone"},
            {ParticleShape::Sphere, "Sphere"}};
        return names;
    }
};
template <> struct EnumNames<SimulationSpace> {
    static const std::vector<std::pair<SimulationSpace, const char*>>& Get() {
        static const std::vector<std::pair<SimulationSpace, const char*>> names{
            {SimulationSpace::Local, "Local"}, {SimulationSpace::World, "World"}};
        return names;
    }
};

struct Particle {
    Vec3 position{0, 0, 0}; // simulation space
    Vec3 velocity{0, 0, 0}; // simulation space, units per second
    float age = 0;          // seconds since emission
    float lifetime = 1;
    float startSize = 1;
    float size = 1; // world units across, after sizeOverLifetime
    Color startColor;
    Color color; // after alphaOverLifetime
    float Progress() const { return lifetime > 0 ? age / lifetime : 1.f; }
};

class ParticleEffect : public Component {
public:
    // ---- authored ------------------------------------------------------------------------------------
    float duration = 5; // seconds of one cycle
    bool looping = true;
    bool playOnAwake = true; // play when enabled
    FloatRange startLifetime{5};
    FloatRange startSpeed{5};
    FloatRange startSize{1};
    Color startColor = Color::White();
    float gravity = 0; // multiple of 9.81 units/s^2, pulling towards world -y
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1;
    float coneAngle = 25; // degrees
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    Curve sizeOverLifetime;         // multiplies startSize over 0..1 of the lifetime; empty = 1
    Curve alphaOverLifetime;        // multiplies the start alpha over 0..1 of the lifetime; empty = 1
    std::shared_ptr<Sprite> sprite; // none: the drawer's round dot
    std::string sortingLayerName = SortingLayers::DefaultName;
    int sortingOrder = 0;

    void Fields(FieldTable& t) override;

    // ---- control (withChildren: every active effect below this object too) -----------------------------
    // Starts a cycle. No effect while emitting; an effect whose cycle has ended starts over.
    void Play(bool withChildren = true);
    // Stops emitting; the live particles finish their lives unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true); // removes every live particle
    // From Play until Stop, or (not looping) until the cycle has ended and its last particle died.
    bool IsPlaying() const { return _playing; }
    bool IsEmitting() const { return _playing && _emitting; }
    bool IsAlive() const { return _playing || !_particles.empty(); }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    float Time() const { return _time; } // seconds since Play
    // Longest time one cycle can show particles: duration plus the longest lifetime.
    float TotalDuration() const { return duration + startLifetime.Max(); }

    // Advances by `seconds` as one frame would (tests, tools and pre-warming).
    void Simulate(float seconds);

    // ---- drawing -------------------------------------------------------------------------------------
    const std::vector<Particle>& Particles() const { return _particles; }
    Mat4 SimulationToWorld() const; // the object's matrix in Local space, identity in World space
    Vec3 WorldPosition(const Particle& p) const;
    std::uint64_t SortKey() const;
    static const std::vector<ParticleEffect*>& Enabled(); // every enabled effect, in the order enabled

protected:
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    void PlaySelf();
    void StopSelf(bool clear);
    void Emit(float ago);
    void EmitBetween(double from, double to, double frameEnd);
    void Age(Particle& p, float seconds) const;
    Vec3 GravityInSimulationSpace() const;

    std::vector<Particle> _particles;
    bool _playing = false;
    bool _emitting = false;
    float _time = 0;        // seconds since Play
    double _emitCredit = 0; // fractional particles owed by the emission rate
    mutable SortingLayers::Resolved _layer;
};

} // namespace engine
