// The game is heard on a real output: the shipped game's first level, played by the bot, through OpenAL
// Soft's wave-file writer, as a windowed game plays through the sound card. The written audio must be loud
// while the level plays, and silent when the player has switched sounds and music off. (The recording at
// the game's clock, tests/app/RecordedAudioTest.cpp, checks what is heard when, to the sample.)
//
// OpenAL Soft chooses its backend once, when the library starts, from ALSOFT_CONF / ALSOFT_DRIVERS, and the
// wave writer renders in real time. So each run is a fresh copy of this test binary (spawned with its own
// environment and a filter naming one WaveGameChild test) whose game loop keeps pace with the real clock, as
// a windowed game keeps pace with the display: the one kind of test that waits on the wall clock, because
// its output device does. Only what holds however late a loaded machine runs the writer or the game is
// checked here. The parent measures what the child left behind. A plain run of the binary skips the
// children (they do nothing without SLOWSHOT_WAVE_GAME_DIR).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AudioLevel.h"
#include "app/AutoplayBot.h"
#include "app/GameProcess.h"
#include "app/HeadlessSession.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/store/Store.h"
#include "support/EngineTest.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// --- The child: one level of the shipped game, heard through the default (wave) device --------------------

TEST(WaveGameChild, PlayTheFirstLevel) {
    const char* dirEnv = std::getenv("SLOWSHOT_WAVE_GAME_DIR");
    if (!dirEnv) GTEST_SKIP() << "runs inside WaveGameOutput tests";
    const std::filesystem::path dir = dirEnv;
    if (std::getenv("SLOWSHOT_WAVE_GAME_SWITCHES_OFF")) {
        eng::Store store(dir / "store.db");
        store.SetInt("music", 0);
        store.SetInt("sounds", 0);
        ASSERT_TRUE(store.Commit());
    }
    eng::log::Capture quiet;
    auto engine = app_tests::CreateHeadlessGame(dir / "store.db");
    std::string why;
    auto device = eng::OpenAlAudioDevice::Open(32, &why);
    ASSERT_NE(device, nullptr) << why;
    const Clock::time_point opened = Clock::now();
    ASSERT_TRUE(engine->GetModule<eng::AudioSystem>()->ReplaceDevice(std::move(device)));

    std::ofstream events(dir / "events.jsonl");
    auto& session = engine->AddModule<app::HeadlessSession>(*engine, &events, 1);
    engine->AddModule<app::AutoplayBot>(*engine, *engine->GetModule<eng::Input>(),
                                        app::AutoplayBot::Aim::Win);
    engine->scenes().LoadScene(0);
    auto wall = [&] { return std::chrono::duration<double>(Clock::now() - opened).count(); };
    double levelStart = -1.0, levelEnd = -1.0;
    const double simulatedStart = engine->time().realtimeSinceStartup();
    for (int frame = 0; frame < 60 * 180 && !engine->quitRequested(); ++frame) {
        engine->Tick();
        const app::SessionSummary s = session.Summary();
        if (levelStart < 0.0 && s.levelsPlayed > 0) levelStart = wall();
        if (levelEnd < 0.0 && s.won + s.failed > 0) levelEnd = wall();
        std::this_thread::sleep_until(
            opened + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                         engine->time().realtimeSinceStartup() - simulatedStart)));
    }
    ASSERT_TRUE(engine->quitRequested()) << "the level did not end";
    const int won = session.Summary().won;
    engine.reset();  // closing the device finalises the file
    app_tests::ForgetGame();
    std::ofstream(dir / "window.json")
        << nlohmann::json{{"levelStart", levelStart}, {"levelEnd", levelEnd}, {"won", won}}.dump();
}

// --- The parent
// ---------------------------------------------------------------------------------------------

pid_t SpawnChild(const std::filesystem::path& dir, bool switchesOff) {
    {
        std::ofstream conf(dir / "alsoft.conf");
        conf << "[general]\ndrivers = wave\n\n[wave]\nfile = " << (dir / "out.wav").string() << "\n";
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        if (kv.rfind("ALSOFT_", 0) == 0 || kv.rfind("GTEST_", 0) == 0 || kv.rfind("SLOWSHOT_WAVE_", 0) == 0)
            continue;  // the child's own choices
        env.push_back(kv);
    }
    env.push_back("SLOWSHOT_WAVE_GAME_DIR=" + dir.string());
    env.push_back("ALSOFT_CONF=" + (dir / "alsoft.conf").string());
    env.emplace_back("ALSOFT_DRIVERS=wave");
    env.emplace_back("ALSOFT_LOGLEVEL=0");
    if (switchesOff) env.emplace_back("SLOWSHOT_WAVE_GAME_SWITCHES_OFF=1");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=WaveGameChild.PlayTheFirstLevel";
    std::string quiet = "--gtest_brief=1";
    char* argv[] = {exe.data(), filter.data(), quiet.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using app_tests::Measure;

TEST(WaveGameOutput, APlayedLevelIsHeardAndWithTheSwitchesOffNothingIs) {
    if (std::getenv("SLOWSHOT_WAVE_GAME_DIR")) GTEST_SKIP();
    testing_support::TempDir heard, silent;
    // Both runs at once: each paces itself on the real clock, so together they take as long as one.
    const pid_t a = SpawnChild(heard.path(), false);
    const pid_t b = SpawnChild(silent.path(), true);
    ASSERT_EQ(Wait(a), 0) << "the run with sound";
    ASSERT_EQ(Wait(b), 0) << "the run with the switches off";

    for (const auto* dir : {&heard, &silent}) {
        std::ifstream in(*dir / "window.json");
        const nlohmann::json window = nlohmann::json::parse(in);
        EXPECT_EQ(window.at("won").get<int>(), 1) << "the bot wins the first level";
    }
    std::ifstream in(heard / "window.json");
    const nlohmann::json window = nlohmann::json::parse(in);
    const double start = window.at("levelStart").get<double>(), end = window.at("levelEnd").get<double>();
    ASSERT_GT(end, start);

    const eng::AudioClipPtr out = eng::ReadWav(heard / "out.wav");
    ASSERT_NE(out, nullptr);
    // The writer mixes in periods of a few hundredths of a second and drops the unfinished one when the
    // device closes, so the file may end that much before the moment the level ended.
    constexpr double kWriterPeriod = 0.1;
    ASSERT_GE(out->length(), end - kWriterPeriod) << "the writer ran for the whole level";
    const app_tests::AudioLevel level = Measure(*out, start, end);
    std::cout << "[ wave     ] level " << (end - start) << " s: RMS " << level.rms << ", peak " << level.peak
              << "; whole file " << out->length() << " s\n";
    EXPECT_GT(level.peak, 0.2f) << "shots and hits are heard";
    EXPECT_GT(level.rms, 0.02f) << "the level's music is heard";
    EXPECT_LE(level.peak, 1.0f);

    const eng::AudioClipPtr quiet = eng::ReadWav(silent / "out.wav");
    ASSERT_NE(quiet, nullptr);
    EXPECT_GE(quiet->length(), end - start - kWriterPeriod) << "the silent run was written as long";
    EXPECT_LT(quiet->Peak(), 1e-4f) << "switched off, nothing is heard";

    if (const char* keep = std::getenv("SLOWSHOT_KEEP_WAVE")) {
        std::filesystem::copy_file(heard / "out.wav", keep,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(heard / "events.jsonl", std::string(keep) + ".events.jsonl",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(std::string(keep) + ".window.json") << window.dump();
    }
}

}  // namespace
