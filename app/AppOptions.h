#pragma once
// Command-line options shared by the game and its tools.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

// Bounds of --frames and --levels (a level may take five simulated minutes: the frame bound must hold them).
inline constexpr int64_t kMaxRunFrames = 1'000'000'000;
inline constexpr int kMaxRunLevels = 100'000;
// The largest window side --window-size accepts, in pixels.
inline constexpr int kMaxWindowSide = 16384;

struct AppOptions {
    bool headless = false;
    std::string storePath;   // empty: the player's data folder
    std::string assetsPath;  // empty: the assets folder this build was made from
    uint64_t seed = 1;
    int64_t frames = -1;     // headless: frames to run (-1: 600, or until --levels are played)
    int levels = 0;          // stop (through the quit path) once this many levels ended; 0: no limit
    std::string autoplay;    // "win", "miss", "shop" or "human": the autoplay bot plays; empty: it does not
    std::string scriptPath;  // a pointer script to replay (PointerScript.h)
    std::string levelKey;    // every level number plays this level (OneLevel.h); empty: the packs decide
    std::string eventsPath;  // where the event log goes (HeadlessSession.h)
    std::string
        recordAudioPath;  // headless: a WAVE file of what the run plays (engine/audio/AudioRecorder.h)
    std::string logLevel = "info";
    // Drawing (headless: only the frames asked for).
    std::vector<std::string> screenshotAt;  // "FRAME:PATH"
    bool renderEveryFrame = false;
    bool showcase = false;
    bool showcaseUi = false;
    int flushEvery = 32;
    std::string windowSize;  // "WxH"
    bool fullscreen = false;
    bool noVsync = false;
    bool devOverlay = false;
    bool noPathHint = false;      // the drawn aiming hint of the levels that have one
    bool noBlurBackdrop = false;  // the blurred level behind the pause and fail screens
    bool noWater = false;         // the levels' water surfaces

    std::filesystem::path StorePath() const;
    std::filesystem::path AssetsPath() const;
};

// Adds the options every command shares. The command line refuses, with a message naming the option and
// why: a --window-size that is not WxH with both sides from 1 to kMaxWindowSide, an unknown --log-level, a
// --seed that is not plain digits within 64 bits, a --screenshot-at without FRAME:PATH, a missing --script.
void AddCommonOptions(CLI::App& cli, AppOptions& options);

// "WxH" as two sides from 1 to kMaxWindowSide, or nothing.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text);
// Why a --screenshot-at value is not FRAME:PATH (empty when it is).
std::string ScreenshotRequestProblem(const std::string& text);
// Why the assets folder of `options` cannot be used (empty when it is a folder).
std::string AssetsFolderProblem(const AppOptions& options);

// Plays the game (windowed, or headless with --headless). Returns the process exit code: 1 when the assets
// folder is missing (nothing is opened) or the pointer script had bad lines (after the run).
int RunGame(const AppOptions& options);

}  // namespace app
