/*
 * Turns JSON descriptions of sounds into small programs and registers each with SoundBank as a
 * recipe. RegisterSoundPatches fills in what a patch is "like", SoundPatch::Compile checks it and
 * builds Expr, Curve and Step objects, and Render later runs the steps in order over one sample
 * buffer. Variable names exist only while compiling; a render sees numbered slots in Env::vars.
 * The compiled Program is const and shared, while each render makes its own Env and buffer. Random
 * numbers are drawn from one noise source as expressions are evaluated, so evaluation order is
 * part of the sound and must stay fixed.
 */
#include "engine/audio/SoundPatch.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/audio/Synth.h"
#include "engine/audio/SynthLayers.h"
#include "engine/core/Log.h"

namespace eng {

using Json = nlohmann::json;
using namespace synth;

namespace {

// Limit for one time value, applied by Sec while rendering, and also the largest "fadeOut" a patch
// may give.
constexpr float kMaxSeconds = 60.0f;
// Limit for one "repeat" or "for" each time it runs; nested loops each have their own, so their
// passes multiply.
constexpr int kMaxPasses = 10000;
constexpr int kMaxCount = 1000;
// The top list of steps has depth 0 and each nested "steps" adds one, so depth 16 still compiles
// and 17 fails.
constexpr int kMaxDepth = 16;
// Counts links, not sounds: a patch may reach its last ancestor through eight "like" fields, and a
// ninth is refused.
constexpr int kMaxLikeChain = 8;

// What a render works on: the sound's noise and its variables.
struct Env {
    // Seeded from the sound's name in Render and advanced by each draw, so one extra or reordered
    // draw alters what every later draw returns.
    Noise rng;
    // Indexed by the slots Compiler::Define gives out. Render sizes it once from varCount and it
    // is not resized during the render.
    std::vector<float> vars;
};

// Seconds as a layer may use them: no negative, no NaN, nothing absurd.
float Sec(float v) {
    // The comparison is false for NaN, so NaN becomes 0 just as a negative does; -1 gives 0, 75
    // gives 60 and infinity gives 60.
    return v >= 0.0f ? std::min(v, kMaxSeconds) : 0.0f;
}

// One node of an expression tree. `value` matters only for Const and `var` only for Var; the other
// kinds use `args`, whose count CompileExpr has checked, so Eval indexes it without checks. A
// default Expr is the constant 0, which the compiler also uses as a placeholder after an error.
struct Expr {
    enum Kind { Const, Var, Add, Sub, Mul, Hz, Random } kind = Const;
    float value = 0.0f;
    int var = -1;
    std::vector<Expr> args;

    // Works out the tree for the current variables, operands strictly from left to right. C++
    // doesn't fix the order in which the two sides of an operator or the arguments of a call are
    // evaluated, so any operand that may draw from e.rng is taken in a statement of its own.
    float Eval(Env& e) const {
        switch (kind) {
            case Const: return value;
            // Needs no range check: `var` came from Define, and varCount is read after the whole
            // patch is compiled.
            case Var: return e.vars[static_cast<size_t>(var)];
            case Add: {
                float v = args[0].Eval(e);
                for (size_t i = 1; i < args.size(); ++i) v = v + args[i].Eval(e);
                return v;
            }
            case Sub: {
                // Held in a local so that its draws come first: the difference of two "random"
                // expressions is the first draw minus the second.
                const float a = args[0].Eval(e);
                return a - args[1].Eval(e);
            }
            case Mul: {
                float v = args[0].Eval(e);
                for (size_t i = 1; i < args.size(); ++i) v = v * args[i].Eval(e);
                return v;
            }
            case Hz: return NoteHz(args[0].Eval(e));
            case Random: {
                // Both bounds are worked out before the draw below, so a "random" nested in a
                // bound takes its number earlier from the same source.
                const float lo = args[0].Eval(e);
                const float hi = args[1].Eval(e);
                return e.rng.Uniform(lo, hi);
            }
        }
        return 0.0f;
    }
};

// A curve with its numbers worked out: a function of t.
struct BoundCurve {
    // The kinds that CompileCurve can produce; Curve::Bind copies the kind across unchanged, so
    // both structs share this list.
    enum Kind { Const, Perc, Adsr, Line, Decay, Sines } kind = Const;
    // Filled in the order of the JSON list: offset and slope for Line, one value for Decay, two
    // for Perc, five for Adsr. Sines keeps only its offset here, in p[0].
    float p[5] = {};
    std::vector<float> terms;  // Sines: amp, hz, sweep for each term

    // Draws no random numbers and reads no variables, so it can be called for every sample without
    // disturbing the noise sequence.
    float operator()(float t) const {
        switch (kind) {
            case Const: return p[0];
            case Perc: return synth::Perc(t, p[0], p[1]);
            case Adsr: return synth::Adsr(t, p[0], p[1], p[2], p[3], p[4]);
            // With [0.5, 2] the curve is 0.5 at t = 0 and 1.0 at t = 0.25; nothing clamps it, so a
            // falling line goes below zero.
            case Line: return p[0] + p[1] * t;
            case Decay: return ExpDecay(t, p[0]);
            case Sines: {
                float v = p[0];
                // Terms lie flat in threes. Sweep is multiplied by t twice, so the momentary
                // frequency is hz + 2 * sweep * t: with hz 5 and sweep 1, at t = 2 the phase is 14
                // turns and the frequency 9 Hz.
                for (size_t i = 0; i + 2 < terms.size(); i += 3)
                    v = v + terms[i] * std::sin(kTwoPi * (terms[i + 1] + terms[i + 2] * t) * t);
                return v;
            }
        }
        return 0.0f;
    }
};

// A curve as compiled, with its numbers still expressions. A step binds it each time it runs, so a
// curve inside a loop can follow the loop's variable.
struct Curve {
    BoundCurve::Kind kind = BoundCurve::Const;
    std::vector<Expr> args;  // Sines: offset, then amp, hz, sweep for each term

