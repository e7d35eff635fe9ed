// The desktop back-end in a real window under Xvfb: the UiDemo scene's screenshot shows the text, the
// sprites in sorting-layer order, the lit cube and the panel, and a missing picture shows the magenta
// placeholder; the PhysicsDemo scene's shows the lit character, its shadow on the ground and the sky; world
// canvases go behind the meshes in front of them; an atlas page that grows keeps what it held.
// Skipped where xvfb-run is not installed.
#include "support/TestApp.h"

#include "engine/core/Transform.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using engine::Texture;

constexpr int ScreenW = 1080, ScreenH = 1920;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string ShellQuote(const std::string& s) {
    return "'" + s + "'";
}

struct WindowRun {
    int code = -1;
    std::string output;
    std::shared_ptr<Texture> shot;
};

// Runs the game in a virtual 1080 x 1920 screen for 30 frames and keeps the last frame.
WindowRun RunInWindow(const fs::path& dir, const std::string& scene, const std::string& extra = "") {
    fs::create_directories(dir);
    const fs::path settings = dir / "settings.json";
    std::ofstream(settings) << R"({"location": {"enabled": false}})";
    const fs::path png = dir / "demo.png";
    // ASan builds: the GL driver keeps allocations of its own for the life of the process; they are not ours.
    std::string cmd =
        "env -u TESSARY_SETTINGS ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 1080x1920x24\" " +
        ShellQuote(TESSARY_BINARY) + " --scene " + ShellQuote(scene) + " --frames 30 --screenshot " +
        ShellQuote(png.string()) + " --data-dir " + ShellQuote((dir / "data").string()) + " --settings " +
        ShellQuote(settings.string()) + " " + extra + " 2>&1";
    WindowRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), pipe))
        run.output += buf.data();
    int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.shot = Texture::LoadPng(png);
    return run;
}

struct Rgb {
    int r = 0, g = 0, b = 0;
    int Luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

// Pixels by screen position (origin bottom left, the game's own), whatever size the picture came out.
class Shot {
public:
    explicit Shot(const Texture& t) : _t(t) {}
    Rgb At(int x, int y) const {
        int px = x * _t.width / ScreenW, py = (ScreenH - 1 - y) * _t.height / ScreenH;
        engine::Color c = _t.GetPixel(px, py);
        return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
                static_cast<int>(std::lround(c.b * 255))};
    }
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pick, int step = 2) const {
        int n = 0;
        for (int y = y0; y < y1; y += step)
            for (int x = x0; x < x1; x += step)
                n += pick(At(x, y)) ? 1 : 0;
        return n;
    }

private:
    const Texture& _t;
};

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// An assets folder of a test's own in `scratch`'s data directory: scenes/ with `sceneList` (a JSON array of
// names) in its scenes.json, and resources/ with the given folders.
fs::path MakeAssets(const testing_support::TestApp& scratch, const std::string& sceneList,
                    std::initializer_list<const char*> resourceFolders = {}) {
    const fs::path assets = scratch.DataDir() / "assets";
    fs::create_directories(assets / "scenes");
    fs::create_directories(assets / "resources");
    for (const char* folder : resourceFolders)
        fs::create_directories(assets / "resources" / folder);
    std::ofstream(assets / "scenes" / "scenes.json") << R"({"scenes": )" + sceneList + "}";
    return assets;
}

const Rgb Background{0x1E, 0x26, 0x38};

class WindowDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!OnPath("xvfb-run"))
            return;
        scratch = new testing_support::TestApp(); // only for its temporary directory
        demo = new WindowRun(RunInWindow(scratch->DataDir() / "demo", "UiDemo"));
    }
    static void TearDownTestSuite() {
        delete demo;
        delete scratch;
        demo = nullptr;
        scratch = nullptr;
    }
    void SetUp() override {
        if (!OnPath("xvfb-run"))
            GTEST_SKIP() << "xvfb-run is not installed, so there is no window to test";
        ASSERT_EQ(demo->code, 0) << demo->output;
        ASSERT_TRUE(demo->shot) << "no screenshot\n" << demo->output;
    }
    static Shot Picture() { return Shot(*demo->shot); }

    static testing_support::TestApp* scratch;
    static WindowRun* demo;
};
testing_support::TestApp* WindowDemo::scratch = nullptr;
WindowRun* WindowDemo::demo = nullptr;

