/*
 * Turns WAVE bytes into float clips and float samples back into 16-bit files. Reading loads the
 * file whole, then steps from chunk to chunk: the format chunk fills in the layout, and the first
 * data chunk after it is converted and ends the walk. Writing streams through one WavWriter: Open
 * lays down a 44-byte header with provisional sizes, each Append adds samples and counts frames,
 * and Close uses that count to patch the sizes. WriteWav runs that sequence once for a finished
 * clip.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/assets/DataFile.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// Assembles the value low byte first, so the result doesn't depend on the host's byte order: 44 AC
// 00 00 (hex) gives 44100. The cast comes before the shift because p[3] << 24 on a plain int could
// reach the sign bit.
uint32_t U32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Emits the low byte first, the mirror of U32: 36 becomes 24 00 00 00 in hex.
void Put32(std::ofstream& f, uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    f.write(b, 4);
}
void Put16(std::ofstream& f, uint16_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    f.write(b, 2);
}

}  // namespace

AudioClipPtr ReadWav(const std::filesystem::path& path) {
    std::vector<unsigned char> d;
    std::string why;
    if (!ReadDataFile(path, d, why)) {
        log::Warning("ReadWav: '{}': {}; no clip", path.string(), why);
        return nullptr;
    }
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
        log::Warning("ReadWav: '{}' is not a RIFF WAVE file; no clip", path.string());
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    size_t pos = 12;
    // Requiring a full 8-byte chunk header keeps body at or below d.size(), so the subtraction for
    // avail cannot wrap below zero.
    while (pos + 8 <= d.size()) {
        const uint32_t size = U32(&d[pos + 4]);
        const size_t body = pos + 8;
        // The wave writer leaves the data size at its maximum until the device closes: clamp to the file.
        const size_t avail = std::min<size_t>(size, d.size() - body);
        if (std::memcmp(&d[pos], "fmt ", 4) == 0 && avail >= 16) {
            format = U16(&d[body]);
            channels = U16(&d[body + 2]);
            rate = static_cast<int>(U32(&d[body + 4]));
            bits = U16(&d[body + 14]);
            // The extensible format keeps the real format code in the first two bytes of its
            // sub-format field, at offset 24, hence the need for 26 bytes.
            if (format == 0xFFFE && avail >= 26) format = U16(&d[body + 24]);  // WAVE_FORMAT_EXTENSIBLE
        } else if (std::memcmp(&d[pos], "data", 4) == 0) {
            // Channels are still 0 when the data comes before a usable format chunk; the samples
            // can't be interpreted then, so this ends in the warning below.
            if (channels <= 0) break;
            std::vector<float> s;
            if (format == 1 && bits == 16) {
                // Integer division drops a trailing partial sample: 7 available bytes give 3
                // samples.
                s.resize(avail / 2);
                for (size_t i = 0; i < s.size(); ++i)
                    s[i] = static_cast<float>(static_cast<int16_t>(U16(&d[body + 2 * i]))) / 32768.0f;
            } else if (format == 3 && bits == 32) {
                s.resize(avail / 4);
                for (size_t i = 0; i < s.size(); ++i) {
                    // The bits are put together in file order and then copied, since a cast would
                    // convert the integer's value instead of reinterpreting it as a float.
                    const uint32_t u = U32(&d[body + 4 * i]);
                    std::memcpy(&s[i], &u, 4);
                }
            } else {
                log::Warning("ReadWav: '{}' has format {} with {} bits, not 16-bit PCM or float; no clip",
                             path.string(), format, bits);
                return nullptr;
            }
            return AudioClip::FromFloat(path.filename().string(), channels, rate, std::move(s));
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: a body at 20
        // with size 5 puts the next chunk at 26.
        pos = body + size + (size & 1u);
    }
    log::Warning("ReadWav: '{}' has no format or data chunk; no clip", path.string());
    return nullptr;
}

// Append returns nothing, so a failed write shows up in the result of Close.
bool WriteWav(const std::filesystem::path& path, const AudioClip& clip) {
    WavWriter w;
    if (!w.Open(path, clip.channels(), clip.sampleRate())) return false;
    w.Append(clip.samples().data(), clip.frames());
    return w.Close();
}

WavWriter::~WavWriter() {
    Close();
}

// Reopening first finishes the file in progress, so its sizes are patched before the path and
// counters are replaced. At least one channel is kept because Append divides by the channel count.
bool WavWriter::Open(const std::filesystem::path& path, int channels, int sampleRate) {
    Close();
    path_ = path;
    channels_ = std::max(1, channels);
    frames_ = 0;
    failed_ = false;
    file_ = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!*file_) {
        log::Warning("WriteWav: cannot write '{}'; nothing written", path.string());
        file_.reset();
        return false;
    }
    std::ofstream& f = *file_;
    const auto ch = static_cast<uint16_t>(channels_);
    const auto rate = static_cast<uint32_t>(sampleRate);
    f.write("RIFF", 4);
    // 36 is what follows this field in a file without samples: 4 bytes for "WAVE", 24 for the
    // format chunk and 8 for the data chunk's header.
    Put32(f, 36);  // both sizes are written again by Close()
    f.write("WAVEfmt ", 8);
    Put32(f, 16);
    Put16(f, 1);
    Put16(f, ch);
    Put32(f, rate);
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
    Put32(f, rate * ch * 2);
    Put16(f, static_cast<uint16_t>(ch * 2));
    Put16(f, 16);
    f.write("data", 4);
    Put32(f, 0);
    return true;
}

void WavWriter::Append(const float* interleaved, size_t frames) {
    if (!file_ || frames == 0) return;
    // A RIFF file counts its bytes in 32 bits: past 4 GiB the rest is dropped (about 6 hours of stereo).
    constexpr size_t kMaxDataBytes = 0xFFFFFFF0u;
    // Room is counted in whole frames, so the cap can't split one. Because frames_ grows only by
    // the limited amount, the subtraction stays non-negative.
    const size_t room = (kMaxDataBytes - frames_ * channels_ * 2) / (channels_ * 2);
    frames = std::min(frames, room);
    std::vector<char> bytes(frames * channels_ * 2);
    for (size_t i = 0; i < frames * channels_; ++i) {
        const float v = std::clamp(interleaved[i], -1.0f, 1.0f);
        // Full scale is lopsided: -1 maps to -32768, but +1 rounds to 32768 and is cut to 32767.
        // The unsigned cast keeps the bit pattern for splitting into bytes.
        const auto pcm = static_cast<uint16_t>(
            static_cast<int16_t>(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L)));
        bytes[2 * i] = static_cast<char>(pcm);
        bytes[2 * i + 1] = static_cast<char>(pcm >> 8);
    }
    file_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    frames_ += frames;
}

// Patches the RIFF size at offset 4 and the data size at offset 40; both offsets depend on the
// exact header layout written by Open.
bool WavWriter::Close() {
    if (!file_) return !failed_;
    std::ofstream& f = *file_;
    const auto dataBytes = static_cast<uint32_t>(frames_ * channels_ * 2);
    f.seekp(4);
    Put32(f, 36 + dataBytes);
    f.seekp(40);
    Put32(f, dataBytes);
    f.close();
    // Stream errors stick, so this catches a failed Append as well. It must be read after close(),
    // which flushes the last buffered bytes and can itself fail.
    failed_ = !f;
    file_.reset();
    if (failed_) log::Warning("WriteWav: writing '{}' failed; the file is incomplete", path_.string());
    return !failed_;
}

}  // namespace eng
