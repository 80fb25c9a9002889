/*
 * Turns the command line into one run of the game and an exit code. AddCommonOptions ties the
 * options to AppOptions fields; RunGame then checks what it needs, creates the engine, sets the
 * global switches, loads a scene or a showcase, and hands over to the headless or the windowed
 * runner. Both runners call AddRunParts before their loop and FinishRun after it, and share the
 * event log, session and script through RunParts. The order matters: modules and switches that
 * affect the first scene are in place before it loads. When several things go wrong in a headless
 * run, the highest code wins.
 */
#include "app/AppOptions.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>
#include <tuple>

#include "app/AutoplayBot.h"
#include "app/GameEngine.h"
#include "app/HeadlessSession.h"
#include "app/OneLevel.h"
#include "app/PointerScript.h"
#include "app/Showcase.h"
#include "app/UiShowcase.h"
#include "app/WindowRunner.h"
#include "effects/WaterPropertyBlockSetter.h"
#include "engine/audio/AudioRecorder.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/store/Store.h"
#include "shooting/PathHint.h"
#include "ui/UIBlurredBackdrop.h"

namespace app {

// An empty string means the option was not given, so the default path is looked up at the time of
// the call.
std::filesystem::path AppOptions::StorePath() const {
    return storePath.empty() ? eng::Store::DefaultPath() : std::filesystem::path(storePath);
}

// SLOWSHOT_ASSETS_DIR is fixed when the program is built. RunGame takes the shader folder from
// this result too, so --assets moves both.
std::filesystem::path AppOptions::AssetsPath() const {
    return assetsPath.empty() ? std::filesystem::path(SLOWSHOT_ASSETS_DIR)
                              : std::filesystem::path(assetsPath);
}

namespace {

// Digits only, with no sign, space or fraction: what a count or a size is written as.
bool AllDigits(const std::string& text) {
    // The empty test is needed because all_of answers true for an empty range.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number from 1 to `max` written in digits, or nothing.
std::optional<int64_t> ParseCount(const std::string& text, int64_t max) {
    // The largest int64_t has 19 digits, so at most 18 digits can never make stoll overflow and
    // throw. Leading zeros count towards the 18.
    if (!AllDigits(text) || text.size() > 18) return std::nullopt;
    const int64_t v = std::stoll(text);
    if (v < 1 || v > max) return std::nullopt;
    return v;
}

}  // namespace

std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text) {
    // Splits at the first lowercase x. "1280x720" gives 1280 and 720; "1280x720x2" leaves "720x2"
    // for the height, which fails the digits test, and "x720" fails on its empty width.
    const auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    const auto w = ParseCount(text.substr(0, x), kMaxWindowSide);
    const auto h = ParseCount(text.substr(x + 1), kMaxWindowSide);
    if (!w || !h) return std::nullopt;
    // Both casts fit an int, as ParseCount has already held each side to kMaxWindowSide.
    return std::pair<int, int>(static_cast<int>(*w), static_cast<int>(*h));
}

std::string ScreenshotRequestProblem(const std::string& text) {
    // Only the first colon separates, so the path may hold more of them: "120:C:/shot.png" is
    // frame 120 and path "C:/shot.png".
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return "'" + text + "' has no colon: write FRAME:PATH, such as 120:shot.png";
    // Frames count from 1 here, so "0:shot.png" is refused.
    if (!ParseCount(text.substr(0, colon), kMaxRunFrames))
        return "'" + text + "': the frame before the colon must be a whole number from 1 to " +
               std::to_string(kMaxRunFrames);
    if (colon + 1 >= text.size()) return "'" + text + "': the PNG path after the colon is missing";
    // CLI11 reads an empty string from a validator as success, which is why this function can
    // serve as one directly.
    return {};
}

// CLI11 keeps references to the fields of `o` and fills them while parsing, so `o` must outlive
// the parse. A field whose option is absent keeps its default from AppOptions.
void AddCommonOptions(CLI::App& cli, AppOptions& o) {
    cli.add_flag("--headless", o.headless, "Run without a window (tests, bots, benchmarks)");
    cli.add_option("--store", o.storePath, "The settings store file (default: the player's data folder)");
    cli.add_option("--assets", o.assetsPath, "The assets folder");
    cli.add_option("--seed", o.seed, "Seed of the shared random generator (0 to 18446744073709551615)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // CLI11 would take "-1" for 2^64 - 1 and cut an overlong number: only plain digits that fit.
                const std::string max = std::to_string(std::numeric_limits<uint64_t>::max());
                // Digit strings of equal length sort as text in the same order as their values, so
                // no conversion is needed. The maximum has 20 digits: 18446744073709551616 also
                // has 20 but compares greater in the last one and is refused. A longer text is
                // refused even if its extra digits are leading zeros.
                const bool fits = AllDigits(text) &&
                                  (text.size() < max.size() || (text.size() == max.size() && text <= max));
                return fits ? std::string() : "'" + text + "' is not a whole number from 0 to " + max;
            },
            "SEED"));
    // The range starts at 0, so a parsed value never collides with the default -1, which means
    // "not given". The option is kept in a variable for --levels to exclude.
    auto* frames = cli.add_option("--frames", o.frames, "Headless: number of frames to run")
                       ->check(CLI::Range(int64_t{0}, int64_t{kMaxRunFrames}));
    cli.add_option("--levels", o.levels,
                   "Stop through the quit path once N levels have ended (won or failed)")
        ->check(CLI::Range(1, kMaxRunLevels))
        ->excludes(frames);
    // The braces give the value a bare --autoplay stores, "win". Without the flag the string stays
    // empty and AddRunParts adds no bot.
    cli.add_flag(
           "--autoplay{win}", o.autoplay,
           "The autoplay bot plays: --autoplay (=win) aims at the enemies, --autoplay=miss at a wall, "
           "--autoplay=shop wins and buys the cheapest affordable upgrade or gun where a screen offers it, "
           "--autoplay=human aims at the enemies with a person's reaction time, finger speed and slips")
        ->check(CLI::IsMember({"win", "miss", "shop", "human"}));
    // The parse only checks that the file exists; its lines are read in AddRunParts, where a bad
    // one does not stop the run.
    cli.add_option("--script", o.scriptPath,
                   "Replay a pointer script (JSON lines: frame or time, action, position)")
        ->check(CLI::ExistingFile);
    cli.add_option("--events", o.eventsPath,
                   "Write the event log (one JSON line per game event) to this file");
    cli.add_option("--level", o.levelKey,
                   "Play this level (its asset key, e.g. levels/level_04) whatever the level number says");
    cli.add_option("--record-audio", o.recordAudioPath,
                   "Headless: write what the run plays to this WAVE file, at the game's clock");
    cli.add_option("--log-level", o.logLevel, "debug, info, warning, error or off")
        ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}));
    // The values stay text here and RunGame parses them into requests.
    cli.add_option("--screenshot-at", o.screenshotAt,
                   "FRAME:PATH: draw that frame and save it as a PNG (repeatable)")
        ->check(
            CLI::Validator([](std::string& text) { return ScreenshotRequestProblem(text); }, "FRAME:PATH"));
    cli.add_flag("--render", o.renderEveryFrame, "Headless: draw every frame and print frame times");
    cli.add_flag("--showcase", o.showcase, "Show every renderer kind instead of the game");
    cli.add_flag("--showcase-ui", o.showcaseUi, "Show every interface widget instead of the game");
    cli.add_option("--flush-every", o.flushEvery, "Flush the GL pipeline every N draw calls (0: never)");
    cli.add_option("--window-size", o.windowSize, "Window size as WxH (each from 1 to 16384)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                return ParseWindowSize(text)
                           ? std::string()
                           : "'" + text + "' is not WIDTHxHEIGHT in pixels, each from 1 to " +
                                 std::to_string(kMaxWindowSide) + ", such as 1280x720";
            },
            "WxH"));
    cli.add_flag("--fullscreen", o.fullscreen, "Start in borderless fullscreen");
    cli.add_flag("--no-vsync", o.noVsync, "Do not wait for the display's refresh");
    cli.add_flag("--dev-overlay", o.devOverlay, "Start with the developer overlay shown (F3 toggles it)");
    cli.add_flag("--no-path-hint", o.noPathHint, "Levels with a drawn aiming hint play without it");
    cli.add_flag("--no-blur-backdrop", o.noBlurBackdrop,
                 "The pause and fail screens show no blurred picture of the level behind them");
    cli.add_flag("--no-water", o.noWater, "Levels switch their water surfaces off");
}