    // Evaluates each argument once, in list order. A "random" in a curve is therefore drawn once
    // per run of the step and holds for the whole curve, rather than jittering from sample to
    // sample.
    BoundCurve Bind(Env& e) const {
        BoundCurve b;
        b.kind = kind;
        if (kind == BoundCurve::Sines) {
            // CompileCurve refuses "sines" without an offset, so args[0] exists here.
            b.p[0] = args[0].Eval(e);
            for (size_t i = 1; i < args.size(); ++i) b.terms.push_back(args[i].Eval(e));
        } else {
            // The bound of 5 is the size of `p`; slots without an argument stay 0.
            for (size_t i = 0; i < args.size() && i < 5; ++i) b.p[i] = args[i].Eval(e);
        }
        return b;
    }
};

using Step = std::function<void(Env&, Buffer&)>;

// The steps share one Env and one buffer: a variable set by one is seen by the next, and a step
// may resize or replace the buffer for those after it.
void Run(const std::vector<Step>& steps, Env& e, Buffer& b) {
    for (const Step& s : steps) s(e, b);
}

}  // namespace

// What Compile produces and Render reads. It isn't changed once the SoundPatch exists, which lets
// several renders use it at once.
struct SoundPatch::Program {
    SoundKind kind = SoundKind::Effect;
    // Seconds of silence the steps start from. It is optional and then 0; "loopCrossfade", for
    // one, can lengthen the buffer later.
    Expr length;
    // Slot and starting value of each named constant, written into the variables at the start of
    // each render.
    std::vector<std::pair<int, float>> params;
    std::vector<Step> steps;
    // The value for effects; Compile lowers it to 0.8 for a loop before it looks for the patch's
    // own "peak".
    float peak = 0.9f;
    // Used only for an effect; Render doesn't pass it on for a loop.
    float fadeOut = 0.02f;
    Expr loopLength;
    size_t varCount = 0;
};

namespace {

// Compiles one patch. Every Fail names the JSON path; the first failure wins.
class Compiler {
public:
    // Empty means nothing has failed so far; Failed() and the loop in CompileSteps depend on that.
    std::string error;

    bool Failed() const { return !error.empty(); }
    // Leaves a recorded error alone, because compiling goes on with placeholders for a while and
    // what fails next may only follow from it. Returns false so that a caller can fail and return
    // in one statement.
    bool Fail(const std::string& path, const std::string& why) {
        if (error.empty()) error = (path.empty() ? std::string("the patch") : path) + ": " + why;
        return false;
    }

    // Gives a name its slot, numbered 0, 1, 2 in order of first definition. A known name gets its
    // old slot back, so a "set" of a param overwrites that param. There are no scopes: a variable
    // defined inside nested steps stays known to everything compiled later.
    int Define(const std::string& name) {
        auto [it, added] = vars_.try_emplace(name, static_cast<int>(vars_.size()));
        return it->second;
    }
    size_t varCount() const { return vars_.size(); }

    // Compiles a number, a variable name or a one-key object such as {"mul": ["base", 2]}. A name
    // must already be defined at this point, so the order in which fields and steps are compiled
    // decides which variables an expression may use.
    std::optional<Expr> CompileExpr(const Json& j, const std::string& path) {
        Expr x;
        if (j.is_number()) {
            const double v = j.get<double>();
            // The limit lies well inside the range of float, so the cast below can't overflow.
            if (!std::isfinite(v) || std::fabs(v) > 1e30) {
                Fail(path, "the number is out of range");
                return std::nullopt;
            }
            x.value = static_cast<float>(v);
            return x;
        }
        if (j.is_string()) {
            auto it = vars_.find(j.get<std::string>());
            if (it == vars_.end()) {
                Fail(path, "unknown variable '" + j.get<std::string>() + "'");
                return std::nullopt;
            }
            x.kind = Expr::Var;
            x.var = it->second;
            return x;
        }
        if (j.is_object() && j.size() == 1) {
            const std::string op = j.begin().key();
            const Json& a = j.begin().value();
            // A positive count is exact and a negative one is a minimum: -2 for "add" accepts two
            // values or more, while 2 for "sub" accepts just two.
            static const std::map<std::string, std::pair<Expr::Kind, int>> kOps = {
                {"add", {Expr::Add, -2}}, {"sub", {Expr::Sub, 2}},       {"mul", {Expr::Mul, -2}},
                {"hz", {Expr::Hz, 1}},    {"random", {Expr::Random, 2}},
            };
            auto it = kOps.find(op);
            if (it != kOps.end()) {
                x.kind = it->second.first;
                const int n = it->second.second;  // exact count, or at least -n
                // A bare value counts as a list of one, so {"hz": 60} and {"hz": [60]} mean the
                // same. The pointers refer to the caller's JSON and are used only within this
                // call.
                std::vector<const Json*> items;
                if (a.is_array())
                    for (const Json& v : a) items.push_back(&v);
                else
                    items.push_back(&a);
                const bool countOk =
                    n > 0 ? static_cast<int>(items.size()) == n : static_cast<int>(items.size()) >= -n;
                if (!countOk) {
                    Fail(path + "." + op, n > 0 ? "expected " + std::to_string(n) + " value(s)"
                                                : "expected at least " + std::to_string(-n) + " values");
                    return std::nullopt;
                }
                for (size_t i = 0; i < items.size(); ++i) {
                    // The path grows with the nesting, so an error deep inside reads like
                    // "steps[0].gain.mul[1]: unknown variable 'x'".
                    auto arg = CompileExpr(*items[i], path + "." + op + "[" + std::to_string(i) + "]");
                    if (!arg) return std::nullopt;
                    x.args.push_back(std::move(*arg));
                }
                return x;
            }
        }
        // Reached by null, booleans, bare lists, objects with more or fewer than one key, and
        // objects whose key is not an operator.
        Fail(path, "expected a number, a variable name or an expression (add, sub, mul, hz, random)");
        return std::nullopt;
    }