TEST_F(WindowDemo, TheFrameIsDrawnAtTheWindowSizeOverTheCameraBackground) {
    EXPECT_EQ(demo->shot->width, ScreenW);
    EXPECT_EQ(demo->shot->height, ScreenH);
    Shot shot = Picture();
    for (auto [x, y] : {std::pair{10, 10}, std::pair{1070, 1910}, std::pair{1070, 10}})
        EXPECT_TRUE(Near(shot.At(x, y), Background, 3)) << x << "," << y;
    EXPECT_NE(demo->output.find("Screenshot written to"), std::string::npos) << demo->output;
}

TEST_F(WindowDemo, TheCubeIsDrawnLit) {
    Shot shot = Picture();
    // The centre lies inside the cube however it has turned.
    Rgb centre = shot.At(540, 1470);
    EXPECT_FALSE(Near(centre, Background, 20));
    EXPECT_GT(centre.r, centre.g + 15);
    EXPECT_GT(centre.r, centre.b + 15);
    // Faces turned differently to the sun are lit differently: flat shading would give one colour.
    int darkest = 255, brightest = 0;
    for (int y = 1350; y < 1590; y += 4)
        for (int x = 420; x < 660; x += 4) {
            Rgb p = shot.At(x, y);
            if (p.r > p.g + 10 && p.r > p.b + 10) {
                darkest = std::min(darkest, p.Luma());
                brightest = std::max(brightest, p.Luma());
            }
        }
    EXPECT_GT(brightest - darkest, 40) << darkest << " .. " << brightest;
    // The material is orange-red: its lit face comes close to it.
    EXPECT_GT(brightest, 110);
}

TEST_F(WindowDemo, SpritesDrawInSortingLayerOrder) {
    Shot shot = Picture();
    auto red = [](Rgb p) { return p.r > 150 && p.r > p.g + 70 && p.r > p.b + 70; };
    auto blue = [](Rgb p) { return p.b > 150 && p.b > p.r + 70; };
    // Where they overlap, the red block of the "Block" layer covers the blue one of "Default", although the
    // blue one is nearer, later in the scene and higher in sorting order.
    EXPECT_TRUE(red(shot.At(262, 1160))) << shot.At(262, 1160).r << " " << shot.At(262, 1160).b;
    EXPECT_GT(shot.Count(235, 1100, 305, 1185, red), 150);
    EXPECT_EQ(shot.Count(235, 1100, 305, 1185, blue), 0);
    // Both are there.
    EXPECT_GT(shot.Count(130, 1210, 210, 1270, blue), 150);
    EXPECT_GT(shot.Count(330, 1010, 410, 1090, red), 150);
}