std::string AssetsFolderProblem(const AppOptions& options) {
    std::error_code ec;
    const std::filesystem::path folder = options.AssetsPath();
    // The error_code overload reports a failed lookup as false instead of throwing, so the caller
    // gets a message.
    if (std::filesystem::is_directory(folder, ec)) return {};
    // The message names --assets only if the user gave it; otherwise the default folder is at
    // fault.
    return (options.assetsPath.empty() ? "the assets folder " : "--assets ") + folder.string() +
           (std::filesystem::exists(folder, ec) ? ": not a folder" : ": no such folder");
}

// Frames a level may take at most in a run with a level limit (five simulated minutes at 60 frames).
constexpr int kMaxFramesPerLevel = 5 * 60 * 60;

// What plays besides the engine, in a window as well as headless: the session (event log, level limit,
// summary), the pointer script and the bot.
struct RunParts {
    // The session is handed this stream's address, so the RunParts must stay put at least until
    // FinishRun has written the summary line.
    std::ofstream eventsFile;
    // Null until AddRunParts has opened the event log. The runners and FinishRun use it unchecked,
    // so they may go on only after AddRunParts returned true.
    HeadlessSession* session = nullptr;
    // Owned here so that it lasts through the run loop. Empty without --script or without an input
    // module.
    std::unique_ptr<eng::ScriptedPointer> script;
    bool scriptHasErrors = false;  // the run plays what it could read, and exits with 1
};