    // Tries the curve forms first and takes anything else as an expression, so {"perc": [...]} is
    // a curve while {"mul": [...]} becomes a constant one. The argument counts checked here are
    // what Bind and BoundCurve rely on.
    std::optional<Curve> CompileCurve(const Json& j, const std::string& path) {
        Curve c;
        if (j.is_object() && j.size() == 1) {
            const std::string form = j.begin().key();
            const Json& a = j.begin().value();
            static const std::map<std::string, std::pair<BoundCurve::Kind, size_t>> kForms = {
                {"perc", {BoundCurve::Perc, 2}},
                {"adsr", {BoundCurve::Adsr, 5}},
                {"line", {BoundCurve::Line, 2}},
                {"decay", {BoundCurve::Decay, 1}},
            };
            if (auto it = kForms.find(form); it != kForms.end()) {
                c.kind = it->second.first;
                const size_t n = it->second.second;
                // Only "decay" takes one value, and it may stand without a list: {"decay": 0.3}
                // equals {"decay": [0.3]}.
                if (n == 1 && !a.is_array()) {
                    auto v = CompileExpr(a, path + "." + form);
                    if (!v) return std::nullopt;
                    c.args.push_back(std::move(*v));
                    return c;
                }
                if (!a.is_array() || a.size() != n) {
                    Fail(path + "." + form, "expected " + std::to_string(n) + " values");
                    return std::nullopt;
                }
                for (size_t i = 0; i < n; ++i) {
                    auto v = CompileExpr(a[i], path + "." + form + "[" + std::to_string(i) + "]");
                    if (!v) return std::nullopt;
                    c.args.push_back(std::move(*v));
                }
                return c;
            }
            // Kept out of the table because its length varies and its terms are lists themselves.
            if (form == "sines") {
                c.kind = BoundCurve::Sines;
                if (!a.is_array() || a.empty()) {
                    Fail(path + ".sines", "expected [offset, [amp, hz], ...]");
                    return std::nullopt;
                }
                auto offset = CompileExpr(a[0], path + ".sines[0]");
                if (!offset) return std::nullopt;
                c.args.push_back(std::move(*offset));
                for (size_t i = 1; i < a.size(); ++i) {
                    const std::string p = path + ".sines[" + std::to_string(i) + "]";
                    if (!a[i].is_array() || a[i].size() < 2 || a[i].size() > 3) {
                        Fail(p, "expected [amp, hz] or [amp, hz, sweep]");
                        return std::nullopt;
                    }
                    // A term without a sweep is padded with 0 so that each takes exactly three
                    // arguments: [0.5, [0.2, 6]] is stored as 0.5, 0.2, 6, 0. The stride of 3 in
                    // BoundCurve needs this.
                    for (size_t k = 0; k < 3; ++k) {
                        Expr zero;
                        std::optional<Expr> v =
                            k < a[i].size() ? CompileExpr(a[i][k], p + "[" + std::to_string(k) + "]") : zero;
                        if (!v) return std::nullopt;
                        c.args.push_back(std::move(*v));
                    }
                }
                return c;
            }
        }
        // A plain number (or expression): a constant curve.
        auto v = CompileExpr(j, path);
        if (!v) {
            error.clear();
            Fail(path, "expected a curve: a number, perc, adsr, line, decay or sines");
            return std::nullopt;
        }
        c.args.push_back(std::move(*v));
        return c;
    }

    std::optional<Wave> CompileWave(const Json& j, const std::string& path) {
        static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                           {"triangle", Wave::Triangle},
                                                           {"saw", Wave::Saw},
                                                           {"square", Wave::Square},
                                                           {"pulse25", Wave::Pulse25}};
        if (j.is_string())
            if (auto it = kWaves.find(j.get<std::string>()); it != kWaves.end()) return it->second;
        Fail(path, "expected a wave: sine, triangle, saw, square or pulse25");
        return std::nullopt;
    }

    // Compiles a list in order, so a variable set by one step is known to the next. It stops after
    // the first step that fails; the shortened list it then returns is never run, because Compile
    // checks Failed() and drops the program.
    std::vector<Step> CompileSteps(const Json& j, const std::string& path, int depth) {
        std::vector<Step> steps;
        if (depth > kMaxDepth) {
            Fail(path, "steps are nested more than " + std::to_string(kMaxDepth) + " deep");
            return steps;
        }
        if (!j.is_array()) {
            Fail(path, "expected a list of steps");
            return steps;
        }
        for (size_t i = 0; i < j.size() && !Failed(); ++i) {
            Step s = CompileStep(j[i], path + "[" + std::to_string(i) + "]", depth);
            // An empty Step always comes with a recorded error; calling it in Run would throw.
            if (s) steps.push_back(std::move(s));
        }
        return steps;
    }

private:
    // One map serves the params, the length, the steps and the loop length of a patch, so all of
    // them agree on the slots.
    std::map<std::string, int> vars_;