TEST_F(WindowDemo, TextIsDrawnInItsRectanglesAsLaidOut) {
    Shot shot = Picture();
    // "Hello, world" in white over the background, centred in x 40..1040.
    auto white = [](Rgb p) { return p.r > 225 && p.g > 225 && p.b > 225; };
    EXPECT_GT(shot.Count(40, 1740, 1040, 1860, white), 800);
    int left = ScreenW, right = 0;
    for (int x = 40; x < 1040; ++x)
        for (int y = 1745; y < 1855; y += 3)
            if (white(shot.At(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR((left + right) / 2, 540, 20) << left << ".." << right;
    // The outline colour rims the glyphs.
    EXPECT_GT(shot.Count(40, 1740, 1040, 1860, [](Rgb p) { return p.Luma() < 25; }), 100);
    // "你好，世界" in purple on the panel.
    Rgb purple{0x4A, 0x2C, 0x82};
    EXPECT_GT(shot.Count(160, 745, 920, 855, [&](Rgb p) { return Near(p, purple, 40); }), 600);
    // Nothing of that purple outside its rectangle, in the panel just below.
    EXPECT_EQ(shot.Count(160, 650, 920, 740, [&](Rgb p) { return Near(p, purple, 25); }), 0);
    // "Hello, world" in brown on the panel.
    Rgb brown{0x5B, 0x4A, 0x3A};
    EXPECT_GT(shot.Count(160, 660, 920, 740, [&](Rgb p) { return Near(p, brown, 40); }), 300);
}

TEST_F(WindowDemo, ThePanelAndControlsAreDrawn) {
    Shot shot = Picture();
    // The panel's cream body between the controls.
    Rgb body = shot.At(150, 300);
    EXPECT_GT(body.Luma(), 200);
    // The green button and its white label.
    auto green = [](Rgb p) { return p.g > 150 && p.g > p.r + 40 && p.g > p.b + 60; };
    EXPECT_GT(shot.Count(290, 510, 790, 630, green), 2000);
    EXPECT_GT(shot.Count(290, 510, 790, 630, [](Rgb p) { return p.r > 235 && p.g > 235 && p.b > 235; }), 200);
}

TEST(WindowPlaceholder, AMissingPictureDrawsMagentaAMissingCharacterABoxAndCanvasesKeepTheirOrder) {
    if (!OnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed, so there is no window to test";
    testing_support::TestApp scratch;
    const fs::path assets = MakeAssets(scratch, R"(["Placeholder"])");
    // U+1F47E is not in the shipped font.
    std::ofstream(assets / "scenes" / "Placeholder.json") << R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera", "backgroundColor": "#000000"}]},
      {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}],
       "children": [
         {"name": "Picture", "rect": {"sizeDelta": [400, 400]},
          "components": [{"type": "Image", "sprite": "Images/NoSuchPicture"}]},
         {"name": "Glyph", "rect": {"anchoredPosition": [0, 600], "sizeDelta": [300, 200]},
          "components": [{"type": "TextLabel", "text": "\ud83d\udc7e", "fontSize": 160, "alignment": "MiddleCenter"}]},
         {"name": "Over", "rect": {"anchoredPosition": [-300, -500], "sizeDelta": [200, 200]},
          "components": [{"type": "Image", "color": "#0000FF"}]}]},
      {"name": "CameraCanvas", "rect": {},
       "components": [{"type": "Canvas", "renderMode": "ScreenSpaceCamera", "worldCamera": "Main Camera",
                       "planeDistance": 50, "sortingOrder": 10}],
       "children": [
         {"name": "Under", "rect": {"anchoredPosition": [-200, -600], "sizeDelta": [200, 200]},
          "components": [{"type": "Image", "color": "#00FF00"}]}]}]})";
    WindowRun run =
        RunInWindow(scratch.DataDir() / "run", "Placeholder", "--assets " + ShellQuote(assets.string()));
    ASSERT_EQ(run.code, 0) << run.output;
    ASSERT_TRUE(run.shot) << run.output;
    EXPECT_NE(run.output.find("Images/NoSuchPicture"), std::string::npos) << run.output;
    Shot shot(*run.shot);
    auto magenta = [](Rgb p) { return Near(p, Rgb{255, 0, 255}, 8); };
    EXPECT_TRUE(magenta(shot.At(540, 960)));
    EXPECT_GT(shot.Count(350, 770, 730, 1150, magenta), 8000);
    EXPECT_EQ(shot.Count(100, 100, 300, 300, magenta), 0);
    // A canvas seen through the camera sits where its rectangle says, under the overlay whatever its
    // sorting order: green x 240..440, y 260..460 under blue x 140..340, y 360..560.
    auto green = [](Rgb p) { return Near(p, Rgb{0, 255, 0}, 8); };
    auto blue = [](Rgb p) { return Near(p, Rgb{0, 0, 255}, 8); };
    EXPECT_TRUE(green(shot.At(400, 300)));
    EXPECT_TRUE(blue(shot.At(300, 420)));
    EXPECT_TRUE(blue(shot.At(180, 520)));
    EXPECT_EQ(shot.Count(240, 360, 340, 460, green), 0);
    // The box: white strokes in the label's rectangle, with the inside of the box left dark.
    auto white = [](Rgb p) { return p.Luma() > 200; };
    EXPECT_GT(shot.Count(390, 1460, 690, 1660, white, 1), 400);
    EXPECT_FALSE(white(shot.At(540, 1580)));
}

