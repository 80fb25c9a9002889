/*
 * Turns JSON values into engine values and collects problems as lines on a ParseContext. A reader
 * checks the shape of its value, mostly through Expect, and hands the parts down to simpler
 * readers: curves, gradients, colours and quaternions end in ReadVector or ReadFloat. Composite
 * values are built in locals and assigned to `out` last, so a false return leaves the caller's
 * default untouched. Unknown object members are reported but skipped, so true does not mean that
 * no error was added.
 */
#include "engine/assets/ValueReaders.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/assets/DataFile.h"
#include "engine/core/Log.h"

namespace eng {

// An empty path is the document's root and is shown as "/". The line is kept in errors_ in any
// case; log_ only decides whether it is also logged.
void ParseContext::Error(const std::string& path, const std::string& message) {
    std::string line = file_ + ": " + (path.empty() ? std::string("/") : path) + ": " + message;
    if (log_) log::Error("{}", line);
    errors_.push_back(std::move(line));
}

// The slot is owned by refs_ and the caller together, so what one later writes into it the other
// sees. Nothing is looked up here.
std::shared_ptr<RefSlot> ParseContext::AddRef(std::string path, std::string component,
                                              const std::string& jsonPath) {
    auto slot = std::make_shared<RefSlot>();
    slot->path = std::move(path);
    slot->component = std::move(component);
    slot->jsonPath = jsonPath;
    slot->where = file_ + ": " + jsonPath;
    refs_.push_back(slot);
    return slot;
}

}  // namespace eng

namespace eng::assets_detail {

namespace {
// Passes `ok` through so that check, error and early return fit in one condition. The message
// promises that the default is kept, so a caller that gets false must not write its output.
bool Expect(bool ok, const Json& j, const char* what, ParseContext& ctx, const std::string& path) {
    if (!ok)
        ctx.Error(path, std::string("expected ") + what + ", got " + Describe(j) + "; the default is kept");
    return ok;
}

// Goes through a double so that a number beyond the range of float is reported instead of
// converted.
bool ReadFloat(const Json& j, float& out, ParseContext& ctx, const std::string& path) {
    double d = 0;
    if (!ReadNumber(j, d, ctx, path)) return false;
    // The negated <= also rejects NaN, for which the comparison is false. 1e39 fails here, since
    // the largest float is about 3.4e38.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        ctx.Error(path, "the number " + Describe(j) + " is too large for this field; the default is kept");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadWrap(const Json& j, WrapMode& out, ParseContext& ctx, const std::string& path) {
    static const std::pair<const char*, WrapMode> kModes[] = {
        {"Clamp", WrapMode::Clamp}, {"Loop", WrapMode::Loop}, {"PingPong", WrapMode::PingPong}};
    if (j.is_string())
        for (auto& [n, m] : kModes)
            if (j.get<std::string>() == n) {
                out = m;
                return true;
            }
    return Expect(false, j, "\"Clamp\", \"Loop\" or \"PingPong\"", ctx, path);
}
}  // namespace

namespace {
// Writes the start of `j` as JSON, stopping soon after `budget` characters: a huge or deeply nested value
// is never written (nor walked) whole.
void WriteBrief(const Json& j, std::string& out, size_t budget) {
    // This bounds the depth too: nested arrays add one '[' per level, so with a budget of 40 the
    // 42nd nested call finds 41 characters and returns.
    if (out.size() > budget) return;
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        out += Json(text.size() > budget ? text.substr(0, budget) : text).dump();
    } else if (j.is_array() || j.is_object()) {
        out += j.is_array() ? '[' : '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (out.size() > budget) return;
            if (!first) out += ',';
            first = false;
            if (j.is_object())
                out += Json(it.key().size() > budget ? it.key().substr(0, budget) : it.key()).dump() + ':';
            WriteBrief(it.value(), out, budget);
        }
        out += j.is_array() ? ']' : '}';
    } else {
        out += j.dump();
    }
}
}  // namespace