    // The fields of one step, read in the order the op lists them.
    class Fields {
    public:
        // Keeps references to the compiler and the step's JSON, so it may live only as long as
        // CompileStep runs; the closures must not capture it.
        Fields(Compiler& c, const Json& step, std::string path)
            : c_(c), step_(step), path_(std::move(path)) {}

        // The fallback covers only a missing field; one that is present but malformed is still an
        // error. After an error a zero expression is returned, so Build can go on without checking
        // each field, and Done() reports the failure at the end.
        Expr Num(const char* key, std::optional<float> fallback = std::nullopt) {
            used_.insert(key);
            if (!step_.contains(key)) {
                if (fallback) {
                    Expr x;
                    x.value = *fallback;
                    return x;
                }
                c_.Fail(path_, std::string("missing '") + key + "'");
                return {};
            }
            auto x = c_.CompileExpr(step_.at(key), path_ + "." + key);
            return x ? std::move(*x) : Expr{};
        }
        // Tells an absent field (nullopt) from one that failed to compile (a zero placeholder with
        // the error recorded).
        std::optional<Expr> Optional(const char* key) {
            used_.insert(key);
            if (!step_.contains(key)) return std::nullopt;
            auto x = c_.CompileExpr(step_.at(key), path_ + "." + key);
            return x ? std::move(*x) : Expr{};
        }
        Curve CurveOf(const char* key) {
            used_.insert(key);
            if (!step_.contains(key)) {
                c_.Fail(path_, std::string("missing '") + key + "'");
                return {};
            }
            auto x = c_.CompileCurve(step_.at(key), path_ + "." + key);
            return x ? std::move(*x) : Curve{};
        }
        Wave WaveOf(const char* key, std::optional<Wave> fallback = std::nullopt) {
            used_.insert(key);
            if (!step_.contains(key)) {
                if (fallback) return *fallback;
                c_.Fail(path_, std::string("missing '") + key + "'");
                return Wave::Sine;
            }
            return c_.CompileWave(step_.at(key), path_ + "." + key).value_or(Wave::Sine);
        }
        // Returns an empty name after an error. The caller still passes it to Define, which merely
        // adds a slot to a program that will be dropped.
        std::string Name(const char* key) {
            used_.insert(key);
            if (!step_.contains(key) || !step_.at(key).is_string() ||
                step_.at(key).get<std::string>().empty()) {
                c_.Fail(path_ + "." + key, "expected a variable name");
                return {};
            }
            return step_.at(key).get<std::string>();
        }
        // Must be called after the op has defined its own variable, or the nested steps could not
        // name it.
        std::vector<Step> Steps(int depth) {
            used_.insert("steps");
            if (!step_.contains("steps")) {
                c_.Fail(path_, "missing 'steps'");
                return {};
            }
            return c_.CompileSteps(step_.at("steps"), path_ + ".steps", depth + 1);
        }
        // Marks the field as read without compiling it, for a presence test or a value with a
        // shape of its own; null when it is absent.
        const Json* Raw(const char* key) {
            used_.insert(key);
            return step_.contains(key) ? &step_.at(key) : nullptr;
        }
        // Every field of the step must have been read: a misspelt one is an error, not a silent default.
        bool Done() {
            // Compares the step's keys with those asked for, so a new op must ask for each
            // optional field even when it ends up not using it.
            for (auto it = step_.begin(); it != step_.end(); ++it)
                if (!used_.count(it.key())) return c_.Fail(path_ + "." + it.key(), "unknown field");
            return !c_.Failed();
        }

    private:
        Compiler& c_;
        const Json& step_;
        std::string path_;
        // "op" counts as read from the start, because CompileStep takes it directly from the JSON.
        std::set<std::string> used_{"op"};
    };

    Step CompileStep(const Json& j, const std::string& path, int depth) {
        if (!j.is_object() || !j.contains("op") || !j.at("op").is_string()) {
            Fail(path, "expected a step: an object with an \"op\"");
            return nullptr;
        }
        const std::string op = j.at("op").get<std::string>();
        Fields f(*this, j, path);
        Step step = Build(op, f, depth, path);
        // Done() must come after Build, since Build is what marks the fields as read.
        if (!f.Done() || !step) return nullptr;
        return step;
    }