// An atlas page's texture holds only the rows its pictures reach: a picture drawn from the first frame
// on keeps its pixels when two dozen more, shown a few frames later, make the page grow, and those are
// drawn from the grown part. The same for a glyph atlas and two lines of large letters.
TEST(WindowAtlas, PicturesShownLaterGrowThePageAndEarlierOnesKeepTheirPixels) {
    if (!OnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed, so there is no window to test";
    testing_support::TestApp scratch;
    const fs::path assets = MakeAssets(scratch, R"(["Grow"])", {"Pictures", "Animations"});
    constexpr int Later = 24;
    auto colour = [](int i) { return Rgb{10 * i, 250 - 10 * i, i % 2 ? 40 : 200}; };
    for (int i = 0; i <= Later; ++i) {
        const Rgb c = i == 0 ? Rgb{255, 0, 0} : colour(i);
        ASSERT_TRUE(Texture::Create(250, 250, engine::Color{c.r / 255.f, c.g / 255.f, c.b / 255.f, 1})
                        ->SavePng(assets / "resources" / "Pictures" / ("P" + std::to_string(i) + ".png")));
    }
    std::ofstream(assets / "resources" / "Animations" / "Show.json")
        << R"({"type": "AnimationClip", "length": 0.3, "wrapMode": "Once", "tracks": [
             {"path": "Later", "property": "active", "curve": [[0, 0], [0.1, 0], [0.11, 1], [0.3, 1]]}]})";
    std::string later;
    auto centre = [](int i) { return std::pair{-300 + (i - 1) % 6 * 120, -800 + (i - 1) / 6 * 120}; };
    for (int i = 1; i <= Later; ++i)
        later += std::string(i > 1 ? "," : "") + R"({"name": "P)" + std::to_string(i) +
                 R"(", "rect": {"anchoredPosition": [)" + std::to_string(centre(i).first) + ", " +
                 std::to_string(centre(i).second) +
                 R"(], "sizeDelta": [100, 100]}, "components": [{"type": "Image", "sprite": "Pictures/P)" +
                 std::to_string(i) + R"("}]})";
    std::ofstream(assets / "scenes" / "Grow.json") << R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera", "backgroundColor": "#000000"}]},
      {"name": "Canvas", "rect": {},
       "components": [{"type": "Canvas"}, {"type": "AnimationPlayer", "clip": "Animations/Show"}],
       "children": [
         {"name": "First", "rect": {"anchoredPosition": [0, 600], "sizeDelta": [200, 200]},
          "components": [{"type": "Image", "sprite": "Pictures/P0"}]},
         {"name": "FirstText", "rect": {"anchoredPosition": [330, 600], "sizeDelta": [250, 250]},
          "components": [{"type": "TextLabel", "text": "W", "fontSize": 200, "alignment": "MiddleCenter"}]},
         {"name": "Later", "rect": {}, "children": [)" + later +
                                                          R"(,
           {"name": "Letters1", "rect": {"anchoredPosition": [0, -280], "sizeDelta": [1060, 190]},
            "components": [{"type": "TextLabel", "text": "ABCDEFG", "fontSize": 150, "alignment": "MiddleCenter"}]},
           {"name": "Letters2", "rect": {"anchoredPosition": [0, -90], "sizeDelta": [1060, 190]},
            "components": [{"type": "TextLabel", "text": "HIJKLMN", "fontSize": 150, "alignment": "MiddleCenter"}]},
           {"name": "Letters3", "rect": {"anchoredPosition": [0, 100], "sizeDelta": [1060, 190]},
            "components": [{"type": "TextLabel", "text": "OPQRSTU", "fontSize": 150, "alignment": "MiddleCenter"}]},
           {"name": "Letters4", "rect": {"anchoredPosition": [0, 290], "sizeDelta": [1060, 190]},
            "components": [{"type": "TextLabel", "text": "VWXYZ&%", "fontSize": 150, "alignment": "MiddleCenter"}]}]}]}]})";
    WindowRun run = RunInWindow(scratch.DataDir() / "run", "Grow", "--assets " + ShellQuote(assets.string()));
    ASSERT_EQ(run.code, 0) << run.output;
    ASSERT_TRUE(run.shot) << run.output;
    Shot shot(*run.shot);
    EXPECT_TRUE(Near(shot.At(540, 1560), Rgb{255, 0, 0}, 8));
    EXPECT_EQ(shot.Count(460, 1480, 620, 1640, [](Rgb p) { return !Near(p, Rgb{255, 0, 0}, 8); }), 0);
    // The glyph atlas grows the same way: the first frame's letter keeps its strokes, the later ones show.
    auto white = [](Rgb p) { return p.Luma() > 200; };
    EXPECT_GT(shot.Count(745, 1435, 995, 1685, white), 400);
    for (int y : {680, 870, 1060, 1250})
        EXPECT_GT(shot.Count(10, y - 90, 1070, y + 90, white), 2000) << y;
    for (int i = 1; i <= Later; ++i) {
        const auto [x, y] = centre(i);
        const Rgb p = shot.At(540 + x, 960 + y);
        EXPECT_TRUE(Near(p, colour(i), 8)) << i << ": " << p.r << "," << p.g << "," << p.b;
    }
}

