#include "engine/audio/SoundBank.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "engine/core/Log.h"

namespace eng {

namespace {

struct Entry {
    SoundKind kind = SoundKind::Effect;
    SoundRecipe recipe;
    std::string signature;
    uint64_t version = 0;  // bumped by each registration, so a clip made from a replaced recipe is dropped
};

struct Bank {
    std::mutex mutex;
    std::map<std::string, Entry, std::less<>> recipes;
    std::vector<std::string> order;
    std::map<std::string, AudioClipPtr, std::less<>> clips;
    std::set<std::string, std::less<>> warned;
    uint64_t nextVersion = 1;
};

Bank& TheBank() {
    static Bank b;
    return b;
}

// Decaying tails (reverb combs, filters ringing into silence) sink into denormal floats, which cost a hundred
// times a normal multiply on x86. While a recipe runs, denormals are flushed to zero; the sound is the same.
class FlushDenormals {
public:
#if defined(__SSE__)
    FlushDenormals() : saved_(_mm_getcsr()) {
        _mm_setcsr(saved_ | 0x8040u);
    }  // FTZ | DAZ
    ~FlushDenormals() {
        _mm_setcsr(saved_);
    }

private:
    unsigned saved_;
#endif
};

AudioClipPtr Make(const std::string& name, const SoundRecipe& recipe) {
    FlushDenormals flush;
    return recipe(name);
}

// Stores a clip made outside the lock, unless its recipe was replaced meanwhile; if another thread stored the
// same name first, that one wins.
AudioClipPtr Store(const std::string& name, uint64_t version, AudioClipPtr clip) {
    Bank& b = TheBank();
    std::lock_guard lock(b.mutex);
    auto r = b.recipes.find(name);
    if (r == b.recipes.end() || r->second.version != version) return clip;
    return b.clips.emplace(name, std::move(clip)).first->second;
}

}  // namespace

void SoundBank::Register(const std::string& name, SoundKind kind, SoundRecipe recipe, std::string signature) {
    Bank& b = TheBank();
    std::lock_guard lock(b.mutex);
    auto [it, added] = b.recipes.try_emplace(name);
    if (added) b.order.push_back(name);
    if (!added && !signature.empty() && it->second.signature == signature && it->second.kind == kind) return;
    it->second = Entry{kind, std::move(recipe), std::move(signature), b.nextVersion++};
    b.clips.erase(name);
    b.warned.erase(name);
}

AudioClipPtr SoundBank::Get(std::string_view name) {
    SoundRecipe recipe;
    uint64_t version = 0;
    {
        Bank& b = TheBank();
        std::lock_guard lock(b.mutex);
        if (auto it = b.clips.find(name); it != b.clips.end()) return it->second;
        auto r = b.recipes.find(name);
        if (r == b.recipes.end() || !r->second.recipe) {
            if (b.warned.emplace(name).second)
                log::Warning("SoundBank: no sound named '{}'; nothing is played for it", name);
            return nullptr;
        }
        recipe = r->second.recipe;
        version = r->second.version;
    }
    const std::string key(name);
    return Store(key, version, Make(key, recipe));
}

bool SoundBank::Has(std::string_view name) {
    Bank& b = TheBank();
    std::lock_guard lock(b.mutex);
    return b.recipes.find(name) != b.recipes.end();
}

SoundKind SoundBank::KindOf(std::string_view name) {
    Bank& b = TheBank();
    std::lock_guard lock(b.mutex);
    auto r = b.recipes.find(name);
    return r != b.recipes.end() ? r->second.kind : SoundKind::Effect;
}

std::vector<std::string> SoundBank::Names() {
    Bank& b = TheBank();
    std::lock_guard lock(b.mutex);
    return b.order;
}

int SoundBank::Preload() {
    struct Job {
        std::string name;
        SoundRecipe recipe;
        uint64_t version;
        SoundKind kind;
    };
    std::vector<Job> todo;
    {
        Bank& b = TheBank();
        std::lock_guard lock(b.mutex);
        for (const std::string& name : b.order)
            if (!b.clips.count(name)) {
                const Entry& e = b.recipes.at(name);
                if (e.recipe) todo.push_back({name, e.recipe, e.version, e.kind});
            }
    }
    // Music first: the longest recipes start before the short ones.
    std::stable_sort(todo.begin(), todo.end(), [](const Job& a, const Job& b) {
        return (a.kind == SoundKind::Music) > (b.kind == SoundKind::Music);
    });
    // The recipes are pure functions of their name: a few workers make them side by side.
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < todo.size(); i = next++)
            Store(todo[i].name, todo[i].version, Make(todo[i].name, todo[i].recipe));
    };
    std::vector<std::thread> pool;
    for (size_t w = 1; w < std::min(workers, todo.size()); ++w) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    return static_cast<int>(todo.size());
}

void SoundBank::Clear() {
    Bank& b = TheBank();
    std::lock_guard lock(b.mutex);
    b.recipes.clear();
    b.order.clear();
    b.clips.clear();
    b.warned.clear();
}

}  // namespace eng