    // Reads the fields of one op and returns a closure that holds its expressions by value, since
    // the JSON and the Fields are gone by the time a render runs it. At most one expression is
    // evaluated inside the final call; the others go into locals first, in a fixed order.
    // Reordering them would change any patch that uses "random" in more than one field.
    Step Build(const std::string& op, Fields& f, int depth, const std::string& path) {
        if (op == "thump") {
            auto at = f.Num("at"), from = f.Num("from"), to = f.Num("to"), tau = f.Num("tau"),
                 gain = f.Num("gain");
            return [=](Env& e, Buffer& b) {
                // Declarators separated by commas are evaluated left to right, so one declaration
                // is enough to fix the order. Sec is applied to the times, while the frequencies
                // go through unchanged.
                const float v0 = Sec(at.Eval(e)), v1 = from.Eval(e), v2 = to.Eval(e), v3 = Sec(tau.Eval(e));
                Thump(b, v0, v1, v2, v3, gain.Eval(e));
            };
        }
        if (op == "crack") {
            auto at = f.Num("at"), len = f.Num("length"), from = f.Num("from"), to = f.Num("to"),
                 tau = f.Num("tau"), gain = f.Num("gain");
            return [=](Env& e, Buffer& b) {
                const float v0 = Sec(at.Eval(e)), v1 = Sec(len.Eval(e)), v2 = from.Eval(e), v3 = to.Eval(e),
                            v4 = tau.Eval(e);
                Crack(b, e.rng, v0, v1, v2, v3, v4, gain.Eval(e));
            };
        }
        if (op == "ring") {
            auto at = f.Num("at"), base = f.Num("base"), tau = f.Num("tau"), gain = f.Num("gain"),
                 bright = f.Num("brightness", 1.0f);
            return [=](Env& e, Buffer& b) {
                const float v0 = Sec(at.Eval(e)), v1 = base.Eval(e), v2 = Sec(tau.Eval(e)), v3 = gain.Eval(e);
                Ring(b, v0, v1, v2, v3, bright.Eval(e));
            };
        }
        if (op == "knock") {
            auto at = f.Num("at"), base = f.Num("base"), gain = f.Num("gain");
            return [=](Env& e, Buffer& b) {
                const float v0 = Sec(at.Eval(e)), v1 = base.Eval(e);
                Knock(b, e.rng, v0, v1, gain.Eval(e));
            };
        }
        if (op == "whoosh") {
            auto at = f.Num("at"), len = f.Num("length"), from = f.Num("from"), peak = f.Num("peak"),
                 to = f.Num("to"), gain = f.Num("gain");
            return [=](Env& e, Buffer& b) {
                const float v0 = Sec(at.Eval(e)), v1 = Sec(len.Eval(e)), v2 = from.Eval(e), v3 = peak.Eval(e),
                            v4 = to.Eval(e);
                Whoosh(b, e.rng, v0, v1, v2, v3, v4, gain.Eval(e));
            };
        }
        if (op == "bell") {
            auto at = f.Num("at"), note = f.Num("note"), tau = f.Num("tau"), gain = f.Num("gain");
            // A wave is a fixed choice made while compiling, not an expression, so it can't change
            // from pass to pass.
            const Wave w = f.WaveOf("wave", Wave::Sine);
            return [=](Env& e, Buffer& b) {
                const float v0 = Sec(at.Eval(e)), v1 = note.Eval(e), v2 = Sec(tau.Eval(e));
                Bell(b, v0, v1, v2, gain.Eval(e), w);
            };
        }
        if (op == "tinkles") {
            auto at = f.Num("at"), spread = f.Num("spread"), count = f.Num("count"), gain = f.Num("gain");
            return [=](Env& e, Buffer& b) {
                const float v0 = Sec(at.Eval(e)), v1 = Sec(spread.Eval(e));
                const float n = count.Eval(e);
                // The limit is applied before the cast because converting a float too large for
                // int is undefined. NaN and negatives give 0, 2.9 gives 2 and 5000 gives 1000.
                const int v2 = n > 0.0f ? static_cast<int>(std::min(n, static_cast<float>(kMaxCount))) : 0;
                Tinkles(b, e.rng, v0, v1, v2, gain.Eval(e));
            };
        }
        if (op == "rumble") {
            auto at = f.Num("at"), len = f.Num("length"), hz = f.Num("hz"), gain = f.Num("gain"),
                 attack = f.Num("attack"), tau = f.Num("tau");
            return [=](Env& e, Buffer& b) {
                const float v0 = Sec(at.Eval(e)), v1 = Sec(len.Eval(e)), v2 = hz.Eval(e), v3 = gain.Eval(e),
                            v4 = attack.Eval(e);
                Rumble(b, e.rng, v0, v1, v2, v3, v4, tau.Eval(e));
            };
        }
        if (op == "buzz") {
            auto at = f.Num("at"), len = f.Num("length"), from = f.Num("from"), to = f.Num("to"),
                 gain = f.Num("gain"), crackle = f.Num("crackle");
            return [=](Env& e, Buffer& b) {
                const float v0 = Sec(at.Eval(e)), v1 = Sec(len.Eval(e)), v2 = from.Eval(e), v3 = to.Eval(e),
                            v4 = gain.Eval(e);
                Buzz(b, e.rng, v0, v1, v2, v3, v4, crackle.Eval(e));
            };
        }
        if (op == "tone") {
            auto at = f.Num("at"), len = f.Num("length");
            const Wave w = f.WaveOf("wave");
            auto from = f.Num("from");
            auto to = f.Optional("to");
            auto sweep = f.Num("sweep", 0.0f), gain = f.Num("gain");
            auto env = f.CurveOf("env");
            return [=](Env& e, Buffer& b) {
                const float v0 = Sec(at.Eval(e)), v1 = Sec(len.Eval(e)), f0 = from.Eval(e);
                // Without "to" the pitch stays at f0. Evaluating `from` a second time would not
                // do, as a "random" there would draw another number and bend the tone.
                const float f1 = to ? to->Eval(e) : f0;
                const float s = Sec(sweep.Eval(e)), g = gain.Eval(e);
                const BoundCurve c = env.Bind(e);
                AddTone(b, v0, v1, w, f0, f1, s, g, c);
            };
        }
        if (op == "noise") {
            auto at = f.Num("at"), len = f.Num("length"), q = f.Num("q"), gain = f.Num("gain");
            auto centre = f.CurveOf("centre");
            auto env = f.CurveOf("env");
            return [=](Env& e, Buffer& b) {
                const float v0 = Sec(at.Eval(e)), v1 = Sec(len.Eval(e)), v2 = q.Eval(e), v3 = gain.Eval(e);
                // The centre is a curve as well, so the band can move while the noise sounds. It
                // is bound before the envelope, which fixes the order of their draws.
                const BoundCurve c = centre.Bind(e);
                const BoundCurve env1 = env.Bind(e);
                AddNoise(b, e.rng, v0, v1, v2, v3, c, env1);
            };
        }
        if (op == "mix") {
            auto len = f.Num("length"), at = f.Num("at"), gain = f.Num("gain");
            auto steps = f.Steps(depth);
            return [=](Env& e, Buffer& b) {
                // Worked out before the nested steps run, so variables those steps set don't
                // affect where or how loudly the layer is mixed in.
                const float l = Sec(len.Eval(e)), a = Sec(at.Eval(e)), g = gain.Eval(e);
                // The nested steps get a silent buffer of their own, so a filter, "softClip" or
                // "shape" inside a "mix" touches only this layer. Variables and noise are still
                // shared with the steps outside.
                Buffer sub = Silence(l);
                Run(steps, e, sub);
                Mix(b, sub, a, g);
            };
        }
        if (op == "softClip") {
            auto drive = f.Num("drive");
            // Acts on all that earlier steps have put in the buffer, so its place in the list
            // matters; the same goes for the reverb, the filters and "shape".
            return [=](Env& e, Buffer& b) { SoftClip(b, drive.Eval(e)); };
        }
        if (op == "reverb") {
            auto room = f.Num("room"), damping = f.Num("damping"), wet = f.Num("wet"), tail = f.Num("tail");
            return [=](Env& e, Buffer& b) {
                const float v0 = room.Eval(e), v1 = damping.Eval(e), v2 = wet.Eval(e);
                // The result replaces the buffer, so later steps work with whatever length it has.
                b = Reverb(b, v0, v1, v2, Sec(tail.Eval(e)));
            };
        }
        if (op == "lowPass" || op == "highPass") {
            auto hz = f.Num("hz"), q = f.Num("q", 0.707f);
            const bool low = op == "lowPass";
            return [=](Env& e, Buffer& b) {
                const float v0 = hz.Eval(e);
                if (low)
                    LowPass(b, v0, q.Eval(e));
                else
                    HighPass(b, v0, q.Eval(e));
            };
        }
        if (op == "shape") {
            auto env = f.CurveOf("env");
            return [=](Env& e, Buffer& b) {
                const BoundCurve c = env.Bind(e);
                // Time runs in seconds from the start of this buffer, so inside a "mix" it counts
                // from the start of the layer, not of the whole sound.
                for (size_t i = 0; i < b.size(); ++i) b[i] *= c(static_cast<float>(i) / kRate);
            };
        }
        if (op == "loopCrossfade") {
            auto len = f.Num("length"), fade = f.Num("fade");
            // Makes the end of a loop run into its start by blending the samples just after the
            // loop's end into its opening. With n0 = 1000 and nx = 100, b[0] becomes the old
            // b[1000], which naturally follows b[999], and b[50] is half b[50] and half b[1050].
            return [=](Env& e, Buffer& b) {
                const size_t n0 = Samples(Sec(len.Eval(e))), nx = Samples(Sec(fade.Eval(e)));
                // Only ever grows the buffer. Missing material counts as silence, so for a full
                // blend the earlier steps should fill length + fade seconds.
                if (b.size() < n0 + nx) b.resize(n0 + nx, 0.0f);
                for (size_t i = 0; i < nx; ++i) {
                    // With no fade the loop body never runs, so there is no division by zero.
                    const float k = static_cast<float>(i) / static_cast<float>(nx);
                    b[i] = b[i] * k + b[n0 + i] * (1.0f - k);
                }
                // The samples past the loop's end are already blended into the start and are cut
                // off here.
                b.resize(n0);
            };
        }
        if (op == "set") {
            auto value = f.Num("value");  // compiled before the name is defined: "t" = t + 1 needs an old t
            const int var = Define(f.Name("var"));
            // The new value lasts until something overwrites it, also after an enclosing loop
            // ends: with t at 0, three passes of t = t + 0.5 leave 1.5.
            return [=](Env& e, Buffer&) { e.vars[static_cast<size_t>(var)] = value.Eval(e); };
        }
        if (op == "repeat") {
            auto count = f.Num("count");
            std::optional<int> index;
            // Defined after `count` is compiled and before the nested steps, so the steps can use
            // the index but the count can't, unless the name was already known.
            if (f.Raw("index")) index = Define(f.Name("index"));
            auto steps = f.Steps(depth);
            return [=](Env& e, Buffer& b) {
                // The count is taken once, before the first pass, so nested steps can't alter the
                // number of passes.
                const float n = count.Eval(e);
                const int passes =
                    n > 0.0f ? static_cast<int>(std::min(n, static_cast<float>(kMaxPasses))) : 0;
                for (int i = 0; i < passes; ++i) {
                    // Counts from 0 and is written anew at each pass, so a step that changes the
                    // index affects only the rest of that pass.
                    if (index) e.vars[static_cast<size_t>(*index)] = static_cast<float>(i);
                    Run(steps, e, b);
                }
            };
        }
        if (op == "each") {
            const int var = Define(f.Name("var"));
            std::vector<Expr> items;
            const Json* in = f.Raw("in");
            if (!in || !in->is_array()) {
                Fail(path + ".in", "expected a list of numbers");
            } else {
                for (size_t i = 0; i < in->size(); ++i)
                    if (auto x = CompileExpr((*in)[i], path + ".in[" + std::to_string(i) + "]"))
                        items.push_back(std::move(*x));
            }
            auto steps = f.Steps(depth);
            return [=](Env& e, Buffer& b) {
                for (const Expr& x : items) {
                    // Items are evaluated one at a time, just before their pass, so an item may
                    // depend on what earlier passes set and a "random" item is drawn at its turn.
                    e.vars[static_cast<size_t>(var)] = x.Eval(e);
                    Run(steps, e, b);
                }
            };
        }
        if (op == "for") {
            // Compiled before the variable is defined, whereas "below" and "step" come after it
            // and may refer to it.
            auto from = f.Num("from");
            const int var = Define(f.Name("var"));
            auto below = f.Num("below"), step = f.Num("step");
            auto steps = f.Steps(depth);
            return [=](Env& e, Buffer& b) {
                // The reference stays valid through the nested steps because none of them resizes
                // the variables.
                float& v = e.vars[static_cast<size_t>(var)];
                v = from.Eval(e);
                // The limit is evaluated again before each pass and the step after it, so both can
                // follow variables set in the body. From 0 below 1 with step 0.25 gives four
                // passes: 0, 0.25, 0.5 and 0.75. A step of zero or less doesn't loop forever;
                // kMaxPasses ends it, and NaN ends it at once.
                for (int passes = 0; v < below.Eval(e) && passes < kMaxPasses; ++passes) {
                    Run(steps, e, b);
                    v = v + step.Eval(e);
                }
            };
        }
        // Recorded before CompileStep calls Done(), so the message names the op and not the fields
        // nobody read.
        Fail(path + ".op", "unknown op '" + op + "'");
        return nullptr;
    }
};

}  // namespace

