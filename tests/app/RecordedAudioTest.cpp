// What a player hears, recorded: `slowshot --headless --record-audio FILE` mixes the run's sounds through
// OpenAL Soft's loopback device at the game's clock, so the file lines up with the event log to the sample
// and is the same on any machine under any load. The first level, played by the bot, must be heard from
// the start screen's music to the last kill, each sound where the log says it was played; with the
// player's sound and music switches off, the same run is silent.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AudioLevel.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "support/EngineTest.h"

namespace {

using Json = nlohmann::json;

int Slowshot(const std::string& args) {
    const char* bin = std::getenv("SLOWSHOT_TEST_BINARY");
    if (!bin) return -1;
    const int status = std::system((std::string("'") + bin + "' " + args + " >/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using app_tests::Measure;

struct Played {
    eng::AudioClipPtr wav;
    std::vector<Json> events;
    // The first line of an event (and key), or null.
    const Json* First(const std::string& event, const std::string& key = "") const {
        for (const Json& e : events)
            if (e.value("event", "") == event && (key.empty() || e.value("key", "") == key)) return &e;
        return nullptr;
    }
};

class RecordedAudio : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SLOWSHOT_TEST_BINARY")) GTEST_SKIP() << "SLOWSHOT_TEST_BINARY is not set";
    }
    Played PlayFirstLevel(const std::string& name, bool switchesOff) {
        const auto store = dir / (name + ".db"), wav = dir / (name + ".wav"),
                   events = dir / (name + ".jsonl");
        if (switchesOff) {
            eng::log::Capture quiet;
            eng::Store s(store);
            s.SetInt("music", 0);
            s.SetInt("sounds", 0);
            EXPECT_TRUE(s.Commit());
        }
        EXPECT_EQ(Slowshot("--log-level error --headless --autoplay --levels 1 --store '" + store.string() +
                           "' --events '" + events.string() + "' --record-audio '" + wav.string() + "'"),
                  0);
        Played r;
        r.wav = eng::ReadWav(wav);
        std::ifstream in(events);
        for (std::string l; std::getline(in, l);)
            if (!l.empty()) r.events.push_back(Json::parse(l));
        return r;
    }
    testing_support::TempDir dir;
};

TEST_F(RecordedAudio, TheFirstLevelIsHeardThroughoutAndEachSoundWhereTheLogPlaysIt) {
    const Played run = PlayFirstLevel("heard", false);
    ASSERT_NE(run.wav, nullptr);
    const Json* idle = run.First("sound", "idle");
    const Json* started = run.First("onGameRunned");
    const Json* won = run.First("onGameFinished");
    const Json* shot = run.First("sound", "shot");
    const Json* summary = run.First("summary");
    ASSERT_TRUE(idle && started && won && shot && summary);
    const double music = idle->at("realtime"), start = started->at("realtime"), end = won->at("realtime");
    EXPECT_NEAR(run.wav->length(), summary->at("simulatedSeconds").get<double>(), 0.02)
        << "the recording lasts as long as the run";

    EXPECT_LT(Measure(*run.wav, 0.0, music).peak, 1e-4f) << "the loading screen plays nothing";
    EXPECT_GT(Measure(*run.wav, music + 0.05, start).rms, 0.02f) << "the start screen's music";
    const app_tests::AudioLevel level = Measure(*run.wav, start, end);
    EXPECT_GT(level.peak, 0.2f) << "shots and hits are heard";
    EXPECT_LE(level.peak, 1.0f);
    EXPECT_GT(level.rms, 0.05f);
    for (double t = start; t + 0.5 <= end; t += 0.5)
        EXPECT_GT(Measure(*run.wav, t, t + 0.5).rms, 0.02f) << "silence from " << t << " s";
    // The shot stands out of the music in the moment the log gives it, not before.
    const double at = shot->at("realtime");
    EXPECT_GT(Measure(*run.wav, at, at + 0.2).peak, 1.3f * Measure(*run.wav, at - 0.4, at - 0.02).peak)
        << "the shot at " << at << " s";
}

TEST_F(RecordedAudio, WithTheSwitchesOffTheSameLevelIsSilent) {
    const Played run = PlayFirstLevel("silent", true);
    ASSERT_NE(run.wav, nullptr);
    const Json* won = run.First("onGameFinished");
    ASSERT_NE(won, nullptr) << "the bot wins the level without sound too";
    EXPECT_GE(run.wav->length(), won->at("realtime").get<double>() - 0.02);
    EXPECT_LT(run.wav->Peak(), 1e-4f);
    const Json* request = run.First("sound", "shot");
    ASSERT_NE(request, nullptr) << "the game still asks for its sounds";
    EXPECT_FALSE(request->at("on").get<bool>());
}

TEST_F(RecordedAudio, AnUnwritableRecordingStopsTheRunBeforeItStarts) {
    EXPECT_EQ(Slowshot("--log-level off --headless --frames 10 --store '" + (dir / "S").string() +
                       "' --record-audio '" + (dir / "no" / "such" / "folder.wav").string() + "'"),
              2);
}

}  // namespace
