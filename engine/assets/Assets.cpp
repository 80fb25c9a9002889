/*
 * Loads JSON files from one assets folder by slash key and shares the results through three
 * caches: parsed JSON, compiled templates and data objects. A load looks in its cache first, then
 * goes through ReadJson, which has ResolveQuiet check the key before the file is opened, and
 * builds its asset from the parsed value. Templates placed inside others come back in through
 * LoadNested while compiling_ lists the keys in progress; mere references wait in preload_ until
 * that list is empty. Validate runs the same compile path with scratch_ set, which keeps compiled
 * templates out of the cache and gathers their problems in a list.
 */
#include "engine/assets/Assets.h"

#include <algorithm>
#include <cassert>
#include <system_error>

#include "engine/assets/DataFile.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace eng {

namespace fs = std::filesystem;

namespace {
// The service that Current() hands out. Each service keeps the one it replaced in previous_, so
// nested services form a stack.
Assets* g_current = nullptr;

// FileOf and KeyOf take a key with or without the extension, so "a" and "a.json" share the cache
// entry "a" and the file a.json. The size must exceed 5, so a bare ".json" stays whole and does
// not turn into an empty key.
std::string FileOf(const std::string& key) {
    return key.size() > 5 && key.compare(key.size() - 5, 5, ".json") == 0 ? key : key + ".json";
}

std::string KeyOf(const std::string& key) {
    return key.size() > 5 && key.compare(key.size() - 5, 5, ".json") == 0 ? key.substr(0, key.size() - 5)
                                                                          : key;
}

// Whether `p` lies inside `root` (both canonical).
bool IsUnder(const fs::path& p, const fs::path& root) {
    // Compares whole path parts, not characters: /data/assets2 begins with the text /data/assets,
    // but its part "assets2" differs from "assets", so it is outside. The root itself counts as
    // inside.
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *q != *r) return false;
    return true;
}
}  // namespace

Assets::Assets(fs::path root) : Assets(std::move(root), TypeRegistry::Shared()) {}

Assets::Assets(fs::path root, TypeRegistry& registry) : root_(std::move(root)), registry_(&registry) {
    std::error_code ec;
    canonicalRoot_ = fs::weakly_canonical(root_, ec);
    if (ec || !fs::is_directory(canonicalRoot_))
        log::Error("Assets: the assets folder {} does not exist; every load will fail", root_.string());
    // Taking over the current slot happens even when the folder is missing; lookups then fail one
    // by one with null instead of stopping the program here.
    previous_ = g_current;
    g_current = this;
}

Assets::~Assets() {
    // The slot goes back to the replaced service only if this one still holds it; a newer current
    // service is left in place.
    if (g_current == this) g_current = previous_;
}

Assets* Assets::TryCurrent() {
    return g_current;
}

Assets& Assets::Current() {
    assert(g_current && "no asset service exists: add one with engine.AddModule<eng::Assets>(root)");
    return *g_current;
}

// The shared check behind Resolve, Has and ReadJson. It logs nothing and puts the reason in `why`,
// so the caller chooses whether a failure is worth a log line. The key's text is checked before
// the disk is touched.
std::optional<fs::path> Assets::ResolveQuiet(const std::string& key, std::string& why) const {
    const std::string k = KeyOf(key);
    if (k.empty()) {
        why = "an empty key names no asset";
        return std::nullopt;
    }
    if (k.front() == '/' || k.find('\\') != std::string::npos || k.find(':') != std::string::npos ||
        k.find('\0') != std::string::npos) {
        why = "the key \"" + key + "\" is not a relative slash path under the assets folder; it is refused";
        return std::nullopt;
    }
    // The loop runs while pos <= size so that a trailing slash is caught too: for "a/" the second
    // round starts at pos 2, equal to the size, and finds an empty part. For "a" the first round
    // sets pos to 2, past the size of 1, and the loop ends.
    for (size_t pos = 0; pos <= k.size();) {
        const size_t slash = std::min(k.find('/', pos), k.size());
        const std::string_view part(k.data() + pos, slash - pos);
        if (part == ".." || part == "." || part.empty()) {
            why = "the key \"" + key + "\" has an empty, \".\" or \"..\" part; it is refused";
            return std::nullopt;
        }
        pos = slash + 1;
    }
    fs::path file = root_ / FileOf(k);
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        why = FileOf(k) + ": no such file under " + root_.string();
        return std::nullopt;
    }
    // A symlink inside the folder may still point outside it.
    const fs::path canonical = fs::canonical(file, ec);
    if (ec || !IsUnder(canonical, canonicalRoot_)) {
        why = "the key \"" + key + "\" leads outside the assets folder; it is refused";
        return std::nullopt;
    }
    // Callers get the resolved path, so the file they open is the one that was compared with the
    // root.
    return canonical;
}

