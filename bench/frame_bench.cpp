// frame_bench [--seconds N] [--rounds R] [--offscreen | --headless]
// The cost of a frame on the real clock, in a window (SDL_VIDEODRIVER as set,
// x11 when DISPLAY is set, else SDL's offscreen driver) or, with --headless,
// on the headless canvas:
//   bare    a 1024 x 768 canvas filled and presented every 35 ms
//   idle    the idle scene rendered every 35 ms (its frames are skipped)
//   game    a seeded harness game with the video drawer
//   screen  the idle play screen: the toolkit's layer over the idle scene
//   panel   the game under the play screen's layer
// Every run is driven by an event loop's timers, as the program is. For each:
// the CPU ms per frame spent awake (the work), the CPU charged while the loop
// slept (the same for every run: the cost of a sleep and a wake-up, large on
// virtual machines), presents per frame and the p99 of |interval - 35 ms|
// over the paced intervals (the game asks for some at once: "unpaced");
// then the ratios to the bare loop. With R rounds every run is repeated R
// times in turn and the figures are taken over all its frames, so a stretch
// of a busy machine falls on every run alike.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/ui/video_window.h"
#include "scene/render_frame.h"
#include "scene/scene_device.h"
#include "scene/scene_textures.h"
#include "screen/play_screen.h"
#include "services/design_pictures.h"
#include "services/gif_pictures.h"
#include "services/picture_files.h"
#include "tools/harness/bot_keyboard.h"
#include "tools/harness/headless_client.h"
#include "tools/harness/scripted_server.h"

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

namespace {

constexpr double PeriodMs = 35.0;

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The real clock, waited on in Sleep: a loop on a clock that says it is
// virtual sleeps there instead of in poll, so the CPU time charged while the
// loop sleeps can be told from the CPU time of its work.
class MeteredClock final : public Clock {
public:
    std::uint32_t Now() const override { return real_.Now(); }
    void Sleep(std::uint32_t ms) override {
        const double before = CpuMs();
        real_.Sleep(ms);
        asleepCpu += CpuMs() - before;
    }
    bool IsVirtual() const override { return true; }

    double asleepCpu = 0;

private:
    RealClock real_;
};

// The sums of one run or of several rounds of it.
struct Figures {
    explicit Figures(const char* n) : name(n) {}
    const char* name;
    double cpu = 0;    // awake
    double asleep = 0; // charged while asleep
    int presents = 0;
    int frames = 0;
    int shortened = 0;              // intervals the game asked to be short
    std::vector<double> deviations; // |interval - 35 ms| of the others

    void Add(const Figures& f) {
        cpu += f.cpu;
        asleep += f.asleep;
        presents += f.presents;
        frames += f.frames;
        shortened += f.shortened;
        deviations.insert(deviations.end(), f.deviations.begin(), f.deviations.end());
    }
    double PerFrame(double sum) const { return frames > 0 ? sum / frames : 0.0; }
    double JitterP99() const {
        std::vector<double> d = deviations;
        if (d.empty())
            return 0;
        std::sort(d.begin(), d.end());
        return d[std::min(d.size() - 1, static_cast<std::size_t>(d.size() * 0.99))];
    }
};

// Collects the frame times of one run.
class Meter {
public:
    Meter(const char* name, const MeteredClock& clock, const Video& video)
        : name_(name), clock_(clock), video_(video) {
        Start();
    }
    // The first frames (texture uploads, the whole background) are not counted.
    void Frame() {
        if (++seen_ == WarmUpFrames)
            Start();
        if (seen_ >= WarmUpFrames) {
            stamps_.push_back(Steady::now());
            shortened_.push_back(false);
        }
    }
    // The frame just drawn asked for the next one at once (a split pair's
    // fast fall, or a frame over its period): that interval is not paced.
    void Shortened() {
        if (!shortened_.empty())
            shortened_.back() = true;
    }
    Figures Finish() const {
        Figures f(name_);
        f.frames = static_cast<int>(stamps_.size());
        if (f.frames > 0) {
            f.asleep = clock_.asleepCpu - asleep0_;
            f.cpu = CpuMs() - cpu0_ - f.asleep;
            f.presents = video_.PresentCount() - presents0_;
        }
        for (std::size_t i = 1; i < stamps_.size(); ++i) {
            if (shortened_[i - 1]) {
                ++f.shortened;
                continue;
            }
            const double ms =
                std::chrono::duration<double, std::milli>(stamps_[i] - stamps_[i - 1]).count();
            f.deviations.push_back(std::fabs(ms - PeriodMs));
        }
        return f;
    }

private:
    void Start() {
        cpu0_ = CpuMs();
        asleep0_ = clock_.asleepCpu;
        presents0_ = video_.PresentCount();
    }

