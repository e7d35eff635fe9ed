// engine::MaterialParams — the material of an interface graphic: a name the back-end recognises and
// named float and vector parameters.
//
//   auto mat = image->Material()->Clone();          // this overlay's own copy
//   mat->SetFloat("_HoleRadiusPx", 50);
//   mat->SetVector("_HoleCenterNorm", {0.5f, 0.5f, 0, 0});
//   image->SetMaterial(mat);
//
// Graphics hold materials through shared pointers, so several images may share one material (as they
// do when a scene names the same material file) and a caller that wants its own copy clones it.
// Scene files give a material either as a resource path ("Materials/TutorialHole", a .json file) or
// inline:
//   {"name": "Hole", "floats": {"_HoleSoftnessPx": 8}, "vectors": {"_HoleCenterNorm": [0.5, 0.5, 0, 0]}}
// The name the desktop back-end draws specially: "Hole" (darkens everything but a soft circle; parameters
// "_HoleCenterNorm" in screen fractions, "_HoleRadiusPx", "_HoleSoftnessPx"). Any other name draws as
// the default interface material.
#pragma once

#include "engine/core/Math.h"
#include "engine/data/FieldTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class MaterialParams {
public:
    std::string name; // "" = the default interface material

    // ---- parameters --------------------------------------------------------------------------------
    void SetFloat(std::string_view key, float value);
    float GetFloat(std::string_view key, float fallback = 0) const;
    bool HasFloat(std::string_view key) const;
    void SetVector(std::string_view key, const Vec4& value);
    Vec4 GetVector(std::string_view key, const Vec4& fallback = Vec4(0)) const;
    bool HasVector(std::string_view key) const;
    const std::map<std::string, float, std::less<>>& Floats() const { return _floats; }
    const std::map<std::string, Vec4, std::less<>>& Vectors() const { return _vectors; }
    std::uint64_t Version() const { return _version; } // changes with every Set call

    // ---- making ------------------------------------------------------------------------------------
    static std::shared_ptr<MaterialParams> Create(std::string name);
    std::shared_ptr<MaterialParams> Clone() const;
    // A material file "<path>.json" under the resources: {"name": ..., "floats": {...}, "vectors": {...}}.
    static std::shared_ptr<MaterialParams> LoadResource(std::string_view path);
    // Fills from the inline JSON form; returns false with a reason for a malformed description.
    bool ReadJson(const Json& j, std::string& error);
    Json ToJson() const;

private:
    std::map<std::string, float, std::less<>> _floats;
    std::map<std::string, Vec4, std::less<>> _vectors;
    std::uint64_t _version = 1;
};

// A material field accepts a resource path or the inline form (see above).
template <> struct FieldCodec<std::shared_ptr<MaterialParams>, void> {
    static bool Read(const Json& j, std::shared_ptr<MaterialParams>& v, FieldTable& t);
    static Json Write(const std::shared_ptr<MaterialParams>& v, FieldTable& t);
};

} // namespace engine
