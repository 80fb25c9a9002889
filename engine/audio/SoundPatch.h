#pragma once
// A sound described as data: a small program of synthesis steps that renders one mono clip.
//
// A patch is a JSON object:
//   "kind"       "effect" (default) or "loop"
//   "length"     seconds of silence the buffer starts with (layers grow it as they need)
//   "params"     variables set before the first step ({"name": number}); a patch made "like" another
//                replaces some of them
//   "steps"      the program, run top to bottom (below)
//   "peak"       the level the finished clip is normalised to (0.9 for effects, 0.8 for loops)
//   "fadeOut"    effects: seconds of fade at the end (0.02); the start always fades over 0.8 ms
//   "loopLength" loops: the loop's length; what rings past it is folded back onto the start
//   "like"       (in a document only) the name of another patch of the document whose fields this one
//                takes, its own fields replacing them ("params" merge key by key)
//
// Every number may be a literal, the name of a variable, or an expression: {"add": [a, b, ...]},
// {"sub": [a, b]}, {"mul": [a, b, ...]} (folded left to right, in single precision), {"hz": midi} (the
// note's frequency, 69 = 440 Hz) or {"random": [lo, hi]} (a uniform draw from the sound's own noise
// generator, seeded from its name). A curve (an envelope, or a filter centre over time t in seconds from the
// layer's start) is a number, {"perc": [attack, tau]}, {"adsr": [attack, decay, sustain, release, length]},
// {"line": [a, b]} (a + b t), {"decay": tau}, or {"sines": [offset, [amp, hz], [amp, hz, sweep] ...]}
// (offset + sum of amp sin(2 pi (hz + sweep t) t)).
//
// Steps ({"op": name, ...}; the values of a step are worked out in the order listed here, which fixes the
// order of its random draws):
//   layers     thump (at, from, to, tau, gain) · crack (at, length, from, to, tau, gain) · ring (at, base,
//              tau, gain, brightness = 1) · knock (at, base, gain) · whoosh (at, length, from, peak, to,
//              gain) · bell (at, note, tau, gain, wave = "sine") · tinkles (at, spread, count, gain) ·
//              rumble (at, length, hz, gain, attack, tau) · buzz (at, length, from, to, gain, crackle) ·
//              tone (at, length, wave, from, to = from, sweep = 0, gain, env) · noise (at, length, q,
//              gain, centre, env) · mix (length, at, gain, steps: rendered into a buffer of their own,
//              then mixed in)
//   processing softClip (drive) · reverb (room, damping, wet, tail) · lowPass / highPass (hz, q = 0.707)
//              · shape (env: multiplies the whole buffer) · loopCrossfade (length, fade: cuts the buffer to
//              `length`, fading what lies past it in over the start)
//   control    set (var, value) · repeat (count, index = optional variable, steps) · each (var, in: a list
//              of numbers, steps) · for (var, from, below, step, steps: step is worked out after each pass)
// Waves: "sine", "triangle", "saw", "square", "pulse25". Unknown fields, ops or variables, and values of
// the wrong type are errors at compile time, naming the JSON path. Rendering keeps to sane bounds whatever
// the numbers say (no buffer past 60 s, loops of at most 10 000 passes).
//
// Thread-safe once compiled (Render is const and keeps no state).
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundBank.h"

namespace eng {

class SoundPatch {
public:
    struct Program;

    // Compiles a patch; null when it is unusable, with `error` saying where and why.
    static std::shared_ptr<const SoundPatch> Compile(const nlohmann::json& patch, std::string& error);

    SoundKind kind() const;
    // Renders the clip; the sound's name seeds its noise.
    AudioClipPtr Render(const std::string& name) const;

    explicit SoundPatch(std::shared_ptr<const Program> program);
    ~SoundPatch();

private:
    std::shared_ptr<const Program> program_;
};

// Registers every patch of a document {"sounds": {"name": patch, ...}} with the SoundBank. A bad patch gives
// one error line naming `source`, the sound and where in it, and is left out; the others still register.
// Returns how many were registered.
int RegisterSoundPatches(const nlohmann::json& document, const std::string& source);

}  // namespace eng