    static constexpr int WarmUpFrames = 5;
    const char* name_;
    const MeteredClock& clock_;
    const Video& video_;
    double cpu0_ = 0;
    double asleep0_ = 0;
    int presents0_ = 0;
    int seen_ = 0;
    std::vector<Steady::time_point> stamps_;
    std::vector<bool> shortened_;
};

// Runs frame() on a 35 ms timer of the loop for the time given, after a first
// frame that is not timed (it uploads every texture).
Figures Paced(const char* name, EventLoop& loop, const MeteredClock& clock, const Video& video,
              double seconds, const std::function<void()>& frame) {
    frame();
    Meter meter(name, clock, video);
    const TimerId timer = loop.AddTimer(static_cast<std::uint32_t>(PeriodMs), [&] {
        meter.Frame();
        frame();
    });
    loop.SetTimerEnabled(timer, true);
    loop.RunFor(static_cast<std::uint32_t>(seconds * 1000));
    loop.RemoveTimer(timer);
    return meter.Finish();
}

std::string GameDir() {
    std::optional<ProgramFolder> exe = ExecutableFolder();
    const fs::path build = exe ? fs::path(exe->path).parent_path() : fs::path(".");
    return (build / "game").string();
}

// The default pictures in the scene's slots and the device on the video.
struct SceneOnVideo {
    RecordingMessageBoxes boxes;
    PictureFiles files;
    SceneTextures textures;
    SceneDevice device;
    std::string error;

    // Ends the program when the scene cannot be made.
    SceneOnVideo(Video& video, int z) {
        files.programFolder = {GameDir()};
        files.messages = &boxes;
        if (!LoadTextures(textures, files))
            error = "the default pictures are missing (build the asset set)";
        else
            InitDirect3D(device, video, SceneLayout{}, textures, z, error);
        if (!error.empty()) {
            std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
            std::exit(1);
        }
    }
};

void IdleSceneState(EngineState& e, SceneState& s) {
    e.scene.ownDelay = -1;
    e.scene.otherDelay = -1;
    e.link.clockRunning = 0;
    s.backgroundRedraw = 1;
    e.scene.textRedraw = 1;
    e.screen.nidCaption = {"player", "other"};
}

// A play screen's host with the default pictures and nothing behind it.
class BenchHost final : public ScreenHost {
public:
    bool inGame = false;
    PictureFiles files;
    RecordingMessageBoxes boxes;
    BenchHost() {
        files.programFolder = {GameDir()};
        files.messages = &boxes;
    }
    bool Standalone() const override { return false; }
    bool Spectator() const override { return false; }
    bool InGame() const override { return inGame; }
    bool TablePrepared() const override { return true; }
    void SetTablePrepared() override {}
    std::uint8_t OwnSeat() const override { return 1; }
    std::string OwnNickname() const override { return "player"; }
    int GameNumber() const override { return 1; }
    void QueueFrame(const WireFrame&, std::string& chatOutText) override { chatOutText.clear(); }
    void ResetPlayerSlots() override {}
    void ResetLinkForNewGame() override {}
    void StopPatternCountdown() override {}
    void LoadResultSheet(int) override {}
    void MinimizeHallWindow() override {}
    void LeaveTable() override {}
    void EndProgram() override {}
    UiPicture LoadImageFile(int number) override {
        const std::string name = std::to_string(number) + ".qk";
        return Shared(
            ::LoadImageFile(files, DiskPath(files.programFolder, "\\image\\" + name), name));
    }
    UiPicture DesignPicture(const std::string& name) override {
        return Shared(LoadDesignPicture(name));
    }
    UiPicture GifPicture(int id) override {
        return Shared(LoadGifPicture(static_cast<std::int16_t>(id)));
    }
    void LoadOwnPatternTexture(int) override {}
    void PlaySound(const std::string&, int) override {}
    bool SoundEffectsOn() const override { return false; }
    std::int32_t SoundVolume() const override { return 0; }
    void SetSoundVolume(std::int32_t) override {}
    void ApplyGameMusicVolume() override {}
    void SwitchGameTimers(bool) override {}

private:
    static UiPicture Shared(std::optional<Image> image) {
        return image ? std::make_shared<const Image>(std::move(*image)) : nullptr;
    }
};

// The play screen and the toolkit's layer over the scene, when wanted.
struct PanelOver {
    BenchHost host;
    std::unique_ptr<PlayScreen> screen;
    std::unique_ptr<UiLayer> layer;

