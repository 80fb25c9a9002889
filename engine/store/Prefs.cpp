/*
 * Forwards settings calls to the store of whichever engine is current, looked up afresh each time,
 * so no pointer is cached here. Gets, sets and deletes work on the store's memory; only Save
 * writes to the file.
 */
#include "engine/store/Prefs.h"

#include "engine/core/Log.h"

namespace eng {

Store* Prefs::Current() {
    Engine* e = Engine::TryCurrent();
    PrefsModule* m = e ? e->GetModule<PrefsModule>() : nullptr;
    return m ? &m->store() : nullptr;
}

namespace {
Store* Writable(const std::string& key) {
    Store* s = Prefs::Current();
    if (!s) log::Warning("Prefs: no settings store is open; '{}' is not saved", key);
    return s;
}
}  // namespace

// Types are not converted: after SetFloat("x", 2.0f), GetInt("x", 7) returns 7.
int Prefs::GetInt(const std::string& key, int def) {
    Store* s = Current();
    return s ? s->GetInt(key, def) : def;
}
float Prefs::GetFloat(const std::string& key, float def) {
    Store* s = Current();
    return s ? s->GetFloat(key, def) : def;
}
std::string Prefs::GetString(const std::string& key, const std::string& def) {
    Store* s = Current();
    return s ? s->GetString(key, def) : def;
}
bool Prefs::HasKey(const std::string& key) {
    Store* s = Current();
    return s && s->HasKey(key);
}
void Prefs::SetInt(const std::string& key, int value) {
    if (Store* s = Writable(key)) s->SetInt(key, value);
}
void Prefs::SetFloat(const std::string& key, float value) {
    if (Store* s = Writable(key)) s->SetFloat(key, value);
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    if (Store* s = Writable(key)) s->SetString(key, value);
}
// Without a store this is silent, unlike the setters, which go through Writable.
void Prefs::DeleteKey(const std::string& key) {
    if (Store* s = Current()) s->DeleteKey(key);
}
void Prefs::DeleteAll() {
    if (Store* s = Current()) s->DeleteAll();
}
// False means no store or a failed commit; after a failure the changes stay pending, so calling
// again retries them.
bool Prefs::Save() {
    Store* s = Current();
    return s && s->Commit();
}

}  // namespace eng