// WriteBrief leaves something out only when the text has passed kShown, so a shortened value
// always ends in dots: 37 characters and "..." make 40.
std::string Describe(const Json& j) {
    constexpr size_t kShown = 40;
    std::string s;
    WriteBrief(j, s, kShown);
    if (s.size() > kShown) s = s.substr(0, kShown - 3) + "...";
    return s;
}

// One pass is enough, and the "~" brought in for a "/" is not escaped again: "a/b~c" becomes
// "a~1b~0c".
std::string PathKey(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

bool ReadJsonFile(const std::string& path, Json& out, const std::string& what,
                  const std::string& consequence) {
    std::string why;
    if (eng::ReadJsonFile(std::filesystem::path(path), out, why)) return true;
    log::Warning("{}: {}: {}; {}", what, path, why, consequence);
    return false;
}

bool ReadBool(const Json& j, bool& out, ParseContext& ctx, const std::string& path) {
    if (!Expect(j.is_boolean(), j, "true or false", ctx, path)) return false;
    out = j.get<bool>();
    return true;
}

// Works on a sign and a magnitude, because neither int64_t nor uint64_t alone spans both limits.
// On success both outputs are set; outUnsigned is 0 for a negative number, and a number above the
// int64_t maximum must be taken from outUnsigned.
bool ReadInteger(const Json& j, int64_t lo, uint64_t hi, int64_t& outSigned, uint64_t& outUnsigned,
                 ParseContext& ctx, const std::string& path) {
    if (!Expect(j.is_number(), j, "a whole number", ctx, path)) return false;
    bool negative = false;
    uint64_t magnitude = 0;
    // Tested first because is_number_integer() is also true for unsigned values, and reading a
    // very large one as signed would change it.
    if (j.is_number_unsigned()) {
        magnitude = j.get<uint64_t>();
    } else if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        negative = v < 0;
        // Adding 1 before negating keeps the lowest int64_t, which has no positive counterpart,
        // from overflowing: -5 gives -(-4) + 1 = 5.
        magnitude = negative ? static_cast<uint64_t>(-(v + 1)) + 1u : static_cast<uint64_t>(v);
    } else {
        const double d = j.get<double>();
        // 3.0 and 1e3 are accepted, 2.5 is not. The limit lies below 2^53, up to which a double
        // holds each whole number exactly, so the cast below loses nothing.
        if (!Expect(std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15, j, "a whole number", ctx,
                    path))
            return false;
        negative = d < 0;
        magnitude = static_cast<uint64_t>(std::fabs(d));
    }
    const uint64_t loMagnitude = lo < 0 ? static_cast<uint64_t>(-(lo + 1)) + 1u : 0u;
    const bool inRange = negative ? magnitude <= loMagnitude : magnitude <= hi;
    if (!inRange) {
        ctx.Error(path, "the number " + Describe(j) + " is out of range (" + std::to_string(lo) + " to " +
                            std::to_string(hi) + "); the default is kept");
        return false;
    }
    outUnsigned = negative ? 0u : magnitude;
    // The way back avoids the same overflow: magnitude 5 gives -4 - 1 = -5. A negative number has
    // a magnitude of at least 1, so the subtraction cannot wrap.
    outSigned = negative ? -static_cast<int64_t>(magnitude - 1u) - 1 : static_cast<int64_t>(magnitude);
    return true;
}

bool ReadNumber(const Json& j, double& out, ParseContext& ctx, const std::string& path) {
    if (!Expect(j.is_number(), j, "a number", ctx, path)) return false;
    out = j.get<double>();
    return true;
}

bool ReadString(const Json& j, std::string& out, ParseContext& ctx, const std::string& path) {
    if (!Expect(j.is_string(), j, "a string", ctx, path)) return false;
    out = j.get<std::string>();
    return true;
}

