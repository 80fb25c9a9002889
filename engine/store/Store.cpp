// The settings store on SQLite.
//
// The file holds one table, kv(key TEXT PRIMARY KEY, value ANY) STRICT, WITHOUT ROWID: ANY in a STRICT table
// keeps each value's own storage class, so an int is stored as INTEGER, a float as REAL (2.0 stays REAL) and
// a string as TEXT, and the type comes back at load from sqlite3_column_type. PRAGMA user_version holds the
// schema version. The journal is WAL with synchronous=NORMAL: a commit is one append to the -wal file,
// atomic across crashes of the game (a power cut may lose the last commit, never tear one).
//
// Open: pragmas, PRAGMA quick_check, schema, then every row is read into an unordered_map of slots. A file
// that is not a database or fails the check is renamed aside (MoveAside.h) and a fresh one made in its
// place; a file that cannot be opened leaves the store running on memory alone (db_ is null).
//
// Changes: a slot records its value, whether it is live or deleted, and whether it is dirty; dirty slots are
// also listed in dirty_ so a commit visits only them. DeleteAll forgets every slot and sets clearFile_.
// Commit: BEGIN IMMEDIATE, DELETE FROM kv when clearFile_, one upsert or delete per dirty slot, COMMIT, all
// through statements prepared once at open and reset after each step; keys and strings are bound without
// copying. Only after COMMIT succeeds are the dirty marks cleared and deleted slots erased; any failure rolls
// back and leaves everything as it was, so the next commit writes the same changes again.
#include "engine/store/Store.h"

#include "engine/core/Log.h"
#include "engine/store/MoveAside.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include <pwd.h>  // the home folder when HOME is unset
#include <unistd.h>

