// The wardrobe: one body template per outfit, in wardrobe order (outfit N is "PlayerClothes" + N).
#include "Rig.h"

#include <cmath>

namespace chargen {

namespace {

// A red cap with its peak to the front.
void Cap(const Outfit& o, Extras& extras) {
    // Offsets and sizes are fractions of the head size, so the cap follows a change to body.head;
    // only the peak's thickness is a fixed 0.025.
    const double h = o.body.head;
    auto& head = extras["Head"];
    head.push_back(
        Shape("Cap", "Sphere", "#E5382B", {0, h * 0.68, -h * 0.02}, {h * 1.06, h * 0.62, h * 1.06}));
    // In depth the peak runs from 0.29h to 0.71h while the cap ends near 0.5h, so its rear edge
    // stays buried in the cap and no gap opens between them.
    head.push_back(Shape("CapPeak", "Cube", "#F4F4F4", {0, h * 0.76, h * 0.5}, {h * 0.72, 0.025, h * 0.42}));
}

// A wide-brimmed hat and a backpack with a rolled mat on top.
void ExplorerKit(const Outfit& o, Extras& extras) {
    const double h = o.body.head;
    const Proportions& b = o.body;
    auto& head = extras["Head"];
    head.push_back(Shape("HatBrim", "Cylinder", "#C9B27C", {0, h * 0.78, 0}, {h * 1.6, 0.012, h * 1.6}));
    head.push_back(
        Shape("HatCrown", "Cylinder", "#D8C48E", {0, h * 0.93, 0}, {h * 0.86, h * 0.15, h * 0.86}));
    // Slightly wider than the crown (0.88h against 0.86h), or the band would be hidden inside it.
    head.push_back(Shape("HatBand", "Cylinder", "#6B4E31", {0, h * 0.83, 0}, {h * 0.88, h * 0.04, h * 0.88}));
    auto& spine = extras["Spine"];
    // Half the torso's depth plus half the pack's 0.13 puts the pack's front face against the
    // back. With a torso 0.2 deep this is -0.165, and the pack spans -0.1 to -0.23. Change 0.065
    // together with the pack's depth.
    double back = -(b.torsoDepth / 2 + 0.065);
    spine.push_back(Shape("Backpack", "Cube", "#7A5A2E", {0, b.torso * 0.5, back}, {0.25, 0.29, 0.13}));
    spine.push_back(
        Shape("BackpackPocket", "Cube", "#8C6A38", {0, b.torso * 0.36, back - 0.07}, {0.17, 0.1, 0.03}));
    // The 0.19 is half the pack's height (0.145) plus half the mat's thickness (0.045), so the mat
    // rests on the pack; the quarter turn about z lays it across the back.
    spine.push_back(Shape("Bedroll", "Cylinder", "#4D7A3A", {0, b.torso * 0.5 + 0.19, back},
                          {0.09, 0.14, 0.09}, {0, 0, 90}));
}

// A crest of spikes over a hair cap.
void SpikyHair(const Outfit& o, Extras& extras) {
    const double h = o.body.head;
    auto& head = extras["Head"];
    head.push_back(
        Shape("Hair", "Sphere", "#FF8A1F", {0, h * 0.62, -h * 0.05}, {h * 1.04, h * 0.74, h * 1.04}));
    // Degrees from upright, negative to the left. Each one sets both where a spike stands and how
    // far it leans, so the crest fans out evenly.
    const double tilts[5] = {-36, -18, 0, 18, 36};
    for (int i = 0; i < 5; ++i) {
        double tilt = tilts[i];
        double a = tilt * 3.14159265358979 / 180;
        // Outer spikes sit further sideways and a little lower, following the curve of the head.
        // For a head of 0.3, tilt 36 gives x 0.074 and y 0.273, while the middle spike stands at x
        // 0 and y 0.294.
        V3 at{std::sin(a) * h * 0.42, h * 0.98 - std::abs(std::sin(a)) * h * 0.12, -h * 0.1};
        // The tilt is negated because a positive turn about z leans an upright shape to the left;
        // the -20 about x tips every spike backwards.
        head.push_back(Shape("Spike" + std::to_string(i), "Cube", i % 2 ? "#FFB347" : "#FF8A1F", at,
                             {h * 0.16, h * 0.42, h * 0.16}, {-20, 0, -tilt}));
    }
}

// A visor with glowing eyes and an antenna.
void RobotParts(const Outfit& o, Extras& extras) {
    const double h = o.body.head;
    auto& head = extras["Head"];
    head.push_back(Shape("Visor", "Cube", "#1E2A36", {0, h * 0.56, h * 0.49}, {h * 0.8, h * 0.26, 0.03}));
    head.push_back(Shape("AntennaRod", "Cylinder", "#7D8A96", {0, h + 0.06, 0}, {0.025, 0.06, 0.025}));
    head.push_back(Shape("AntennaTip", "Sphere", "#FF4040", {0, h + 0.14, 0}, {0.07, 0.07, 0.07}));
    head.push_back(
        Shape("LeftEar", "Cylinder", "#7D8A96", {-h * 0.53, h * 0.5, 0}, {0.1, 0.06, 0.1}, {0, 0, 90}));
    head.push_back(
        Shape("RightEar", "Cylinder", "#7D8A96", {h * 0.53, h * 0.5, 0}, {0.1, 0.06, 0.1}, {0, 0, 90}));
    auto& spine = extras["Spine"];
    const Proportions& b = o.body;
    // The light is 0.02 deep and centred 0.005 in front of the chest, so 0.015 of it shows and the
    // rest is sunk in the torso.
    spine.push_back(Shape("ChestLight", "Cube", "#5CF2FF", {0, b.torso * 0.62, b.torsoDepth / 2 + 0.005},
                          {0.1, 0.06, 0.02}));
}

// A skirt, a bun and a ponytail.
void Blossom(const Outfit& o, Extras& extras) {
    const double h = o.body.head;
    const Proportions& b = o.body;
    auto& head = extras["Head"];
    head.push_back(
        Shape("Hair", "Sphere", "#5D3A1A", {0, h * 0.6, -h * 0.06}, {h * 1.06, h * 0.8, h * 1.04}));
    head.push_back(
        Shape("Bun", "Sphere", "#5D3A1A", {0, h * 1.02, -h * 0.2}, {h * 0.42, h * 0.42, h * 0.42}));
    head.push_back(Shape("Ponytail", "Capsule", "#6E4622", {0, h * 0.55, -h * 0.6},
                         {h * 0.24, h * 0.32, h * 0.24}, {-25, 0, 0}));
    head.push_back(Shape("Bow", "Cube", "#FFE066", {0, h * 1.0, -h * 0.02}, {h * 0.4, h * 0.12, h * 0.12}));
    // Sized from the torso, so it widens with the body: a torso 0.27 wide gives a skirt about 0.36
    // wide.
    extras["Hips"].push_back(Shape("Skirt", "Cylinder", "#F48FB1", {0, -0.03, 0},
                                   {b.torsoWidth * 1.35, 0.08, b.torsoDepth * 1.7}));
}

// List order decides each outfit's number, so inserting one in the middle renumbers all that
// follow.
std::vector<Outfit> MakeOutfits() {
    std::vector<Outfit> list;

    Outfit sprinter{"Sprinter", {"#F2C29B", "#2F7FE0", "#F4F4F4", "#F2C29B", "#E5382B"}, {}, Cap};
    list.push_back(sprinter);

    Outfit explorer{"Explorer", {"#D9A27A", "#C8B27A", "#6B4E31", "#6B4E31", "#3B2A1C"}, {}, ExplorerKit};
    // Proportions must be set before the push_back, which stores a copy; later changes to the
    // local variable would not reach the list.
    explorer.body.torsoWidth = 0.33;
    explorer.body.torsoDepth = 0.2;
    explorer.body.legRadius = 0.07;
    explorer.body.armRadius = 0.05;
    explorer.body.mountDepth = 0.14; // behind the backpack
    list.push_back(explorer);

    Outfit spiky{"Spiky", {"#F7D2B6", "#3DBE6A", "#2C3E66", "#2C3E66", "#FFFFFF"}, {}, SpikyHair};
    spiky.body.thigh = 0.25;
    spiky.body.shin = 0.23;
    spiky.body.torsoWidth = 0.27;
    spiky.body.torsoDepth = 0.16;
    spiky.body.legRadius = 0.058;
    spiky.body.head = 0.3;
    list.push_back(spiky);

    Outfit robot{"Robot", {"#B8C2CC", "#7D8A96", "#5A6470", "#5A6470", "#3A4048", "#5CF2FF"}, {}, RobotParts};
    robot.body.thigh = 0.19;
    robot.body.shin = 0.17;
    robot.body.torsoWidth = 0.36;
    robot.body.torsoDepth = 0.22;
    robot.body.armRadius = 0.055;
    robot.body.legRadius = 0.075;
    robot.body.head = 0.3;
    robot.body.torsoShape = "Cube";
    robot.body.headShape = "Cube";
    robot.body.limbShape = "Cylinder";
    list.push_back(robot);

    Outfit blossom{"Blossom", {"#FFD9C2", "#F06292", "#F48FB1", "#FFD9C2", "#8E44AD"}, {}, Blossom};
    blossom.body.torsoWidth = 0.27;
    blossom.body.torso = 0.31;
    blossom.body.armRadius = 0.04;
    blossom.body.legRadius = 0.055;
    blossom.body.head = 0.33;
    list.push_back(blossom);

    return list;
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<Outfit>& Outfits() {
    static const std::vector<Outfit> list = MakeOutfits();
    return list;
}

} // namespace chargen