// `n` must be at most 4, the size of `v` and kNames. Values reach `out` only after the last one
// was read, and members missing from an object stay 0.
bool ReadVector(const Json& j, int n, float* out, ParseContext& ctx, const std::string& path) {
    static const char* kNames[] = {"x", "y", "z", "w"};
    float v[4] = {0, 0, 0, 0};
    const std::string what = "an array of " + std::to_string(n) + " numbers or an object with x, y" +
                             (n > 2 ? ", z" : "") + (n > 3 ? ", w" : "");
    if (j.is_array()) {
        if (!Expect(static_cast<int>(j.size()) == n, j, what.c_str(), ctx, path)) return false;
        // All types are checked before any element is read, so a wrong type is reported for the
        // whole array, while ReadFloat reports a number that is too large at its own index.
        for (int i = 0; i < n; ++i)
            if (!Expect(j[static_cast<size_t>(i)].is_number(), j, what.c_str(), ctx, path)) return false;
        for (int i = 0; i < n; ++i)
            if (!ReadFloat(j[static_cast<size_t>(i)], v[i], ctx, path + "/" + std::to_string(i)))
                return false;
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            int index = -1;
            for (int i = 0; i < n; ++i)
                if (it.key() == kNames[i]) index = i;
            if (index < 0) {
                ctx.Error(path + "/" + PathKey(it.key()), "unknown vector member; it is ignored");
                continue;
            }
            if (!ReadFloat(it.value(), v[index], ctx, path + "/" + it.key())) return false;
        }
    } else {
        return Expect(false, j, what.c_str(), ctx, path);
    }
    for (int i = 0; i < n; ++i) out[i] = v[i];
    return true;
}

// An array of three is Euler angles, but an object is always a quaternion: {"x":0,"y":90,"z":0} is
// not 90 degrees, it has w = 0 and is normalised to y = 1.
bool ReadQuat(const Json& j, Quat& out, ParseContext& ctx, const std::string& path) {
    if (j.is_array() && j.size() == 3) {
        float e[3];
        if (!ReadVector(j, 3, e, ctx, path)) return false;
        out = Euler(Vec3{e[0], e[1], e[2]});
        return true;
    }
    if ((j.is_array() && j.size() == 4) || j.is_object()) {
        float q[4];
        if (!ReadVector(j, 4, q, ctx, path)) return false;
        // The constructor takes w first, while the data has it last.
        Quat r(q[3], q[0], q[1], q[2]);
        const float len = glm::length(r);
        // Guards the division below. An empty object ends here, as its four components are all 0;
        // [0, 0, 0, 2] has length 2 and becomes [0, 0, 0, 1].
        if (len < 1e-6f) {
            ctx.Error(path, "a zero quaternion is not a rotation; the default is kept");
            return false;
        }
        out = r / len;
        return true;
    }
    return Expect(false, j, "Euler degrees [x, y, z] or a quaternion {\"x\",\"y\",\"z\",\"w\"}", ctx, path);
}