SoundPatch::SoundPatch(std::shared_ptr<const Program> program) : program_(std::move(program)) {}
SoundPatch::~SoundPatch() = default;

SoundKind SoundPatch::kind() const {
    return program_->kind;
}

namespace {

// Only the known fields, of a known kind.
bool CheckPatchHeader(const Json& patch, SoundKind& kind, std::string& error) {
    if (!patch.is_object()) {
        error = "the patch: expected an object";
        return false;
    }
    // "like" is missing on purpose from what Compile accepts: Resolve has to remove it first.
    static const std::set<std::string> kFields = {"kind", "length",  "params",    "steps",
                                                  "peak", "fadeOut", "loopLength"};
    for (auto it = patch.begin(); it != patch.end(); ++it)
        if (!kFields.count(it.key())) {
            error = it.key() + ": unknown field";
            return false;
        }
    // A missing kind means an effect. For an effect `kind` is left as it came in, so the caller
    // must pass it as Effect, which is Program's default.
    const std::string name = patch.value("kind", std::string("effect"));
    if (name == "loop") {
        kind = SoundKind::Loop;
    } else if (name != "effect") {
        error = "kind: expected \"effect\" or \"loop\"";
        return false;
    }
    return true;
}

// The named constants of "params", each defined as a variable of the program.
bool CompileParams(Compiler& c, const Json& patch, std::vector<std::pair<int, float>>& out,
                   std::string& error) {
    if (!patch.contains("params")) return true;
    const Json& p = patch.at("params");
    if (!p.is_object()) {
        error = "params: expected an object of numbers";
        return false;
    }
    for (auto it = p.begin(); it != p.end(); ++it) {
        auto x = c.CompileExpr(it.value(), "params." + it.key());
        // Only literals pass. A param that names an earlier param compiles to a Var without any
        // compiler error, which is why the message has two sources.
        if (!x || x->kind != Expr::Const) {
            error = c.Failed() ? c.error : "params." + it.key() + ": expected a number";
            return false;
        }
        // A param is an ordinary variable from here on. A step may overwrite it, but only for that
        // render, as the next one starts from this stored value.
        out.emplace_back(c.Define(it.key()), x->value);
    }
    return true;
}

// A positive literal of at most `most`, when the patch has it.
bool ReadLiteral(const Json& patch, const char* key, float& out, double most, std::string& error) {
    // An absent field leaves `out` alone, so the caller's default stands.
    if (!patch.contains(key)) return true;
    const Json& v = patch.at(key);
    if (!v.is_number() || !(v.get<double>() > 0.0) || v.get<double>() > most) {
        error = std::string(key) + ": expected a number above 0 and at most " + Json(most).dump();
        return false;
    }
    out = v.get<float>();
    return true;
}

// A loop needs its "loopLength"; an effect has none.
bool CompileLoopLength(Compiler& c, const Json& patch, bool loop, Expr& out, std::string& error) {
    if (!loop) {
        if (!patch.contains("loopLength")) return true;
        error = "loopLength: only a loop has one";
        return false;
    }
    if (!patch.contains("loopLength")) {
        error = "loopLength: a loop needs its length";
        return false;
    }
    // Compiled after the steps with the same compiler, so it may use variables they define; Render
    // evaluates it after they have run, with their final values.
    auto length = c.CompileExpr(patch.at("loopLength"), "loopLength");
    if (!length) {
        error = c.error;
        return false;
    }
    out = std::move(*length);
    return true;
}

}  // namespace