// Where the scene's points land on the screen, from the scene itself loaded headless at the window's size.
struct DemoPoints {
    Rgb horizon;
    engine::Vec3 player, shadow, openGround;
};

DemoPoints ProjectDemo() {
    testing_support::TestApp app;
    engine::Screen::SetSize(ScreenW, ScreenH);
    EXPECT_TRUE(app.LoadShippedScene("PhysicsDemo"));
    const engine::Camera* camera = engine::Camera::Main();
    const engine::Vec3 player = app.Find("Player")->GetTransform()->Position();
    // The light through the upper half of the capsule reaches the ground here.
    const engine::Vec3 d = engine::DirectionalLight::Main()->Direction();
    const engine::Vec3 above = player + engine::Vec3(0, 0.6f, 0);
    const engine::Vec3 onGround = above + d * (above.y / -d.y);
    const engine::Color h = camera->SkyHorizon();
    return {{static_cast<int>(std::lround(h.r * 255)), static_cast<int>(std::lround(h.g * 255)),
             static_cast<int>(std::lround(h.b * 255))},
            camera->WorldToScreenPoint(player),
            camera->WorldToScreenPoint(onGround),
            camera->WorldToScreenPoint(player + engine::Vec3(-2.5f, -1, 0))};
}

TEST(WindowPhysicsDemo, TheCharacterIsLitItsShadowFallsOnTheGroundAndTheSkyIsDrawn) {
    if (!OnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed, so there is no window to test";
    const DemoPoints at = ProjectDemo();
    testing_support::TestApp scratch;
    WindowRun run = RunInWindow(scratch.DataDir() / "physics", "PhysicsDemo");
    ASSERT_EQ(run.code, 0) << run.output;
    ASSERT_TRUE(run.shot) << run.output;
    Shot shot(*run.shot);
    const int px = static_cast<int>(at.player.x), py = static_cast<int>(at.player.y);

    // The orange capsule, lit from one side: its faces span a range of brightness up to near its colour.
    auto orange = [](Rgb p) { return p.r > p.g + 30 && p.g > p.b + 10; };
    EXPECT_GT(shot.Count(px - 80, py - 120, px + 80, py + 120, orange), 1500);
    int darkest = 255, brightest = 0;
    for (int y = py - 120; y < py + 120; y += 3)
        for (int x = px - 80; x < px + 80; x += 3)
            if (orange(shot.At(x, y))) {
                darkest = std::min(darkest, shot.At(x, y).Luma());
                brightest = std::max(brightest, shot.At(x, y).Luma());
            }
    EXPECT_GT(brightest - darkest, 40) << darkest << " .. " << brightest;
    EXPECT_GT(brightest, 120);

    // The ground where the capsule's shadow falls is much darker than the open ground beside it, and both
    // are the ground's green.
    auto average = [&](engine::Vec3 p) {
        int luma = 0, n = 0;
        for (int y = -6; y <= 6; y += 3)
            for (int x = -6; x <= 6; x += 3, ++n)
                luma += shot.At(static_cast<int>(p.x) + x, static_cast<int>(p.y) + y).Luma();
        return luma / n;
    };
    const Rgb shadow = shot.At(static_cast<int>(at.shadow.x), static_cast<int>(at.shadow.y));
    const Rgb open = shot.At(static_cast<int>(at.openGround.x), static_cast<int>(at.openGround.y));
    EXPECT_GT(shadow.g, shadow.r) << shadow.r << "," << shadow.g << "," << shadow.b;
    EXPECT_GT(open.g, open.r) << open.r << "," << open.g << "," << open.b;
    EXPECT_LT(average(at.shadow) * 4, average(at.openGround) * 3)
        << average(at.shadow) << " vs " << average(at.openGround);

    // The sky above the far end of the ground: the camera's horizon colour across the top of the picture.
    for (int x : {20, 540, 1060})
        EXPECT_TRUE(Near(shot.At(x, ScreenH - 20), at.horizon, 6)) << x;
    EXPECT_GT(shot.Count(0, ScreenH - 300, ScreenW, ScreenH, [&](Rgb p) { return Near(p, at.horizon, 6); }),
              60000);
}

// Three world canvases (1 x 1 unit, one colour each) around a blue wall seen through a perspective
// camera: the one behind the wall is hidden, the one in front of it covers it, the one beside it shows.
TEST(WindowWorldCanvas, ALabelBehindAWallIsHiddenAndOneInFrontCoversIt) {
    if (!OnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed, so there is no window to test";
    auto label = [](const std::string& name, engine::Vec3 at, const std::string& color) {
        return R"({"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(at.x) + "," +
               std::to_string(at.y) + "," + std::to_string(at.z) + R"(]}, "children": [
                 {"name": "Canvas", "rect": {"sizeDelta": [100, 100], "scale": [0.01, 0.01, 0.01]},
                  "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
                  "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
                                "components": [{"type": "Image", "color": ")" +
               color + R"("}]}]}]})";
    };
    const engine::Vec3 behind(-2, 0, 3), front(-2, 1.5f, -2), beside(3, 0, 0);
    const std::string scene = R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera", "orthographic": false, "fieldOfView": 60, "farClipPlane": 100,
                       "backgroundColor": "#000000", "sky": false, "fog": false}]},
      {"name": "Wall", "transform": {"position": [-2, 0, 0], "scale": [5, 5, 1]},
       "components": [{"type": "MeshView", "material": {"color": "#0000FF"}}]},)" +
                              label("Behind", behind, "#FF0000") + "," + label("Front", front, "#FFFF00") +
                              "," + label("Beside", beside, "#00FF00") + "]}";
    testing_support::TestApp scratch;
    const fs::path assets = MakeAssets(scratch, R"(["Labels"])");
    std::ofstream(assets / "scenes" / "Labels.json") << scene;
    testing_support::TestApp app;
    engine::Screen::SetSize(ScreenW, ScreenH);
    app.LoadScene("Labels", scene);
    const engine::Camera* camera = engine::Camera::Main();
    WindowRun run =
        RunInWindow(scratch.DataDir() / "run", "Labels", "--assets " + ShellQuote(assets.string()));
    ASSERT_EQ(run.code, 0) << run.output;
    ASSERT_TRUE(run.shot) << run.output;
    Shot shot(*run.shot);
    struct Case {
        const char* what;
        engine::Vec3 at;
        Rgb seen;
    };
    const Case cases[] = {{"behind the wall", behind, {0, 0, 255}},
                          {"in front of the wall", front, {255, 255, 0}},
                          {"beside the wall", beside, {0, 255, 0}}};
    for (const Case& c : cases) {
        const engine::Vec3 p = camera->WorldToScreenPoint(c.at);
        const Rgb got = shot.At(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_TRUE(Near(got, c.seen, 8)) << c.what << ": " << got.r << "," << got.g << "," << got.b;
    }
    EXPECT_EQ(shot.Count(
                  0, 0, ScreenW, ScreenH,
                  [](Rgb p) {
                      return Near(p, Rgb{255, 0, 0}, 60);
                  },
                  4),
              0);
}