// Alpha is 1 in each form that leaves it out. Numbers in arrays and objects are not clamped, so
// values above 1 pass.
bool ReadColor(const Json& j, Color& out, ParseContext& ctx, const std::string& path) {
    static const char* kWhat = "a colour [r, g, b(, a)] or \"#RRGGBB(AA)\"";
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (!Expect(s.size() == 7 || s.size() == 9, j, kWhat, ctx, path) ||
            !Expect(s[0] == '#', j, kWhat, ctx, path))
            return false;
        float c[4] = {0, 0, 0, 1};
        // `i` steps over the digit pairs after '#', `k` over the channels: "#FF8000" gives 255/255
        // = 1, 128/255 = about 0.5 and 0, and alpha keeps its 1.
        for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
            const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (!Expect(hi >= 0 && lo >= 0, j, kWhat, ctx, path)) return false;
            c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    if (j.is_array()) {
        if (!Expect(j.size() == 3 || j.size() == 4, j, kWhat, ctx, path)) return false;
        float c[4] = {0, 0, 0, 1};
        if (!ReadVector(j, static_cast<int>(j.size()), c, ctx, path)) return false;
        out = Color(c[0], c[1], c[2], j.size() == 4 ? c[3] : 1.0f);
        return true;
    }
    if (j.is_object()) {
        Color c(0, 0, 0, 1);
        for (auto it = j.begin(); it != j.end(); ++it) {
            float* dst = it.key() == "r"   ? &c.r
                         : it.key() == "g" ? &c.g
                         : it.key() == "b" ? &c.b
                         : it.key() == "a" ? &c.a
                                           : nullptr;
            const std::string sub = path + "/" + PathKey(it.key());
            if (!dst) {
                ctx.Error(sub, "unknown colour member; it is ignored");
                continue;
            }
            if (!ReadFloat(it.value(), *dst, ctx, sub)) return false;
        }
        out = c;
        return true;
    }
    return Expect(false, j, kWhat, ctx, path);
}

// `keys` and `keysPath` lead to the list of keys whether it stands alone or inside an object. Keys
// are passed on in file order, unsorted and without a check for equal times; an empty list is
// accepted.
bool ReadCurve(const Json& j, AnimationCurve& out, ParseContext& ctx, const std::string& path) {
    const Json* keys = &j;
    std::string keysPath = path;
    AnimationCurve curve;
    if (j.is_object()) {
        auto k = j.find("keys");
        if (k == j.end())
            return Expect(false, j, "a curve {\"keys\": [[time, value, in, out], ...]}", ctx, path);
        keys = &*k;
        keysPath = path + "/keys";
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "keys") continue;
            const std::string sub = path + "/" + PathKey(it.key());
            if (it.key() == "pre") {
                if (!ReadWrap(it.value(), curve.preWrapMode, ctx, sub)) return false;
            } else if (it.key() == "post") {
                if (!ReadWrap(it.value(), curve.postWrapMode, ctx, sub)) return false;
            } else {
                ctx.Error(sub, "unknown curve member; it is ignored");
            }
        }
    }
    if (!Expect(keys->is_array(), *keys, "a list of curve keys", ctx, keysPath)) return false;
    std::vector<Keyframe> frames;
    for (size_t i = 0; i < keys->size(); ++i) {
        const Json& k = (*keys)[i];
        const std::string sub = keysPath + "/" + std::to_string(i);
        Keyframe f;
        if (k.is_array()) {
            // The two-number form leaves the tangents 0: [1, 5] is time 1, value 5 and two flat
            // tangents.
            float v[4] = {0, 0, 0, 0};
            if (!Expect(k.size() == 2 || k.size() == 4, k, "a key [time, value(, inTangent, outTangent)]",
                        ctx, sub) ||
                !ReadVector(k, static_cast<int>(k.size()), v, ctx, sub))
                return false;
            f = {v[0], v[1], v[2], v[3]};
        } else if (k.is_object()) {
            for (auto it = k.begin(); it != k.end(); ++it) {
                float* dst = it.key() == "time"         ? &f.time
                             : it.key() == "value"      ? &f.value
                             : it.key() == "inTangent"  ? &f.inTangent
                             : it.key() == "outTangent" ? &f.outTangent
                                                        : nullptr;
                if (!dst) {
                    ctx.Error(sub + "/" + PathKey(it.key()), "unknown key member; it is ignored");
                    continue;
                }
                if (!ReadFloat(it.value(), *dst, ctx, sub + "/" + it.key())) return false;
            }
        } else {
            return Expect(false, k, "a key [time, value(, inTangent, outTangent)]", ctx, sub);
        }
        frames.push_back(f);
    }
    // Assigning the new curve replaces the whole of `out`, wrap modes included, so they are set
    // after it.
    const WrapMode pre = curve.preWrapMode, post = curve.postWrapMode;
    out = AnimationCurve(std::move(frames));
    out.preWrapMode = pre;
    out.postWrapMode = post;
    return true;
}