std::optional<fs::path> Assets::Resolve(const std::string& key) const {
    std::string why;
    auto p = ResolveQuiet(key, why);
    if (!p) log::Error("Assets: {}", why);
    return p;
}

bool Assets::Has(const std::string& key) const {
    std::string why;
    return ResolveQuiet(key, why).has_value();
}

std::vector<std::string> Assets::List(const std::string& folder, bool recursive) const {
    std::vector<std::string> out;
    std::string f = folder;
    while (!f.empty() && f.back() == '/') f.pop_back();
    fs::path dir = canonicalRoot_;
    if (!f.empty()) {
        std::string why;
        // Check the folder like a key: same rules, but it names a directory.
        if (f.front() == '/' || f.find('\\') != std::string::npos || f.find("..") != std::string::npos) {
            log::Error(
                "Assets: the folder \"{}\" is not a relative path under the assets folder; nothing is listed",
                folder);
            return out;
        }
        dir /= f;
    }
    std::error_code ec;
    // A folder that does not exist gives an empty list without a log line.
    if (!fs::is_directory(dir, ec)) return out;
    auto add = [&](const fs::directory_entry& e) {
        if (!e.is_regular_file() || e.path().extension() != ".json") return;
        // Keys are made relative to the canonical root, the same base the walk starts from, then
        // lose their extension and get forward slashes on any platform: levels/level_01.json
        // becomes "levels/level_01", ready to pass to Load.
        fs::path rel = fs::relative(e.path(), canonicalRoot_, ec);
        if (ec || rel.empty() || *rel.begin() == "..") return;
        std::string key = rel.replace_extension().generic_string();
        out.push_back(std::move(key));
    };
    if (recursive) {
        for (auto& e : fs::recursive_directory_iterator(dir, ec)) add(e);
    } else {
        for (auto& e : fs::directory_iterator(dir, ec)) add(e);
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// The common entry for templates and data assets as well as plain JSON, so a file used as several
// kinds is parsed once while its entry stays cached. Failures are not cached: a later call tries
// the file again.
std::shared_ptr<const JsonAsset> Assets::ReadJson(const std::string& key, std::string& why) {
    const std::string k = KeyOf(key);
    if (auto it = json_.find(k); it != json_.end()) return it->second;
    auto file = ResolveQuiet(k, why);
    if (!file) return nullptr;
    auto asset = std::make_shared<JsonAsset>();
    asset->key = k;
    std::string reason;
    if (!ReadJsonFile(*file, asset->value, reason)) {
        why = FileOf(k) + ": " + reason;
        return nullptr;
    }
    if (!scratch_) json_[k] = asset;  // a validation leaves the cache as it was
    return asset;
}

std::shared_ptr<const JsonAsset> Assets::LoadJson(const std::string& key) {
    std::string why;
    auto asset = ReadJson(key, why);
    if (!asset) log::Error("Assets: {}; nothing is loaded", why);
    return asset;
}

bool Assets::IsCompiling(const std::string& key) const {
    return std::find(compiling_.begin(), compiling_.end(), KeyOf(key)) != compiling_.end();
}

std::shared_ptr<const Template> Assets::Compile(const std::string& key, std::string& why, bool logErrors,
                                                std::vector<std::string>* errors) {
    // Uses json->key from here on, which is the key without its extension, so compiling_ and the
    // caches agree on the spelling.
    auto json = ReadJson(key, why);
    if (!json) return nullptr;
    ParseContext ctx(FileOf(json->key), *registry_, this, logErrors);
    // The key stays on the stack just while Template::Compile runs. LoadNested searches this stack
    // to detect a template that places itself, directly or through others.
    compiling_.push_back(json->key);
    auto t = Template::Compile(json->key, json->value, ctx, this);
    compiling_.pop_back();
    if (errors) {
        auto e = ctx.TakeErrors();
        errors->insert(errors->end(), e.begin(), e.end());
    }
    if (!t) why = FileOf(json->key) + ": the template's root is unusable";
    return t;
}

std::shared_ptr<const Template> Assets::LoadTemplate(const std::string& key) {
    const std::string k = KeyOf(key);
    if (auto it = templates_.find(k); it != templates_.end()) return it->second;
    std::string why;
    auto t = Compile(k, why, true, nullptr);
    if (!t) {
        log::Error("Assets: {}; no template is loaded", why);
        return nullptr;
    }
    // Must be stored before RunPreloads: a template that refers to itself has queued its own key,
    // and finding it in the cache is what keeps it from being loaded again.
    templates_[k] = t;
    RunPreloads();
    return t;
}

void Assets::PreloadTemplateLater(const std::string& key) {
    if (!scratch_) preload_.push_back(KeyOf(key));  // a validation only checks that the file exists
}

void Assets::RunPreloads() {
    // Does nothing inside a compile or inside its own loop. LoadTemplate below calls back into
    // this method, and the flag makes that inner call return at once; keys it queued are picked up
    // by the loop already running, so long chains of references do not deepen the call stack.
    if (preloading_ || !compiling_.empty()) return;
    preloading_ = true;
    while (!preload_.empty()) {
        const std::string key = preload_.back();
        // Popped before loading, because the load may append to preload_. A key that fails is thus
        // dropped after one attempt.
        preload_.pop_back();
        if (!templates_.count(key)) LoadTemplate(key);
    }
    preloading_ = false;
}

std::shared_ptr<const Template> Assets::LoadNested(const std::string& key, ParseContext& ctx,
                                                   const std::string& path) {
    const std::string k = KeyOf(key);
    // Checked before the cache, since a template in progress has no entry yet and would be
    // compiled again without end. If "a" places "b" and "b" places "a", the stack holds a, b and
    // the message shows "a -> b -> a".
    if (IsCompiling(k)) {
        std::string chain;
        for (auto& c : compiling_) chain += c + " -> ";
        ctx.Error(path, "the template \"" + k + "\" includes itself (" + chain + k +
                            "); this placement is skipped");
        return nullptr;
    }
    // During a validation, nested templates are looked up and stored in the scratch map alone, so
    // one already in the real cache is still compiled and its problems are reported.
    auto& cache = scratch_ ? *scratch_ : templates_;
    if (auto it = cache.find(k); it != cache.end()) return it->second;
    std::string why;
    // Outside a validation problems are logged and scratchErrors_ is null; inside one, logging is
    // off and they go to the list.
    auto t = Compile(k, why, !scratch_, scratchErrors_);
    if (!t) {
        ctx.Error(path, why + "; this placement is skipped");
        return nullptr;
    }
    cache[k] = t;
    return t;
}

std::vector<std::string> Assets::Validate(const std::string& key) {
    std::vector<std::string> errors;
    std::map<std::string, std::shared_ptr<const Template>> scratch;
    // scratch_ and scratchErrors_ will point at locals of this call, so the earlier values must be
    // put back before it returns.
    auto* previousScratch = scratch_;
    auto* previousErrors = scratchErrors_;
    scratch_ = &scratch;
    scratchErrors_ = &errors;
    std::string why;
    if (!Compile(key, why, false, &errors) && !why.empty()) errors.push_back(why);
    scratch_ = previousScratch;
    scratchErrors_ = previousErrors;
    return errors;
}

// The cache is keyed by key alone, not by type, so a hit may be of another class than `type`;
// Load<T> casts the result and reports a mismatch.
std::shared_ptr<const DataAsset> Assets::LoadData(const std::string& key, std::type_index type) {
    const std::string k = KeyOf(key);
    if (auto it = data_.find(k); it != data_.end()) return it->second;
    std::string why;
    auto json = ReadJson(k, why);
    if (!json) {
        log::Error("Assets: {}; no asset is loaded", why);
        return nullptr;
    }
    const std::string file = FileOf(k);
    const Json& j = json->value;
    if (!j.is_object()) {
        log::Error("Assets: {}: a data asset is an object, got {}; no asset is loaded", file,
                   assets_detail::Describe(j));
        return nullptr;
    }
    // The requested type is the default; a "type" member in the file overrides it. An unknown name
    // is an error and does not fall back to the requested type.
    const AssetType* at = registry_->FindAsset(type);
    if (auto t = j.find("type"); t != j.end()) {
        const AssetType* named = t->is_string() ? registry_->FindAsset(t->get<std::string>()) : nullptr;
        if (!named) {
            log::Error("Assets: {}: /type: {} is not a registered asset type; no asset is loaded", file,
                       assets_detail::Describe(*t));
            return nullptr;
        }
        at = named;  // may be a subclass of the requested type: the caller's cast checks it
    }
    if (!at) {
        log::Error("Assets: {}: the requested asset type ({}) is not registered; no asset is loaded", file,
                   type.name());
        return nullptr;
    }
    ParseContext ctx(file, *registry_, this, true);
    // "type" and "name" are handled here, so CompileFields is told about them apart from the
    // registered fields. It yields setters, which run once the object exists.
    auto setters = at->CompileFields(j, ctx, "", {"type", "name"});
    std::shared_ptr<DataAsset> asset = at->create();
    asset->key = k;
    // The default name is what follows the last slash: "levels/level_01" gives "level_01", and
    // "game", with no slash, is taken whole. A "name" member is read afterwards and can replace
    // it.
    asset->name = k.substr(k.find_last_of('/') == std::string::npos ? 0 : k.find_last_of('/') + 1);
    if (auto n = j.find("name"); n != j.end()) assets_detail::ReadString(*n, asset->name, ctx, "/name");
    // The setters take an untyped pointer, so the type's own toObject must convert the base
    // pointer first.
    void* obj = at->toObject(asset.get());
    const ApplyContext none{};
    for (auto& s : setters) s(obj, none);
    data_[k] = asset;
    return asset;
}

void Assets::ReportWrongType(const std::string& key) const {
    log::Error("Assets: {}: the asset is not of the requested type; null is returned", FileOf(key));
}

bool Assets::IsLoaded(const std::string& key) const {
    const std::string k = KeyOf(key);
    return json_.count(k) || templates_.count(k) || data_.count(k);
}

size_t Assets::UnloadUnused() {
    size_t dropped = 0;
    // Sweeps until a full round drops nothing, because one drop can free an entry already passed.
    // If "b" holds "a", round one keeps "a" and drops "b", round two drops "a", round three finds
    // nothing, and the result is 2.
    for (bool again = true; again;) {
        again = false;
        auto sweep = [&](auto& cache) {
            for (auto it = cache.begin(); it != cache.end();) {
                // A count of 1 means the cache's own pointer is the last one.
                if (it->second.use_count() == 1) {
                    it = cache.erase(it);
                    ++dropped;
                    again = true;
                } else {
                    ++it;
                }
            }
        };
        // Templates and data first: dropping them may release what they hold.
        sweep(templates_);
        sweep(data_);
        sweep(json_);
    }
    return dropped;
}

GameObject* Assets::Instantiate(const std::string& key, Transform* parent,
                                const std::optional<Vec3>& position, const std::optional<Quat>& rotation) {
    // The local pointer keeps the template alive for the whole instantiation.
    auto t = LoadTemplate(key);
    return t ? Instantiate(*t, parent, position, rotation) : nullptr;
}

GameObject* Assets::Instantiate(const Template& tpl, Transform* parent, const std::optional<Vec3>& position,
                                const std::optional<Quat>& rotation) {
    World& world = parent ? parent->gameObject().world() : Engine::Current().world();
    return tpl.Instantiate(world, parent, position, rotation);
}

}  // namespace eng
