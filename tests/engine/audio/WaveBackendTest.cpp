// Proof that sound really reaches an output: OpenAL Soft's wave writer renders a played clip to a file.
//
// OpenAL Soft picks its backend once, when the library initialises, from ALSOFT_CONF / ALSOFT_DRIVERS. So
// each scenario runs in a fresh copy of this test binary (spawned with its own environment and a gtest filter
// naming one WaveChild test); the parent then inspects what the child left behind. The child tests do
// nothing unless SLOWSHOT_WAVE_CHILD is set, so a plain run of the binary only runs the parents.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "support/EngineTest.h"

extern char** environ;

namespace {

bool IsChild() {
    return std::getenv("SLOWSHOT_WAVE_CHILD") != nullptr;
}

// Runs this binary again with one test and extra environment; returns its exit status.
int RunChild(const std::string& test, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        if (kv.rfind("ALSOFT_", 0) == 0 || kv.rfind("GTEST_", 0) == 0) continue;  // the child's own choices
        env.push_back(kv);
    }
    env.emplace_back("SLOWSHOT_WAVE_CHILD=1");
    env.emplace_back("ALSOFT_LOGLEVEL=0");
    for (const auto& e : extraEnv) env.push_back(e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=WaveChild." + test;
    std::string quiet = "--gtest_brief=1";
    char* argv[] = {exe.data(), filter.data(), quiet.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteConf(const std::filesystem::path& conf, const std::string& waveFile) {
    std::ofstream f(conf);
    f << "[general]\ndrivers = wave\n\n[wave]\nfile = " << waveFile << "\n";
}

// --- Children -------------------------------------------------------------------------------------------

// Plays a 440 Hz tone for 0.2 s, 50 ms in, through the default device, then closes it.
TEST(WaveChild, PlayTone) {
    if (!IsChild()) GTEST_SKIP() << "runs inside WaveBackend tests";
    std::string why;
    auto dev = eng::OpenAlAudioDevice::Open(8, &why);
    ASSERT_NE(dev, nullptr) << why;
    EXPECT_STREQ(dev->backendName(), "openal");
    std::vector<float> tone(44100 / 5);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(6.2831853f * 440.0f * i / 44100.0f);
    auto clip = eng::AudioClip::FromFloat("tone", 1, 44100, std::move(tone));
    // The wave writer is paced in real time: this is the one place a test waits on the wall clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const eng::VoiceId v = dev->Play(clip, {});
    ASSERT_NE(v, 0u);
    // The writer's thread may run late on a loaded machine: the tone must end, within generous bounds.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (dev->IsPlaying(v) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(dev->IsPlaying(v)) << "the 0.2 s tone has ended";
    dev.reset();  // closing the device finalises the file
}

// The OpenAL backend keeps the same books as the null one: stealing, pause and seek on real sources.
TEST(WaveChild, VoicePool) {
    if (!IsChild()) GTEST_SKIP() << "runs inside WaveBackend tests";
    std::string why;
    auto dev = eng::OpenAlAudioDevice::Open(6, &why);
    ASSERT_NE(dev, nullptr) << why;
    ASSERT_EQ(dev->voiceCount(), 6);
    auto clip = eng::AudioClip::FromFloat("long", 1, 8000, std::vector<float>(8000 * 5, 0.01f));
    std::vector<eng::VoiceId> v;
    for (int i = 0; i < 6; ++i) {
        eng::VoiceParams p;
        p.priority = i == 0 ? 10 : 128;
        v.push_back(dev->Play(clip, p));
        ASSERT_NE(v.back(), 0u);
    }
    EXPECT_EQ(dev->activeVoices(), 6);
    const eng::VoiceId extra = dev->Play(clip, {});
    ASSERT_NE(extra, 0u);
    EXPECT_EQ(dev->State(v[0]), eng::VoiceState::Stopped) << "the low-priority voice was stolen";
    EXPECT_EQ(dev->State(extra), eng::VoiceState::Playing);
    dev->Pause(v[1]);
    dev->SetOffset(v[1], 2.5f);
    EXPECT_EQ(dev->State(v[1]), eng::VoiceState::Paused);
    EXPECT_NEAR(dev->Offset(v[1]), 2.5f, 0.01f);
    dev->Resume(v[1]);
    EXPECT_EQ(dev->State(v[1]), eng::VoiceState::Playing);
    dev->Stop(v[2]);
    EXPECT_EQ(dev->activeVoices(), 5);
    dev->SetDevicePaused(true);
    EXPECT_EQ(dev->State(extra), eng::VoiceState::Playing) << "a device pause keeps voice states";
    dev->SetDevicePaused(false);
}

// The device cannot open: the audio system must fall back to the null device with one warning.
TEST(WaveChild, NoDevice) {
    if (!IsChild()) GTEST_SKIP() << "runs inside WaveBackend tests";
    eng::log::Capture capture;
    eng::EngineOptions options;
    options.simulatedClock = true;
    eng::Engine engine(options);
    auto& audio = engine.AddModule<eng::AudioSystem>();
    EXPECT_TRUE(audio.silent());
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "silent"));
    // Everything still works on the null device.
    auto clip = eng::AudioClip::FromFloat("c", 1, 1000, std::vector<float>(100, 0.1f));
    EXPECT_NE(audio.PlayOneShot2D(clip), 0u);
    engine.RunFrames(3);
}

// --- Parents --------------------------------------------------------------------------------------------

TEST(WaveBackend, PlayedClipIsRenderedToTheWaveFile) {
    if (IsChild()) GTEST_SKIP();
    testing_support::TempDir dir;
    const auto wav = dir / "out.wav";
    WriteConf(dir / "alsoft.conf", wav.string());
    ASSERT_EQ(RunChild("PlayTone", {"ALSOFT_CONF=" + (dir / "alsoft.conf").string(), "ALSOFT_DRIVERS=wave"}),
              0);

    const eng::AudioClipPtr out = eng::ReadWav(wav);
    ASSERT_NE(out, nullptr);
    ASSERT_GT(out->frames(), static_cast<size_t>(out->sampleRate() / 4)) << "about 0.35 s were written";
    // Loud in the middle of the tone, silent before it started.
    const auto& s = out->samples();
    const size_t ch = static_cast<size_t>(out->channels());
    auto windowPeak = [&](float from, float to) {
        float p = 0.0f;
        for (size_t f = static_cast<size_t>(from * out->sampleRate());
             f < std::min(out->frames(), static_cast<size_t>(to * out->sampleRate())); ++f)
            for (size_t k = 0; k < ch; ++k) p = std::max(p, std::fabs(s[f * ch + k]));
        return p;
    };
    EXPECT_LT(windowPeak(0.0f, 0.02f), 0.01f) << "silence before the tone";
    EXPECT_GT(out->Peak(), 0.1f) << "the tone is in the file";
    // The tone's pitch survived: count zero crossings over the middle 0.1 s of the audible stretch.
    size_t first = out->frames(), last = 0;
    for (size_t f = 0; f < out->frames(); ++f)
        if (std::fabs(s[f * ch]) > 0.05f) {
            first = std::min(first, f);
            last = f;
        }
    ASSERT_LT(first, last);
    const double audible = static_cast<double>(last - first) / out->sampleRate();
    EXPECT_NEAR(audible, 0.2, 0.02) << "the whole 0.2 s tone, once";
    const size_t mid = (first + last) / 2, half = static_cast<size_t>(out->sampleRate() / 20);
    int crossings = 0;
    for (size_t f = mid - half + 1; f < mid + half; ++f)
        crossings += (s[(f - 1) * ch] < 0.0f) != (s[f * ch] < 0.0f);
    EXPECT_NEAR(crossings, 88, 10) << "440 Hz is 88 zero crossings in 0.1 s";
}

TEST(WaveBackend, OpenAlVoicePoolStealsAndSeeks) {
    if (IsChild()) GTEST_SKIP();
    testing_support::TempDir dir;
    WriteConf(dir / "alsoft.conf", (dir / "pool.wav").string());
    EXPECT_EQ(RunChild("VoicePool", {"ALSOFT_CONF=" + (dir / "alsoft.conf").string(), "ALSOFT_DRIVERS=wave"}),
              0);
}

TEST(WaveBackend, UnopenableDeviceFallsBackToSilence) {
    if (IsChild()) GTEST_SKIP();
    testing_support::TempDir dir;
    WriteConf(dir / "alsoft.conf", "");  // an empty file name stops the wave writer from opening
    EXPECT_EQ(RunChild("NoDevice", {"ALSOFT_CONF=" + (dir / "alsoft.conf").string(), "ALSOFT_DRIVERS=wave"}),
              0);
}

}  // namespace
