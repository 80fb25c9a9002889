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
#include <vector>

#include "engine/core/Log.h"

namespace eng {

namespace {

struct Cache {
    std::mutex mutex;
    std::map<std::string, AudioClipPtr, std::less<>> clips;
    std::set<std::string, std::less<>> warned;
};

Cache& TheCache() {
    static Cache c;
    return c;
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

const detail::SoundRecipe* Find(std::string_view name) {
    for (const auto* table : {&detail::EffectRecipes(), &detail::MusicRecipes()})
        for (const auto& r : *table)
            if (name == r.name) return &r;
    return nullptr;
}

AudioClipPtr Make(const detail::SoundRecipe& r) {
    FlushDenormals flush;
    return r.make(r.name);
}

// Stores a clip made outside the lock; if another thread stored the same name first, that one wins.
AudioClipPtr Store(const std::string& name, AudioClipPtr clip) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    return c.clips.emplace(name, std::move(clip)).first->second;
}

}  // namespace

AudioClipPtr SoundBank::Get(std::string_view name) {
    const detail::SoundRecipe* r = nullptr;
    {
        Cache& c = TheCache();
        std::lock_guard lock(c.mutex);
        if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
        r = Find(name);
        if (!r) {
            if (c.warned.emplace(name).second)
                log::Warning("SoundBank: no sound named '{}'; nothing is played for it", name);
            return nullptr;
        }
    }
    return Store(std::string(name), Make(*r));
}

bool SoundBank::Has(std::string_view name) {
    return Find(name) != nullptr;
}

SoundKind SoundBank::KindOf(std::string_view name) {
    const detail::SoundRecipe* r = Find(name);
    return r ? r->kind : SoundKind::Effect;
}

const std::vector<std::string>& SoundBank::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto* table : {&detail::EffectRecipes(), &detail::MusicRecipes()})
            for (const auto& r : *table) v.emplace_back(r.name);
        return v;
    }();
    return names;
}

int SoundBank::Preload() {
    std::vector<const detail::SoundRecipe*> todo;
    {
        Cache& c = TheCache();
        std::lock_guard lock(c.mutex);
        for (const auto* table : {&detail::MusicRecipes(), &detail::EffectRecipes()})  // the longest first
            for (const auto& r : *table)
                if (!c.clips.count(r.name)) todo.push_back(&r);
    }
    // The recipes are pure functions of their name: a few workers make them side by side.
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < todo.size(); i = next++) Store(todo[i]->name, Make(*todo[i]));
    };
    std::vector<std::thread> pool;
    for (size_t w = 1; w < std::min(workers, todo.size()); ++w) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    return static_cast<int>(todo.size());
}

}  // namespace eng