// False (after one log line) when the event log cannot be written.
static bool AddRunParts(eng::Engine& engine, const AppOptions& options, RunParts& parts) {
    // Opened before the session is added, so a failure leaves no module behind. An earlier log at
    // the same path is emptied.
    if (!options.eventsPath.empty()) {
        parts.eventsFile.open(options.eventsPath, std::ios::out | std::ios::trunc);
        if (!parts.eventsFile) {
            eng::log::Error("--events {}: cannot write the file; the run stops", options.eventsPath);
            return false;
        }
    }
    // Added in every run, even without an event log (null stream), since the level limit and the
    // summary come from it.
    parts.session = &engine.AddModule<HeadlessSession>(
        engine, parts.eventsFile.is_open() ? &parts.eventsFile : nullptr, options.levels);
    auto* input = engine.GetModule<eng::Input>();
    if (!options.scriptPath.empty() && input) {
        parts.script = std::make_unique<eng::ScriptedPointer>(*input);
        const PointerScriptResult r =
            LoadPointerScript(options.scriptPath, *parts.script, engine.options().simulatedFrameStep);
        // Bad lines are logged one by one and the run goes on; the flag raises the exit code at
        // the end.
        for (const auto& e : r.errors) eng::log::Error("--script {}: {}", options.scriptPath, e);
        parts.scriptHasErrors = !r.errors.empty();
    }
    // "miss" changes only the aim and "human" only the style. "shop" plays like "win", with
    // Aim::Win and the perfect style, and then turns shopping on.
    if (!options.autoplay.empty() && input)
        engine
            .AddModule<AutoplayBot>(
                engine, *input, options.autoplay == "miss" ? AutoplayBot::Aim::Miss : AutoplayBot::Aim::Win,
                options.autoplay == "human" ? AutoplayBot::Style::Human() : AutoplayBot::Style::Perfect())
            .SetShopping(options.autoplay == "shop");
    return true;
}

