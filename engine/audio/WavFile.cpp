#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/assets/DataFile.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

uint32_t U32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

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
            if (format == 0xFFFE && avail >= 26) format = U16(&d[body + 24]);  // WAVE_FORMAT_EXTENSIBLE
        } else if (std::memcmp(&d[pos], "data", 4) == 0) {
            if (channels <= 0) break;
            std::vector<float> s;
            if (format == 1 && bits == 16) {
                s.resize(avail / 2);
                for (size_t i = 0; i < s.size(); ++i)
                    s[i] = static_cast<float>(static_cast<int16_t>(U16(&d[body + 2 * i]))) / 32768.0f;
            } else if (format == 3 && bits == 32) {
                s.resize(avail / 4);
                for (size_t i = 0; i < s.size(); ++i) {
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
        pos = body + size + (size & 1u);
    }
    log::Warning("ReadWav: '{}' has no format or data chunk; no clip", path.string());
    return nullptr;
}

bool WriteWav(const std::filesystem::path& path, const AudioClip& clip) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        log::Warning("WriteWav: cannot write '{}'; nothing written", path.string());
        return false;
    }
    const std::vector<int16_t> pcm = clip.ToPcm16();
    const auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    const auto ch = static_cast<uint16_t>(clip.channels());
    const auto rate = static_cast<uint32_t>(clip.sampleRate());
    f.write("RIFF", 4);
    Put32(f, 36 + dataBytes);
    f.write("WAVEfmt ", 8);
    Put32(f, 16);
    Put16(f, 1);
    Put16(f, ch);
    Put32(f, rate);
    Put32(f, rate * ch * 2);
    Put16(f, static_cast<uint16_t>(ch * 2));
    Put16(f, 16);
    f.write("data", 4);
    Put32(f, dataBytes);
    for (int16_t v : pcm) Put16(f, static_cast<uint16_t>(v));
    return static_cast<bool>(f);
}

}  // namespace eng
