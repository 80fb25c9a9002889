#pragma once
// Reading and writing RIFF WAVE files (PCM 16-bit, and IEEE float 32-bit on reading).
//
// Used to check what the audio device really rendered (OpenAL Soft's wave writer) and to dump the
// synthesised sound bank for listening. A file that cannot be read or is not a WAVE file gives nullptr and
// one log line naming the file and the problem. Thread-safe (no shared state).
#include <filesystem>

#include "engine/audio/AudioClip.h"

namespace eng {

AudioClipPtr ReadWav(const std::filesystem::path& path);
// Writes the clip as 16-bit PCM; false (and one log line) when the file cannot be written.
bool WriteWav(const std::filesystem::path& path, const AudioClip& clip);

}  // namespace eng
