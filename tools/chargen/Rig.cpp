/*
 * Builds the JSON object tree of a jointed figure from an outfit's measurements and colours. Node
 * and Shape make single entries, the limb and head builders join them, and BuildBody hangs the
 * results from the spine and hips. Children are moved into their parents, so a subtree has to be
 * finished, accessories included, before it is attached. Accessories come from the outfit's
 * callback, keyed by joint name; a joint's entry is erased once used, so whatever remains at the
 * end is an error.
 */
#include "Rig.h"

#include <stdexcept>

namespace chargen {

namespace {

Json Vec(V3 v) {
    return Json::array({Round4(v.x), Round4(v.y), Round4(v.z)});
}

// Tests the rounded values, the same ones Vec would write, so an offset that rounds to zero is
// left out of the node.
bool IsZero(V3 v) {
    return Round4(v.x) == 0 && Round4(v.y) == 0 && Round4(v.z) == 0;
}

bool IsOne(V3 v) {
    return Round4(v.x) == 1 && Round4(v.y) == 1 && Round4(v.z) == 1;
}

// Scale that makes a primitive `size` units across: a capsule and a cylinder are 1 wide and 2 high.
V3 PrimitiveScale(const std::string& primitive, V3 size) {
    // Halving y makes up for the height of 2: a capsule torso of 0.30 x 0.34 x 0.18 gets scale
    // 0.30, 0.17, 0.18.
    if (primitive == "Capsule" || primitive == "Cylinder")
        return {size.x, size.y / 2, size.z};
    return size;
}

void AddExtras(Json& node, const std::string& jointName, Extras& extras) {
    auto it = extras.find(jointName);
    if (it == extras.end())
        return;
    for (auto& part : it->second)
        AddChild(node, std::move(part));
    extras.erase(it);
}

// A limb joint with its segment hanging down from the pivot: "<name>Mesh", `length` long.
Json Segment(const std::string& name, V3 pivot, const std::string& primitive, const std::string& color,
             double length, double radius) {
    Json joint = Node(name, pivot);
    // The shape is centred half its length below the pivot, so its top end sits on the joint: an
    // upper arm of 0.17 is centred at -0.085.
    AddChild(joint, Shape(name + "Mesh", primitive, color, {0, -length / 2, 0},
                          PrimitiveScale(primitive, {2 * radius, length, 2 * radius})));
    return joint;
}

Json Arm(const std::string& side, double sign, const Outfit& o) {
    const Proportions& b = o.body;
    V3 shoulder{sign * (b.torsoWidth / 2 + b.armRadius * 0.8), b.torso - 0.05, 0};
    Json arm = Segment(side + "Arm", shoulder, b.limbShape, o.colors.shirt, b.upperArm, b.armRadius);
    Json forearm = Segment(side + "Forearm", {0, -b.upperArm, 0}, b.limbShape, o.colors.skin, b.forearm,
                           b.armRadius * 0.9);
    double hand = b.armRadius * 2.1;
    AddChild(forearm, Shape(side + "Hand", "Sphere", o.colors.skin, {0, -b.forearm - hand * 0.3, 0},
                            {hand, hand, hand}));
    AddChild(arm, std::move(forearm));
    return arm;
}

Json Leg(const std::string& side, double sign, const Outfit& o) {
    const Proportions& b = o.body;
    Json leg =
        Segment(side + "Leg", {sign * b.hipWidth, 0, 0}, b.limbShape, o.colors.pants, b.thigh, b.legRadius);
    Json shin =
        Segment(side + "Shin", {0, -b.thigh, 0}, b.limbShape, o.colors.shins, b.shin, b.legRadius * 0.9);
    // The foot's top meets the end of the shin, so the sole lies shin + foot below the knee.
    // Adding the thigh gives LegLength(), the sum BuildBody uses to set the height of the hips.
    AddChild(shin, Shape(side + "Foot", "Cube", o.colors.shoes, {0, -b.shin - b.foot / 2, 0.035},
                         {b.legRadius * 2.1, b.foot, b.legRadius * 2 + 0.08}));
    AddChild(leg, std::move(shin));
    return leg;
}

Json HeadJoint(const Outfit& o) {
    const Proportions& b = o.body;
    const double h = b.head;
    Json head = Node("Head", {0, b.torso + 0.01, 0});
    AddChild(head, Shape("Skull", b.headShape, o.colors.skin, {0, h / 2, 0}, {h, h, h}));
    double eye = h * 0.15;
    // A cube's face is flat at half its size. A sphere has curved back to about 0.459h at the
    // eyes' offset, so 0.44h sets their centres just inside the surface.
    double front = b.headShape == "Cube" ? h * 0.5 : h * 0.44;
    AddChild(head,
             Shape("LeftEye", "Sphere", o.colors.eyes, {-h * 0.19, h * 0.56, front}, {eye, eye, eye * 0.6}));
    AddChild(head,
             Shape("RightEye", "Sphere", o.colors.eyes, {h * 0.19, h * 0.56, front}, {eye, eye, eye * 0.6}));
    return head;
}

} // namespace

Json Node(const std::string& name, V3 position, V3 rotation, V3 scale) {
    Json node;
    node["name"] = name;
    Json transform = Json::object();
    if (!IsZero(position))
        transform["position"] = Vec(position);
    if (!IsZero(rotation))
        transform["rotation"] = Vec(rotation);
    if (!IsOne(scale))
        transform["scale"] = Vec(scale);
    if (!transform.empty())
        node["transform"] = transform;
    return node;
}

Json Shape(const std::string& name, const std::string& primitive, const std::string& color, V3 position,
           V3 scale, V3 rotation) {
    Json node = Node(name, position, rotation, scale);
    AddComponent(node,
                 Json{{"type", "MeshView"}, {"primitive", primitive}, {"material", {{"color", color}}}});
    return node;
}

void AddChild(Json& parent, Json child) {
    parent["children"].push_back(std::move(child));
}

void AddComponent(Json& node, Json component) {
    node["components"].push_back(std::move(component));
}

Json BuildBody(const Outfit& o) {
    const Proportions& b = o.body;
    Extras extras;
    // Calling an empty std::function throws, so an outfit without accessories has to skip this.
    if (o.extras)
        o.extras(o, extras);

    Json spine = Node("Spine", {0, 0.06, 0});
    Json chest = Node("Chest", {});
    // The chest holds the torso shape alone; head, arms and wing mount hang from the spine, so
    // scaling the chest does not stretch them.
    AddChild(chest, Shape("Torso", b.torsoShape, o.colors.shirt, {0, b.torso / 2, 0},
                          PrimitiveScale(b.torsoShape, {b.torsoWidth, b.torso, b.torsoDepth})));
    AddChild(spine, std::move(chest));
    Json head = HeadJoint(o);
    AddExtras(head, "Head", extras);
    AddChild(spine, std::move(head));
    AddChild(spine, Arm("Left", -1, o));
    AddChild(spine, Arm("Right", 1, o));
    AddChild(spine, Node(WingMount, {0, b.torso * 0.85, -(b.torsoDepth / 2 + b.mountDepth)}));
    AddExtras(spine, "Spine", extras);

    // Puts the soles at -0.5 for any leg length: the default legs add up to 0.50 and leave the
    // hips at 0, while a thigh of 0.30 gives 0.58 and raises them to 0.08.
    Json hips = Node("Hips", {0, b.LegLength() - 0.5, 0});
    AddChild(hips, Shape("Pelvis", b.torsoShape == "Cube" ? "Cube" : "Sphere", o.colors.pants, {0, 0.03, 0},
                         {b.torsoWidth * 0.9, 0.15, b.torsoDepth * 0.95}));
    AddChild(hips, std::move(spine));
    AddChild(hips, Leg("Left", -1, o));
    AddChild(hips, Leg("Right", 1, o));
    AddExtras(hips, "Hips", extras);

    Json body = Node("Body", {});
    AddChild(body, std::move(hips));

    Json root = Node(BodyName, {});
    AddComponent(root, Json{{"type", "Animator"}, {"controller", resource::Controller}});
    AddChild(root, std::move(body));
    // Runs after head, spine and hips have taken their entries, so a misspelt joint name stops the
    // build instead of silently losing the accessory.
    if (!extras.empty())
        throw std::invalid_argument("the outfit \"" + o.name + "\" hangs an accessory from \"" +
                                    extras.begin()->first + "\", which is not a joint with accessories");
    return root;
}

} // namespace chargen
