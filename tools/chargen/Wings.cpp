// The wings: wing N is "Wing" + N in the wardrobe. The controller hangs a wing from the body's mount,
// turned -90 degrees about x (so these are built lying flat, span along x, reaching up along +z and
// away from the back along +y) - except wing 2, which is turned -180 degrees about z and hangs right
// at the mount (so it is built upright in the xy plane, reaching up along -y, and its x is mirrored).
#include "Wings.h"

#include "Rig.h"

#include <cmath>

namespace chargen {

namespace {

// A feather or panel in the wing's plane, `angle` degrees up from the span axis, reaching
// out from the joint on the side `sign` (-1 left, +1 right). `upAxisZ`: the wing's "up" is +z (lying
// flat) or -y (upright).
Json Blade(const std::string& name, const std::string& primitive, const std::string& color, double sign,
           double angle, double length, double width, double thickness, double from, bool upAxisZ) {
    double a = angle * Pi / 180;
    double d = from + length / 2;
    double along = sign * std::cos(a) * d, up = std::sin(a) * d;
    if (upAxisZ)
        return Shape(name, primitive, color, {along, 0, up}, {length, thickness, width},
                     {0, -sign * angle, 0});
    return Shape(name, primitive, color, {along, -up, 0}, {length, width, thickness}, {0, 0, -sign * angle});
}

struct BladeSpec {
    std::string primitive, color;
    double angle, length, width, from;
};

Json Side(const std::string& name, double sign, V3 pivot, const std::vector<BladeSpec>& blades, bool upAxisZ,
          const std::string& hingeColor) {
    Json joint = Node(name, pivot);
    AddChild(joint, Shape(name + "Hinge", "Sphere", hingeColor, {}, {0.07, 0.07, 0.07}));
    for (std::size_t i = 0; i < blades.size(); ++i) {
        const BladeSpec& b = blades[i];
        // Each blade a little thicker than the one before, so overlapping faces never share a plane.
        double thickness = 0.024 + 0.008 * static_cast<double>(i);
        AddChild(joint, Blade(name + "Blade" + std::to_string(i), b.primitive, b.color, sign, b.angle,
                              b.length, b.width, thickness, b.from, upAxisZ));
    }
    return joint;
}

Json Wing(int index, const std::vector<BladeSpec>& blades, bool upright, const std::string& hingeColor,
          const std::string& clip) {
    Json root = Node("Wing" + std::to_string(index), {});
    AddComponent(root, Json{{"type", "AnimationPlayer"}, {"clip", resource::Animations + clip}});
    // Lying wings reach up from 0.42 above the pivot (the pivot hangs 0.45 below the mount); the
    // upright one is mirrored in x when worn, so its left half is built on +x.
    V3 left = upright ? V3{0.03, 0, 0} : V3{-0.04, 0, 0.42};
    V3 right = upright ? V3{-0.03, 0, 0} : V3{0.04, 0, 0.42};
    double leftSign = upright ? 1 : -1;
    AddChild(root, Side("LeftWing", leftSign, left, blades, !upright, hingeColor));
    AddChild(root, Side("RightWing", -leftSign, right, blades, !upright, hingeColor));
    return root;
}

} // namespace

std::vector<Json> BuildWings() {
    std::vector<Json> wings;
    // 0: white feathers, fanned out and up.
    wings.push_back(Wing(0,
                         {{"Sphere", "#F7F7F2", 8, 0.52, 0.17, 0.0},
                          {"Sphere", "#EEF2F8", 32, 0.44, 0.15, 0.0},
                          {"Sphere", "#E2EAF4", 56, 0.34, 0.13, 0.0},
                          {"Sphere", "#F7F7F2", 78, 0.24, 0.11, 0.0}},
                         false, "#FFFFFF", "Flap"));
    // 1: leathery panels in dusk purple with a dark bone along the top edge.
    wings.push_back(Wing(1,
                         {{"Cube", "#2E1645", 42, 0.56, 0.035, 0.0},
                          {"Cube", "#5B2A86", 34, 0.5, 0.18, 0.0},
                          {"Cube", "#6E3A9E", 12, 0.46, 0.2, 0.02},
                          {"Cube", "#5B2A86", -8, 0.34, 0.16, 0.04}},
                         false, "#2E1645", "Flap"));
    // 2: butterfly lobes, big and orange above, small and pale below; worn upright.
    wings.push_back(Wing(2,
                         {{"Sphere", "#FF9F1C", 48, 0.5, 0.3, 0.0},
                          {"Sphere", "#2B2D42", 50, 0.12, 0.1, 0.3},
                          {"Sphere", "#FFBF69", -40, 0.32, 0.2, 0.0}},
                         true, "#2B2D42", "Flutter"));
    return wings;
}

} // namespace chargen