// The end of a run: through the quit path if the game did not quit already (so the hub saves as on a
// desktop quit), then the summary line on stdout and as the event log's last line.
static void FinishRun(eng::Engine& engine, RunParts& parts) {
    if (!engine.quitRequested()) engine.Quit();
    const SessionSummary summary = parts.session->Summary();
    std::printf("%s\n", summary.ToJson().dump().c_str());
    // Output to a pipe or a file is buffered; flushing gets the summary out before the engine
    // shuts down.
    std::fflush(stdout);
    // A second copy to reshape for the event log: the "summary" key goes and "event" takes its
    // place, so the line reads like the other events.
    nlohmann::json line = summary.ToJson();
    line.erase("summary");
    line["event"] = "summary";
    parts.session->Write(std::move(line));
}

static int RunHeadlessGame(eng::Engine& engine, const AppOptions& options, int width, int height,
                           const std::vector<ScreenshotRequest>& shots) {
    RunParts parts;
    // Returns without FinishRun, as there is no session to ask for a summary.
    if (!AddRunParts(engine, options, parts)) return 2;
    // A frame count of 0 or more wins over a level limit. With --levels 3 the bound is 3 * 18000 =
    // 54000 frames; the largest limit, 100000 levels, gives 1.8 billion, which still fits an int.
    HeadlessRunOptions h;
    // With a level limit the run lasts until the session quits, within a generous bound per level.
    h.frames = options.frames >= 0  ? static_cast<int>(options.frames)
               : options.levels > 0 ? options.levels * kMaxFramesPerLevel
                                    : 600;
    h.screenshots = shots;
    h.renderEveryFrame = options.renderEveryFrame;
    h.width = width;
    h.height = height;
    h.flushEveryDrawCalls = options.flushEvery;
    int code = RunHeadless(engine, h);
    // The frames ran out before the levels did, for example because a level never ended.
    if (options.levels > 0 && !parts.session->limitReached()) {
        eng::log::Error("--levels {}: only {} levels ended within {} frames", options.levels,
                        parts.session->levelsEnded(), h.frames);
        // max keeps the most serious code: a missed limit gives 3, and script errors after it
        // leave max(3, 1) = 3.
        code = std::max(code, 3);
    }
    if (parts.scriptHasErrors) code = std::max(code, 1);
    FinishRun(engine, parts);
    return code;
}

// In a window the bot, a script and the event log play along with the mouse; --levels closes the window
// once that many levels have ended.
static int RunWindowedGame(eng::Engine& engine, const AppOptions& options, const WindowedRunOptions& w) {
    // -1 means not given, so even --frames 0 gets the warning.
    if (options.frames >= 0)
        eng::log::Warning("--frames {}: only a headless run counts frames; ignored", options.frames);
    if (!options.screenshotAt.empty() || options.renderEveryFrame)
        eng::log::Warning("--screenshot-at and --render belong to headless runs; ignored in a window");
    RunParts parts;
    if (!AddRunParts(engine, options, parts)) return 2;
    // The start scene has no hub to set the frame rate yet: its loading bar need not spin at thousands of
    // frames a second.
    if (engine.targetFrameRate() <= 0) engine.SetTargetFrameRate(60);
    // Unlike in a headless run, closing the window before the --levels limit does not change the
    // exit code.
    int code = RunWindowed(engine, w);
    if (parts.scriptHasErrors) code = std::max(code, 1);
    FinishRun(engine, parts);
    return code;
}