// Either list may be missing or empty and then reaches Gradient as an empty vector. One bad key
// fails the whole gradient.
bool ReadGradient(const Json& j, Gradient& out, ParseContext& ctx, const std::string& path) {
    if (!Expect(j.is_object(), j,
                "a gradient {\"colors\": [[time, colour]...], \"alphas\": [[time, alpha]...]}", ctx, path))
        return false;
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string sub = path + "/" + PathKey(it.key());
        const bool isColors = it.key() == "colors";
        if (!isColors && it.key() != "alphas") {
            ctx.Error(sub, "unknown gradient member; it is ignored");
            continue;
        }
        if (!Expect(it.value().is_array(), it.value(), "a list of [time, value] keys", ctx, sub))
            return false;
        for (size_t i = 0; i < it.value().size(); ++i) {
            const Json& k = it.value()[i];
            const std::string ks = sub + "/" + std::to_string(i);
            if (!Expect(k.is_array() && k.size() == 2, k, "a key [time, value]", ctx, ks)) return false;
            float t = 0;
            if (!ReadFloat(k[0], t, ctx, ks + "/0")) return false;
            if (isColors) {
                GradientColorKey key;
                key.time = t;
                if (!ReadColor(k[1], key.color, ctx, ks + "/1")) return false;
                colors.push_back(key);
            } else {
                GradientAlphaKey key;
                key.time = t;
                if (!ReadFloat(k[1], key.alpha, ctx, ks + "/1")) return false;
                alphas.push_back(key);
            }
        }
    }
    out = Gradient(std::move(colors), std::move(alphas));
    return true;
}

// A string is looked up as a name, an integer is the layer index itself. 3.0 is refused, because
// JSON stores it as a floating-point number.
bool ReadLayer(const Json& j, int& out, ParseContext& ctx, const std::string& path) {
    if (j.is_string()) {
        const int layer = Layers::NameToLayer(j.get<std::string>());
        if (layer < 0) {
            ctx.Error(path, "no layer is named " + Describe(j) + "; the default is kept");
            return false;
        }
        out = layer;
        return true;
    }
    if (j.is_number_integer() && j.get<int64_t>() >= 0 && j.get<int64_t>() < Layers::kCount) {
        out = static_cast<int>(j.get<int64_t>());
        return true;
    }
    return Expect(false, j, "a layer name or a number 0 to 31", ctx, path);
}

// A number is the mask itself here, not a layer index as in ReadLayer. A lone unknown name fails
// the read, but a list succeeds even if all its names are unknown and then gives a default
// LayerMask.
bool ReadLayerMask(const Json& j, LayerMask& out, ParseContext& ctx, const std::string& path) {
    if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        // -1 is the usual way of writing "everything".
        if (!Expect(v >= -1 && v <= 0xFFFFFFFFll, j, "a 32-bit layer mask", ctx, path)) return false;
        out = LayerMask(static_cast<uint32_t>(v));
        return true;
    }
    if (j.is_string()) {
        int layer = 0;
        if (!ReadLayer(j, layer, ctx, path)) return false;
        out = LayerMask::Layer(layer);
        return true;
    }
    if (!Expect(j.is_array(), j, "a list of layer names or a mask number", ctx, path)) return false;
    LayerMask m;
    for (size_t i = 0; i < j.size(); ++i) {
        // An unknown name drops only that layer: the rest of the mask is still what the designer meant.
        const int layer = j[i].is_string() ? Layers::NameToLayer(j[i].get<std::string>()) : -1;
        if (layer < 0)
            ctx.Error(path + "/" + std::to_string(i), "expected a layer name, got " + Describe(j[i]) +
                                                          "; that layer is left out of the mask");
        else
            m = m | LayerMask::Layer(layer);
    }
    out = m;
    return true;
}

}  // namespace eng::assets_detail