// A big run of pictures over an opaque full-screen one is kept from frame to frame while it stays the same
// (drawn once off screen, then copied): it comes out where it belongs, and what changes in it later shows,
// a picture that appears as well as one that goes.
TEST(WindowKeptLayer, AStillRunIsCopiedInPlaceAndWhatChangesInItLaterShows) {
    if (!OnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed, so there is no window to test";
    testing_support::TestApp scratch;
    const fs::path assets = MakeAssets(scratch, R"(["Plain", "Kept"])", {"Pictures", "Animations"});
    const Rgb ground{40, 60, 80}, red{230, 30, 30}, blue{30, 30, 230};
    auto cell = [](int i) { return Rgb{(i * 37) % 200 + 40, (i * 91) % 200 + 40, (i * 53) % 200 + 40}; };
    auto save = [&](const std::string& name, Rgb c) {
        return Texture::Create(32, 32, engine::Color{c.r / 255.f, c.g / 255.f, c.b / 255.f, 1})
            ->SavePng(assets / "resources" / "Pictures" / (name + ".png"));
    };
    ASSERT_TRUE(save("Red", red) && save("Blue", blue));
    constexpr int Cells = 300, Columns = 20;
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(save("C" + std::to_string(i), cell(i)));
    auto centre = [](int i) { return std::pair{-475 + i % Columns * 50, -350 + i / Columns * 50}; };
    std::string cells;
    for (int i = 0; i < Cells; ++i)
        cells += R"(,{"name": "C)" + std::to_string(i) + R"(", "rect": {"anchoredPosition": [)" +
                 std::to_string(centre(i).first) + ", " + std::to_string(centre(i).second) +
                 R"(], "sizeDelta": [40, 40]}, "components": [{"type": "Image", "sprite": "Pictures/C)" +
                 std::to_string(i % 8) + R"("}]})";
    // Frames step by 1/60 s: the swap comes at frame 15 of 30, long after the run was kept. Both pictures
    // are shown elsewhere from the start, so the swap sends nothing new to the GL.
    std::ofstream(assets / "resources" / "Animations" / "Swap.json")
        << R"({"type": "AnimationClip", "length": 0.5, "wrapMode": "Once", "tracks": [
             {"path": "Late", "property": "active", "curve": [[0, 0], [0.24, 0], [0.25, 1], [0.5, 1]]},
             {"path": "Early", "property": "active", "curve": [[0, 1], [0.24, 1], [0.25, 0], [0.5, 0]]}]})";
    // The ground is opaque through and through (no alpha channel, like the puzzle's backgrounds): a
    // screenshot of a camera's background.
    std::ofstream(assets / "scenes" / "Plain.json") << R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera", "backgroundColor": "#283C50"}]}]})";
    ASSERT_EQ(
        RunInWindow(scratch.DataDir() / "plain", "Plain", "--assets " + ShellQuote(assets.string())).code, 0);
    fs::copy_file(scratch.DataDir() / "plain" / "demo.png", assets / "resources" / "Pictures" / "Ground.png");
    std::ofstream(assets / "scenes" / "Kept.json") << R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera", "backgroundColor": "#000000"}]},
      {"name": "Canvas", "rect": {},
       "components": [{"type": "Canvas"}, {"type": "AnimationPlayer", "clip": "Animations/Swap"}],
       "children": [
         {"name": "Ground", "rect": {"sizeDelta": [1080, 1920]},
          "components": [{"type": "Image", "sprite": "Pictures/Ground"}]},
         {"name": "Early", "rect": {"anchoredPosition": [0, 600], "sizeDelta": [200, 200]},
          "components": [{"type": "Image", "sprite": "Pictures/Red"}]},
         {"name": "Late", "rect": {"anchoredPosition": [0, -600], "sizeDelta": [200, 200]},
          "components": [{"type": "Image", "sprite": "Pictures/Blue"}]},
         {"name": "RedToo", "rect": {"anchoredPosition": [-400, 800], "sizeDelta": [40, 40]},
          "components": [{"type": "Image", "sprite": "Pictures/Red"}]},
         {"name": "BlueToo", "rect": {"anchoredPosition": [400, 800], "sizeDelta": [40, 40]},
          "components": [{"type": "Image", "sprite": "Pictures/Blue"}]})" +
                                                          cells + "]}]}";
    WindowRun run = RunInWindow(scratch.DataDir() / "run", "Kept", "--assets " + ShellQuote(assets.string()));
    ASSERT_EQ(run.code, 0) << run.output;
    ASSERT_TRUE(run.shot) << run.output;
    Shot shot(*run.shot);
    for (int i = 0; i < Cells; i += 7) {
        const auto [x, y] = centre(i);
        const Rgb p = shot.At(540 + x, 960 + y);
        EXPECT_TRUE(Near(p, cell(i % 8), 4)) << i << ": " << p.r << "," << p.g << "," << p.b;
    }
    EXPECT_TRUE(Near(shot.At(20, 20), ground, 4));
    EXPECT_TRUE(Near(shot.At(1060, 1900), ground, 4));
    EXPECT_GT(shot.Count(450, 270, 630, 450, [&](Rgb p) { return Near(p, blue, 4); }), 7000);
    EXPECT_EQ(shot.Count(430, 1450, 650, 1670, [&](Rgb p) { return Near(p, red, 40); }), 0);
}

} // namespace