int RunGame(const AppOptions& options) {
    // Set first, so that the problems reported below already follow the chosen level.
    eng::log::SetConsoleLevel(options.logLevel);
    // The command line checks these already; a caller that filled the options itself gets the same answers.
    if (const std::string problem = AssetsFolderProblem(options); !problem.empty()) {
        eng::log::Error("{}; the game cannot start", problem);
        return 1;
    }
    // Parsed before the engine exists, so a bad request ends the run early, even in a window where
    // the requests are then ignored.
    std::vector<ScreenshotRequest> shots;
    for (const auto& s : options.screenshotAt) {
        ScreenshotRequest r;
        if (!ParseScreenshotRequest(s, r)) return 1;
        shots.push_back(r);
    }
    // WindowOptions' own defaults stand when no size is given. The size serves headless runs too.
    int width = eng::WindowOptions{}.width, height = eng::WindowOptions{}.height;
    if (!options.windowSize.empty()) {
        const auto size = ParseWindowSize(options.windowSize);
        if (!size) {
            eng::log::Error("--window-size '{}' is not WIDTHxHEIGHT", options.windowSize);
            return 1;
        }
        std::tie(width, height) = *size;
    }

    auto engine = CreateGameEngine(options);
    // These three are static and outlast a run, so each is set either way: a second run in the
    // same process does not inherit the first one's choice.
    PathHint::hintsOn = !options.noPathHint;
    UIBlurredBackdrop::blurOn = !options.noBlurBackdrop;
    WaterPropertyBlockSetter::waterOn = !options.noWater;
    // The recording device must be in place before the first scene plays a sound.
    eng::AudioRecorder* recorder = nullptr;
    if (!options.recordAudioPath.empty()) {
        if (!options.headless) {
            eng::log::Warning("--record-audio belongs to headless runs; ignored in a window");
        } else {
            std::string why;
            // On failure the result is null and `why` holds the reason.
            recorder = eng::AudioRecorder::Attach(*engine, options.recordAudioPath, &why);
            if (!recorder) {
                eng::log::Error("--record-audio {}: {}; the run stops", options.recordAudioPath, why);
                return 2;
            }
        }
    }
    // Added in headless runs too, where screenshots and --render draw with it.
    auto& renderer = engine->AddModule<eng::Renderer>(*engine);
    renderer.SetShaderDirectory((options.AssetsPath() / "shaders").string());
    // The showcases replace the game: scene 0 is not loaded and --level is not looked at. If both
    // are asked for, --showcase wins.
    if (options.showcase)
        BuildShowcase(engine->world());
    else if (options.showcaseUi)
        BuildUiShowcase(engine->world());
    else {
        if (!options.levelKey.empty()) {
            // The key is checked before OneLevel is added, so a mistyped one ends the run with
            // code 1 before any scene loads.
            auto* assets = engine->GetModule<eng::Assets>();
            if (!assets || !assets->Has(options.levelKey)) {
                eng::log::Error("--level {}: no such level in the assets", options.levelKey);
                return 1;
            }
            engine->AddModule<OneLevel>(*engine, options.levelKey);
        }
        engine->scenes().LoadScene(0);
    }

    if (options.headless) {
        int code = RunHeadlessGame(*engine, options, width, height, shots);
        // Finished only after the run has gone through its quit path. A failed write turns 0 or 1
        // into 2 but leaves a 3 from a missed level limit.
        if (recorder && !recorder->Finish()) {
            eng::log::Error("--record-audio {}: the recording could not be written", options.recordAudioPath);
            code = std::max(code, 2);
        }
        return code;
    }
    WindowedRunOptions w;
    w.window.width = width;
    w.window.height = height;
    w.window.fullscreen = options.fullscreen;
    // The option is a negative, so it is turned round here: without --no-vsync the window waits
    // for the display.
    w.window.vsync = !options.noVsync;
    w.flushEveryDrawCalls = options.flushEvery;
    w.devOverlay = options.devOverlay;
    return RunWindowedGame(*engine, options, w);
}

}  // namespace app