namespace eng {
namespace {
namespace fs = std::filesystem;

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value ANY) STRICT, WITHOUT ROWID";

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string ErrorText(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

struct QueryResult {
    int rc = SQLITE_OK;
    std::string error;  // set when rc is not SQLITE_OK
};

std::string ColumnString(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// Runs one statement to the end, collecting the first column of its rows.
QueryResult Query(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return {rc, ErrorText(db, rc)};
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        if (rows && sqlite3_column_count(stmt) > 0) rows->push_back(ColumnString(stmt, 0));
    QueryResult result;
    if (rc != SQLITE_DONE) result = {rc, ErrorText(db, rc)};
    sqlite3_finalize(stmt);
    return result;
}

// Steps a prepared statement once and resets it; returns the step's result code.
int StepOnce(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
}

bool SameFloat(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

fs::path HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    log::Warning("Settings store: HOME is not set and the user has no home folder; using {}", here.string());
    return here;
}
}  // namespace

// The connection and its statements, prepared once and reused by every commit.
struct Store::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;

    explicit Db(sqlite3* h) : handle(h) {}
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db() {
        for (sqlite3_stmt* s : {begin, commit, rollback, upsert, erase, eraseAll}) sqlite3_finalize(s);
        sqlite3_close_v2(handle);
    }

    int Prepare() {
        const std::pair<sqlite3_stmt**, const char*> statements[] = {
            {&begin, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
            {&upsert,
             "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
             "excluded.value"},
            {&erase, "DELETE FROM kv WHERE key = ?1"},
            {&eraseAll, "DELETE FROM kv"},
        };
        for (auto [stmt, sql] : statements) {
            int rc = sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }
};

fs::path Store::DefaultPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // Relative values are ignored, as the XDG base directory rules ask.
    fs::path root =
        data && *data && fs::path(data).is_absolute() ? fs::path(data) : HomeFolder() / ".local" / "share";
    return root / "slowshot" / "store.db";
}

Store::Store(fs::path path) : path_(std::move(path)) {
    if (path_.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path_.parent_path(), ec);
        if (ec) {
            log::Error(
                "Settings store: cannot create the folder {} ({}); settings are kept in memory only and "
                "will not be saved",
                path_.parent_path().string(), ec.message());
            return;
        }
    }

    OpenResult result = OpenFile();
    if (result.outcome == OpenOutcome::Corrupt) {
        // Closing would checkpoint a -wal into the damaged file and delete it; both must stay as they are.
        sqlite3_db_config(db_->handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        db_.reset();
        slots_.clear();
        std::string moveError;
        auto aside = store::MoveAside(path_, store::UtcStamp(std::chrono::system_clock::now()), moveError);
        if (!aside) {
            log::Error(
                "Settings store {} is damaged ({}) and could not be moved aside ({}); leaving it untouched, "
                "settings are kept in memory only and will not be saved",
                path_.string(), result.reason, moveError);
            return;
        }
        log::Error("Settings store {} is damaged ({}); moved it to {} and starting with empty settings",
                   path_.string(), result.reason, aside->string());
        result = OpenFile();
        if (result.outcome == OpenOutcome::Corrupt) result.outcome = OpenOutcome::Unavailable;
    }

    switch (result.outcome) {
        case OpenOutcome::Ok: break;
        case OpenOutcome::ReadOnly:
            db_.reset();
            log::Error(
                "Settings store {} is read-only; loaded {} settings, changes are kept in memory only and "
                "will not be saved",
                path_.string(), slots_.size());
            break;
        case OpenOutcome::Corrupt:
        case OpenOutcome::Unavailable:
            db_.reset();
            slots_.clear();
            log::Error(
                "Settings store {} cannot be opened ({}); settings are kept in memory only and will not "
                "be saved",
                path_.string(), result.reason);
            break;
    }
}

Store::~Store() = default;
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;

Store::OpenResult Store::OpenFile() {
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
    db_ = std::make_unique<Db>(handle);  // owns the handle even when the open failed
    if (rc != SQLITE_OK) return {OpenOutcome::Unavailable, ErrorText(handle, rc)};
    auto fail = [](const QueryResult& q) {
        return OpenResult{IsDamage(q.rc) ? OpenOutcome::Corrupt : OpenOutcome::Unavailable, q.error};
    };

    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    const bool readOnly = sqlite3_db_readonly(handle, "main") == 1;
    QueryResult q;
    if (!readOnly) {
        std::vector<std::string> mode;
        if ((q = Query(handle, "PRAGMA journal_mode=WAL", &mode)).rc != SQLITE_OK) return fail(q);
        if (mode.empty() || mode.front() != "wal")
            log::Warning(
                "Settings store {}: the file system refused the WAL journal (mode '{}'); commits stay "
                "atomic but slower",
                path_.string(), mode.empty() ? "" : mode.front());
        if ((q = Query(handle, "PRAGMA synchronous=NORMAL")).rc != SQLITE_OK) return fail(q);
    }

    std::vector<std::string> check;
    if ((q = Query(handle, "PRAGMA quick_check", &check)).rc != SQLITE_OK) return fail(q);
    if (check.size() != 1 || check.front() != "ok")
        return {OpenOutcome::Corrupt,
                "integrity check: " + (check.empty() ? std::string("no answer") : check.front())};

    std::vector<std::string> version;
    if ((q = Query(handle, "PRAGMA user_version", &version)).rc != SQLITE_OK) return fail(q);
    const int fileVersion = version.empty() ? 0 : std::atoi(version.front().c_str());
    if (fileVersion > kSchemaVersion)
        log::Warning(
            "Settings store {} was written by a newer version of the game (schema {}, this one knows {}); "
            "reading it as schema {}",
            path_.string(), fileVersion, kSchemaVersion, kSchemaVersion);
    if (!readOnly) {
        const std::string schema =
            fileVersion == 0 ? std::string("BEGIN IMMEDIATE; ") + kCreateTable +
                                   "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT"
                             : kCreateTable;
        if ((rc = sqlite3_exec(handle, schema.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
            OpenResult r = fail({rc, ErrorText(handle, rc)});
            if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
            return r;
        }
    }

    OpenResult loaded = Load();
    if (loaded.outcome != OpenOutcome::Ok) return loaded;
    if (readOnly) return {OpenOutcome::ReadOnly, {}};
    if ((rc = db_->Prepare()) != SQLITE_OK) return fail({rc, ErrorText(handle, rc)});
    return {OpenOutcome::Ok, {}};
}

Store::OpenResult Store::Load() {
    sqlite3* handle = db_->handle;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, "SELECT key, value FROM kv", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        // A read-only file that never had the table holds no settings.
        if (sqlite3_db_readonly(handle, "main") == 1 && !IsDamage(rc)) return {OpenOutcome::Ok, {}};
        return {IsDamage(rc) ? OpenOutcome::Corrupt : OpenOutcome::Unavailable, ErrorText(handle, rc)};
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key = ColumnString(stmt, 0);
        Value value;
        switch (sqlite3_column_type(stmt, 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 i = sqlite3_column_int64(stmt, 1);
                if (i < INT_MIN || i > INT_MAX) {
                    log::Warning(
                        "Settings store {}: key '{}' holds {}, too large for an int; ignoring it (the file "
                        "keeps it)",
                        path_.string(), key, i);
                    continue;
                }
                value = static_cast<int>(i);
                break;
            }
            case SQLITE_FLOAT: value = static_cast<float>(sqlite3_column_double(stmt, 1)); break;
            case SQLITE_TEXT: value = ColumnString(stmt, 1); break;
            default:
                log::Warning(
                    "Settings store {}: key '{}' holds a {} value, not an int, float or string; ignoring it "
                    "(the file keeps it)",
                    path_.string(), key, sqlite3_column_type(stmt, 1) == SQLITE_BLOB ? "blob" : "null");
                continue;
        }
        slots_.insert_or_assign(std::move(key), Slot{std::move(value)});
    }
    const std::string error = rc == SQLITE_DONE ? std::string() : ErrorText(handle, rc);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return {IsDamage(rc) ? OpenOutcome::Corrupt : OpenOutcome::Unavailable, error};
    return {OpenOutcome::Ok, {}};
}

const Store::Slot* Store::LiveSlot(const std::string& key) const {
    auto it = slots_.find(key);
    return it != slots_.end() && it->second.live ? &it->second : nullptr;
}

int Store::GetInt(const std::string& key, int def) const {
    const Slot* s = LiveSlot(key);
    const int* v = s ? std::get_if<int>(&s->value) : nullptr;
    return v ? *v : def;
}

float Store::GetFloat(const std::string& key, float def) const {
    const Slot* s = LiveSlot(key);
    const float* v = s ? std::get_if<float>(&s->value) : nullptr;
    return v ? *v : def;
}

std::string Store::GetString(const std::string& key, std::string def) const {
    const Slot* s = LiveSlot(key);
    const std::string* v = s ? std::get_if<std::string>(&s->value) : nullptr;
    return v ? *v : def;
}

bool Store::HasKey(const std::string& key) const { return LiveSlot(key) != nullptr; }

template <class T>
Store::Node* Store::NodeToSet(const std::string& key, const T& value) {
    auto [it, inserted] = slots_.try_emplace(key);
    Slot& s = it->second;
    if (!inserted && s.live) {
        if (const T* old = std::get_if<T>(&s.value)) {
            if constexpr (std::is_same_v<T, float>) {
                if (SameFloat(*old, value)) return nullptr;
            } else if (*old == value) {
                return nullptr;
            }
        }
    }
    s.live = true;
    return &*it;
}

void Store::MarkDirty(Node& node) {
    if (node.second.dirty) return;
    node.second.dirty = true;
    dirty_.push_back(&node);
}

void Store::SetInt(const std::string& key, int value) {
    if (Node* n = NodeToSet(key, value)) {
        n->second.value = value;
        MarkDirty(*n);
    }
}

void Store::SetFloat(const std::string& key, float value) {
    if (std::isnan(value)) {
        log::Warning("Settings store: refusing to store NaN for key '{}'; it keeps its value", key);
        return;
    }
    if (Node* n = NodeToSet(key, value)) {
        n->second.value = value;
        MarkDirty(*n);
    }
}

void Store::SetString(const std::string& key, const std::string& value) {
    if (Node* n = NodeToSet(key, value)) {
        if (auto* s = std::get_if<std::string>(&n->second.value))
            s->assign(value);  // reuses the string's buffer
        else
            n->second.value = value;
        MarkDirty(*n);
    }
}

void Store::DeleteKey(const std::string& key) {
    auto it = slots_.find(key);
    if (it == slots_.end() || !it->second.live) return;
    it->second.live = false;
    MarkDirty(*it);
}

void Store::DeleteAll() {
    slots_.clear();
    dirty_.clear();
    clearFile_ = true;
}

bool Store::Commit() {
    if (dirty_.empty() && !clearFile_) return true;
    if (!db_) {
        log::Error("Settings store {} is not open; {} changes are kept in memory only and not saved",
                   path_.string(), DirtyCount());
        return false;
    }

    int rc = StepOnce(db_->begin);
    if (rc == SQLITE_DONE && clearFile_) rc = StepOnce(db_->eraseAll);
    for (size_t i = 0; i < dirty_.size() && rc == SQLITE_DONE; ++i) {
        const Node& node = *dirty_[i];
        const std::string& key = node.first;
        const Slot& slot = node.second;
        sqlite3_stmt* stmt = slot.live ? db_->upsert : db_->erase;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (slot.live) {
            switch (slot.value.index()) {
                case 0: sqlite3_bind_int(stmt, 2, std::get<int>(slot.value)); break;
                case 1: sqlite3_bind_double(stmt, 2, std::get<float>(slot.value)); break;
                case 2: {
                    const std::string& s = std::get<std::string>(slot.value);
                    sqlite3_bind_text(stmt, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
                    break;
                }
            }
        }
        rc = StepOnce(stmt);
    }
    if (rc == SQLITE_DONE) rc = StepOnce(db_->commit);

    if (rc != SQLITE_DONE) {
        const std::string error = ErrorText(db_->handle, rc);
        if (!sqlite3_get_autocommit(db_->handle)) StepOnce(db_->rollback);
        log::Error(
            "Settings store {}: could not save {} changes ({}); they are kept in memory and the next commit "
            "tries again",
            path_.string(), DirtyCount(), error);
        return false;
    }

    for (Node* node : dirty_) {
        if (node->second.live)
            node->second.dirty = false;
        else
            slots_.erase(slots_.find(node->first));  // by iterator: the key lives in the node being erased
    }
    dirty_.clear();
    clearFile_ = false;
    return true;
}

std::vector<Store::Entry> Store::Entries() const {
    std::vector<Entry> out;
    out.reserve(slots_.size());
    for (const auto& [key, slot] : slots_)
        if (slot.live) out.push_back({key, static_cast<ValueType>(slot.value.index()), slot.value});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

}  // namespace eng
