// The runner's jointed body: joint names, shape helpers and the body assembly.
//
// Every joint is an empty object at its pivot with no rotation and unit scale; the shape it moves is
// a child "<Joint>Mesh" (or a named leaf such as "LeftHand"). Animation clips therefore only turn
// joints about their pivots (and bob "Body", and breathe "Chest" by scale), and one set of clips fits
// every outfit whatever its proportions. See README.md for the tree.
#pragma once

#include "JsonText.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace chargen {

inline constexpr double Pi = 3.14159265358979;

struct V3 {
    double x = 0, y = 0, z = 0;
};

// ---- names the game looks up ----------------------------------------------------------------------------
inline constexpr const char* BodyName = "Runner";       // the body's root, as the outfit switch names it
inline constexpr const char* WingMount = "Back_skart1"; // wings hang from this child

// Resource paths (under assets/resources/, without extension).
namespace resource {
inline const std::string Outfits = "Runner/Outfits/Outfit";  // + outfit index
inline const std::string Wings = "Runner/Wings/Wing";        // + wing index
inline const std::string Animations = "Runner/Animations/";  // + clip or controller name
inline const std::string Controller = Animations + "Runner"; // the player's controller
inline const std::string PedestrianController = Animations + "Pedestrian";
} // namespace resource

// Paths of the animated joints, relative to the root.
namespace joint {
inline const std::string Body = "Body";
inline const std::string Hips = Body + "/Hips";
inline const std::string Spine = Hips + "/Spine";
inline const std::string Chest = Spine + "/Chest";
inline const std::string Head = Spine + "/Head";
inline const std::string LeftArm = Spine + "/LeftArm";
inline const std::string LeftForearm = LeftArm + "/LeftForearm";
inline const std::string RightArm = Spine + "/RightArm";
inline const std::string RightForearm = RightArm + "/RightForearm";
inline const std::string LeftLeg = Hips + "/LeftLeg";
inline const std::string LeftShin = LeftLeg + "/LeftShin";
inline const std::string RightLeg = Hips + "/RightLeg";
inline const std::string RightShin = RightLeg + "/RightShin";
} // namespace joint

// ---- nodes ------------------------------------------------------------------------------------------------
// An object node; rotation and scale are left out at their defaults.
Json Node(const std::string& name, V3 position, V3 rotation = {}, V3 scale = {1, 1, 1});
// A node drawing `primitive` ("Cube", "Sphere", "Capsule", "Cylinder") in `color` ("#RRGGBB").
Json Shape(const std::string& name, const std::string& primitive, const std::string& color, V3 position,
           V3 scale, V3 rotation = {});
void AddChild(Json& parent, Json child);
// A component entry added to `node`.
void AddComponent(Json& node, Json component);

// ---- outfits ----------------------------------------------------------------------------------------------
struct Colors {
    std::string skin, shirt, pants, shins, shoes, eyes = "#1B1B24";
};

struct Proportions {
    double thigh = 0.22, shin = 0.20, foot = 0.08; // hip to sole, in units
    double legRadius = 0.065, hipWidth = 0.08;
    double torso = 0.34, torsoWidth = 0.30, torsoDepth = 0.18;
    double upperArm = 0.17, forearm = 0.15, armRadius = 0.045;
    double head = 0.32;
    std::string torsoShape = "Capsule", headShape = "Sphere", limbShape = "Capsule";
    double mountDepth = 0.01; // how far behind the torso's back the wing mount sits
    double LegLength() const { return thigh + shin + foot; }
};

// Accessories hang from named joints: "Head", "Spine", "Hips" (the joint's own name).
using Extras = std::map<std::string, std::vector<Json>>;

struct Outfit {
    std::string name; // shown in the tool's README only; the wardrobe labels come from the hub scene
    Colors colors;
    Proportions body;
    std::function<void(const Outfit&, Extras&)> extras;
};

const std::vector<Outfit>& Outfits();

// The body template of one outfit: root "Runner" with an Animator on the runner controller. The soles
// are 0.5 units below the root whatever the proportions.
Json BuildBody(const Outfit& outfit);

} // namespace chargen
