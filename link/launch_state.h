// The start-up's share of the client: the connection parameters of the
// launch line, the login reply's values, the boss key's marks, the hall's
// window procedure and the two leave windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "link/launch_line.h"
#include "platform/window_bus.h"

// The two web banners of the lower bar.
class WebBannerPort {
public:
    virtual ~WebBannerPort() = default;
    // Navigates banner 1 or 2 to the address and shows it.
    virtual void ShowBanner(int banner, const std::string& address) = 0;
};

// The voice phrases of chat on the music-and-voice buffer.
class VoicePort {
public:
    virtual ~VoicePort() = default;
    // Stops the buffer, plays the file ("\sound\...", GBK) once and applies
    // the game-music volume.
    virtual void PlayVoicePhrase(const std::string& path) = 0;
};

class StartupPorts;

struct LaunchState {
    StartupPorts* startup = nullptr; // set by the start-up for the window's handlers
    WebBannerPort* web = nullptr;    // nothing shows without it
    VoicePort* voice = nullptr;      // no voices without it
    std::int16_t connectionMode = ModeDirect;
    std::string proxyHost;
    std::uint16_t proxyPort = 0;
    std::string proxyUser;
    std::string proxyPassword; // kept for the proxy exchange only; never shown

    // The label Location.
    std::string locationCaption; // GBK
    int locationFontSize = 14;
    bool list1Visible = false;

    // The login reply and the boss key.
    std::uint8_t autoHideLimit = 0;
    std::int16_t turnCountdownStart = 10;
    std::int16_t bossKeyMark = 0;
    std::int16_t bossKeyActive = 0;
    std::int16_t quickSendAllowed = 0;
    std::string bannerUrl1;
    std::string bannerUrl2;
    std::string welcomeSite; // the site named in the welcome line (set.ini)

    // The main window's place on the bus; HallWindowProc replaces
    // oldWindowProc there once installed.
    BusWindow* mainWindowBus = nullptr;
    bool hallProcInstalled = false;
    WindowProc oldWindowProc;
    // The unload's stops of music, sound and keyboard.
    std::function<void()> shutDown;

    // frmExit: Label2 (the warning) shows during a game; frmOtherExit's text.
    bool exitWarningVisible = false;
    std::string otherExitText; // GBK
    bool otherExitTopmost = false;

    // 0 after the unload or the stand-alone exit, else 1.
    int exitCode = 1;
};

// True for an http:// or https:// address of printable ASCII, the only
// addresses the web banners are given.
bool IsWebAddress(const std::string& address);