// Returns null with `error` set on failure. The order of the parts matters: params come first so
// that everything else can name them, "length" comes before the steps and so can use only params,
// and the loop length comes last.
std::shared_ptr<const SoundPatch> SoundPatch::Compile(const Json& patch, std::string& error) {
    error.clear();
    auto program = std::make_shared<Program>();
    if (!CheckPatchHeader(patch, program->kind, error)) return nullptr;
    // Has to precede the reading of "peak", which overwrites this default when the patch gives its
    // own.
    if (program->kind == SoundKind::Loop) program->peak = 0.8f;
    Compiler c;
    if (!CompileParams(c, patch, program->params, error)) return nullptr;
    if (patch.contains("length")) {
        auto length = c.CompileExpr(patch.at("length"), "length");
        if (!length) {
            error = c.error;
            return nullptr;
        }
        program->length = std::move(*length);
    } else {
        program->length.value = 0.0f;
    }
    if (!patch.contains("steps")) {
        error = "steps: missing";
        return nullptr;
    }
    program->steps = c.CompileSteps(patch.at("steps"), "steps", 0);
    if (c.Failed()) {
        error = c.error;
        return nullptr;
    }
    if (!ReadLiteral(patch, "peak", program->peak, 1.0, error) ||
        !ReadLiteral(patch, "fadeOut", program->fadeOut, kMaxSeconds, error))
        return nullptr;
    if (!CompileLoopLength(c, patch, program->kind == SoundKind::Loop, program->loopLength, error))
        return nullptr;
    // Taken last, because each part compiled above may still add slots.
    program->varCount = c.varCount();
    return std::make_shared<SoundPatch>(std::move(program));
}