    PanelOver(bool wanted, bool inGame, Ui& ui, Video& video, EngineState& e, SceneState& s) {
        host.inGame = inGame;
        if (!wanted)
            return;
        screen = std::make_unique<PlayScreen>(ui, e, s, host);
        StartPlayScreen(*screen, 1024, 768);
        layer = std::make_unique<UiLayer>(video, ui, 1);
    }
    void Draw(Video& video) {
        if (layer) {
            layer->Redraw();
            video.Present();
        }
    }
};

using VideoMaker = std::function<std::unique_ptr<Video>()>;

Figures Bare(const VideoMaker& make, double seconds) {
    std::unique_ptr<Video> video = make();
    MeteredClock clock;
    EventLoop loop(clock);
    const SurfaceId s = video->CreateSurface(1024, 768, 0);
    std::uint32_t shade = 0;
    return Paced("bare", loop, clock, *video, seconds, [&] {
        video->FillRect(s, {0, 0, 1024, 768}, 0xFF000000u | (shade++ & 0xFF));
        video->Present();
    });
}

// The idle scene, with the play screen's layer over it when wanted.
Figures Idle(const char* name, const VideoMaker& make, double seconds, bool withScreen) {
    std::unique_ptr<Video> video = make();
    SceneOnVideo scene(*video, 0);
    EngineState e;
    SceneState s;
    IdleSceneState(e, s);
    RecordingSound sound;
    RecordingFrameSink frames;
    MeteredClock clock;
    EventLoop loop(clock);
    Ui ui(loop, 1024, 768);
    PanelOver panel(withScreen, false, ui, *video, e, s);
    return Paced(name, loop, clock, *video, seconds, [&] {
        SceneContext ctx{e, s, *scene.device.drawer, sound, frames};
        ctx.textures = &scene.textures;
        RenderFrame(ctx);
        panel.Draw(*video);
    });
}

// Passes a frame's commands on to the drawer, noting the frame's start at
// its first command, as the paced runs note theirs before they render.
class FrameStartDrawer final : public Drawer {
public:
    FrameStartDrawer(Drawer& inner, std::function<void()> onStart)
        : inner_(inner), onStart_(std::move(onStart)) {}
    void DrawSprite(const SpriteCommand& c) override {
        Start();
        inner_.DrawSprite(c);
    }
    void DrawText(const TextCommand& c) override {
        Start();
        inner_.DrawText(c);
    }
    bool Clear(const ClearCommand& c) override {
        Start();
        return inner_.Clear(c);
    }
    bool Present() override {
        Start();
        started_ = false;
        return inner_.Present();
    }
    DeviceStatus Status() override {
        Start();
        return inner_.Status();
    }
    bool ResetDevice() override {
        Start();
        return inner_.ResetDevice();
    }

private:
    void Start() {
        if (!started_ && onStart_)
            onStart_();
        started_ = true;
    }
    Drawer& inner_;
    std::function<void()> onStart_;
    bool started_ = false;
};

// A seeded game of the harness on the real clock, drawn by the video drawer.
Figures Game(const char* name, const VideoMaker& make, double seconds, bool withScreen) {
    std::unique_ptr<Video> video = make();
    SceneOnVideo scene(*video, 0);
    MeteredClock clock;
    EventLoop loop(clock);
    HeadlessClient client(loop, 1, 2);
    std::function<void()> frameStart;
    FrameStartDrawer drawer(*scene.device.drawer, [&] {
        if (frameStart)
            frameStart();
    });
    client.drawer = &drawer;
    client.scene.backgroundRedraw = 1;
    ScriptedServer server(client, {7, 4, 6});
    BotKeyboard bot(7, 1000);
    client.onFrame = [&](const WireFrame& f) { server.OnClientFrame(f); };
    client.afterDeal = [&](HeadlessClient& c) { bot.OnDeal(c.engine, c.pairsDealt); };
    client.beforeKeyboardTick = [&](HeadlessClient& c) { bot.BeforeTick(c.engine, c.keyboard); };
    Ui ui(loop, 1024, 768);
    PanelOver panel(withScreen, true, ui, *video, client.engine, client.scene);
    Meter meter(name, clock, *video);
    client.afterFrame = [&](HeadlessClient& c) {
        if (c.scene.frameInterval <= 0)
            meter.Shortened();
        panel.Draw(*video);
    };
    // The first frame uploads every texture: not part of the game.
    SceneContext first = client.Context();
    RenderFrame(first);
    frameStart = [&] { meter.Frame(); };
    server.StartGame();
    const auto end = Steady::now() + std::chrono::duration<double>(seconds);
    while (Steady::now() < end && client.engine.resetPending != 2)
        loop.RunFor(100);
    return meter.Finish();
}

double Ratio(double a, double b) {
    return b > 0 ? a / b : 0.0;
}

void Print(const Figures& f, const Figures& bare) {
    const double cpu = f.PerFrame(f.cpu);
    const double bareCpu = bare.PerFrame(bare.cpu);
    std::printf("%-7s %5d frames  cpu %7.3f ms/frame (%5.2fx)  asleep %6.3f ms  presents %4.2f  "
                "jitter p99 %6.2f ms (%5.2fx)  unpaced %d\n",
                f.name, f.frames, cpu, Ratio(cpu, bareCpu), f.PerFrame(f.asleep),
                f.PerFrame(f.presents), f.JitterP99(), Ratio(f.JitterP99(), bare.JitterP99()), f.shortened);
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    int rounds = 1;
    bool headless = false;
    bool offscreen = std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--headless") == 0)
            headless = true;
        else if (std::strcmp(argv[i], "--offscreen") == 0)
            offscreen = true;
        else {
            std::fprintf(stderr, "usage: frame_bench [--seconds N] [--rounds R] [--offscreen | --headless]\n");
            return 2;
        }
    }
    // SDL's offscreen driver: real windows with their pixels in memory.
    if (offscreen && !headless)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const VideoMaker make = [headless]() {
        VideoOpen open =
            headless ? OpenHeadlessVideo(1024, 768) : OpenVideoWindow("frame_bench", 1024, 768);
        if (!open.video) {
            std::fprintf(stderr, "frame_bench: %s\n", open.error.c_str());
            std::exit(1);
        }
        return std::move(open.video);
    };
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (headless)
        std::printf("frame_bench: headless canvas");
    else if (driver != nullptr)
        std::printf("frame_bench: window, video driver %s", driver);
    else
        std::printf("frame_bench: window on DISPLAY %s", std::getenv("DISPLAY"));
    std::printf(", %.1f s per run, %d round%s, period %.0f ms\n", seconds, rounds,
                rounds == 1 ? "" : "s", PeriodMs);
    Figures bare("bare");
    Figures runs[] = {Figures("idle"), Figures("game"), Figures("screen"), Figures("panel")};
    for (int r = 0; r < rounds; ++r) {
        bare.Add(Bare(make, seconds));
        runs[0].Add(Idle("idle", make, seconds, false));
        runs[1].Add(Game("game", make, seconds, false));
        runs[2].Add(Idle("screen", make, seconds, true));
        runs[3].Add(Game("panel", make, seconds, true));
    }
    Print(bare, bare);
    for (const Figures& f : runs)
        Print(f, bare);
    return 0;
}
