// engine::Platform, Screen, Application — where the app runs and what the device offers.
#pragma once

#include "engine/core/Math.h"
#include "engine/platform/AndroidHost.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace engine {

enum class PlatformKind { Desktop, Android };

class Platform {
public:
    static PlatformKind Kind();
    static bool IsAndroid() { return Kind() == PlatformKind::Android; }
    static std::string Name(); // "Android" or "LinuxDesktop"
    // Tests and the desktop host simulator pretend to be an Android device with this host.
    static void SimulateAndroid(std::shared_ptr<AndroidHost> host);
    static void UseDesktop();

    // The current host activity, obtained afresh; nullptr off Android.
    static std::shared_ptr<AndroidHost> CurrentActivity();
    // Calls `method` on the current host activity. The host's failures (no activity, a missing method,
    // an exception inside it) come back as an error text instead of reaching the caller as exceptions.
    static HostResult CallHost(const std::string& method, const std::vector<HostValue>& args,
                               HostReturn returns);

    // A message from the host to the scene object named `objectName` (delivered at the start of the
    // next frame, on the main thread, like the real host's messages).
    static void SendHostMessage(std::string objectName, std::string method, std::string argument = "");
    static void DeliverHostMessages();

    // The app's writable directory (the key-value store and log files live here).
    static const std::filesystem::path& WritableDirectory();
    static void SetWritableDirectory(std::filesystem::path dir);
};

class Screen {
public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    static int Width();
    static int Height();
    static void SetSize(int width, int height); // the back-end reports the window
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
    };
    static Rect SafeArea();             // pixels, origin bottom left
    static void SetSafeArea(Rect area); // default: the whole screen
    static int SleepTimeout();
    static void SetSleepTimeout(int value);
    static float Dpi();
};

class Application {
public:
    static void Quit();
    static bool IsQuitRequested();
    static void ClearQuit();
    static void OpenUrl(const std::string& url); // desktop: the system browser (logged headless)
    static std::function<void(const std::string&)>& UrlOpener();
};

} // namespace engine