// Runs the program from a fresh state, so the same patch and name repeat the same sequence of
// draws. It changes nothing in the SoundPatch, and so it can run on several threads at once.
AudioClipPtr SoundPatch::Render(const std::string& name) const {
    const Program& p = *program_;
    // The seed is the registered name, so two sounds made from the same patch through "like"
    // differ in their noise. Variables start at 0, which is what one reads if the step that sets
    // it hasn't run, as inside a "repeat" of 0 passes.
    Env e{Noise(Hash(name.c_str())), std::vector<float>(p.varCount, 0.0f)};
    // Done before the length is evaluated, since "length" may use the params.
    for (const auto& [var, value] : p.params) e.vars[static_cast<size_t>(var)] = value;
    Buffer b = Silence(Sec(p.length.Eval(e)));
    Run(p.steps, e, b);
    if (p.kind == SoundKind::Loop) return LoopClip(name, std::move(b), Sec(p.loopLength.Eval(e)), p.peak);
    return EffectClip(name, std::move(b), p.peak, p.fadeOut);
}

namespace {

// The patch `name` with everything it is "like" filled in: the other patch's fields, this one's replacing
// them ("params" key by key). Null (and `error`) when a "like" names nothing or goes round in a circle.
std::optional<Json> Resolve(const Json& sounds, const std::string& name, std::string& error, int depth = 0) {
    // The name is known to exist: it is either a key being iterated or one checked with contains()
    // below. A patch that isn't an object is returned as it is, for Compile to reject.
    const Json& patch = sounds.at(name);
    if (!patch.is_object() || !patch.contains("like")) return patch;
    const Json& like = patch.at("like");
    if (!like.is_string() || !sounds.contains(like.get<std::string>())) {
        error = "like: expected the name of another sound of the file";
        return std::nullopt;
    }
    // There is no record of visited names; a circle such as a like b like a simply runs into the
    // depth limit.
    if (depth >= kMaxLikeChain) {
        error = "like: the chain of sounds made like others is circular or longer than " +
                std::to_string(kMaxLikeChain);
        return std::nullopt;
    }
    // The ancestor is resolved first and already has its own "like" removed, so the merged patch
    // never carries one.
    std::optional<Json> merged = Resolve(sounds, like.get<std::string>(), error, depth + 1);
    if (!merged) return std::nullopt;
    if (!merged->is_object()) {
        error = "like: '" + like.get<std::string>() + "' is not a patch";
        return std::nullopt;
    }
    // Fields can be replaced or added but not removed, and only "params" is merged: params {a: 1,
    // b: 2} with {b: 3} on top give {a: 1, b: 3}, while "steps" replaces the whole list.
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.key() == "like") continue;
        if (it.key() == "params" && it.value().is_object() && merged->contains("params") &&
            merged->at("params").is_object()) {
            for (auto p = it.value().begin(); p != it.value().end(); ++p)
                (*merged)["params"][p.key()] = p.value();
        } else {
            (*merged)[it.key()] = it.value();
        }
    }
    return merged;
}

}  // namespace

// Registers each sound that compiles and returns how many did; a faulty one is logged and skipped
// without stopping the rest. No audio is made here, as rendering waits until the bank calls the
// recipe.
int RegisterSoundPatches(const Json& document, const std::string& source) {
    if (!document.is_object() || !document.contains("sounds") || !document.at("sounds").is_object()) {
        log::Error("{}: expected an object with \"sounds\": {{name: patch}}; no sound is registered from it",
                   source);
        return 0;
    }
    const Json& sounds = document.at("sounds");
    int registered = 0;
    for (auto it = sounds.begin(); it != sounds.end(); ++it) {
        std::string error;
        std::optional<Json> patch = Resolve(sounds, it.key(), error);
        // If Resolve failed, `error` already holds its reason and Compile isn't called, so the log
        // below covers both cases.
        std::shared_ptr<const SoundPatch> compiled = patch ? SoundPatch::Compile(*patch, error) : nullptr;
        if (!compiled) {
            log::Error("{}: sound '{}': {}; it is left out", source, it.key(), error);
            continue;
        }
        // The recipe holds a shared pointer to the compiled patch, which keeps it alive for as
        // long as the recipe is. The signature is the text of the merged patch, so a change in a
        // sound that this one is "like" also counts as a change here.
        SoundBank::Register(
            it.key(), compiled->kind(), [compiled](const std::string& n) { return compiled->Render(n); },
            "patch:" + patch->dump());
        ++registered;
    }
    return registered;
}

}  // namespace eng
