// The settings store on SQLite.
//
// The file holds one table, kv(key TEXT PRIMARY KEY, value ANY) STRICT, WITHOUT ROWID: ANY in a STRICT table
// keeps each value's own storage class, so an int is stored as INTEGER, a float as REAL (2.0 stays REAL) and
// a string as TEXT, and the type comes back at load from sqlite3_column_type. PRAGMA user_version holds the
// schema version; the game sets it in the same transaction that creates the table, so every file it made
// has both, and a database with anything else in it is someone else's. The journal is WAL with
// synchronous=NORMAL: a commit is one append to the -wal file, atomic across crashes of the game (a power
// cut may lose the last commit, never tear one).
//
// Open for play: a read-write connection, then, before anything is written, PRAGMA quick_check and the
// identification (Inspect); only a store of ours or an empty file gets the pragmas and the schema. A damaged
// or foreign file is renamed aside (MoveAside.h) with its connection closed without a checkpoint, and a
// fresh one is made in its place. When the read-write open is refused short of damage (a read-only file or
// folder, a lock, a WAL whose companions cannot be made), the file is loaded through LoadReadOnly: a
// read-only connection (which still reads the -wal), or failing that the file as it lies (immutable=1: no
// locks, no -wal). Every row is read into an unordered_map of slots.
//
// Changes: a slot records its value, whether it is live or deleted, and whether it is dirty; dirty slots are
// also listed in dirty_ so a commit visits only them. DeleteAll forgets every slot and sets clearFile_.
// Commit: BEGIN IMMEDIATE, DELETE FROM kv when clearFile_, one upsert or delete per dirty slot, COMMIT, all
// through statements prepared once at open and reset after each step; keys and strings are bound without
// copying. Only after COMMIT succeeds are the dirty marks cleared and deleted slots erased; any failure rolls
// back and leaves everything as it was, so the next commit writes the same changes again. A commit waits a
// little for another process's lock; once one has been met, the next commits do not wait at all until one
// gets through, so a lock held for minutes costs the game nothing per save.
#include "engine/store/Store.h"

#include "engine/core/Log.h"
#include "engine/store/MoveAside.h"

#include <fmt/format.h>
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
// Opening waits this long for another process's commit to end (once per run).
constexpr int kOpenBusyTimeoutMs = 2000;
// A commit waits this long for a lock when none was met before; after that, not at all.
constexpr int kCommitBusyTimeoutMs = 250;

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value ANY) STRICT, WITHOUT ROWID";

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

// Runs one statement to the end, collecting the first `columns` columns of its rows, joined by a space.
QueryResult Query(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr, int columns = 1) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return {rc, ErrorText(db, rc)};
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!rows) continue;
        std::string row;
        for (int c = 0; c < std::min(columns, sqlite3_column_count(stmt)); ++c)
            row += (c ? " " : "") + ColumnString(stmt, c);
        rows->push_back(std::move(row));
    }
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

bool SameFloat(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

fs::path HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    log::Warning("Settings store: HOME is not set and the user has no home folder; using {}", here.string());
    return here;
}

// `file:` URI of a path with the query `immutable=1`: the file is read as it lies, without locks or -wal.
std::string ImmutableUri(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    const std::string text = (ec ? path : absolute.lexically_normal()).string();
    std::string uri = "file:";
    for (char c : text) {
        if (c == '%' || c == '?' || c == '#')
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else
            uri += c;
    }
    return uri + "?immutable=1";
}

bool HasNonEmptyWal(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path.string() + "-wal", ec);
    return !ec && size > 0;
}

const char* TypeName(size_t index) {
    switch (index) {
        case 0: return "an int";
        case 1: return "a float";
        default: return "a string";
    }
}

std::string ValueText(const Store::Value& value) {
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
        std::string text = fmt::format("{}", *f);
        if (text.find_first_of(".en") == std::string::npos) text += ".0";  // a float, not an int
        return text;
    }
    const std::string& s = std::get<std::string>(value);
    constexpr size_t kShown = 40;
    return "\"" + (s.size() > kShown ? s.substr(0, kShown) + "..." : s) + "\"";
}
}  // namespace

// A connection and its statements, prepared once and reused by every commit.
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

    // Closing the last connection would checkpoint a -wal into the file and delete it: for a file that is
    // someone else's, or damaged, or only being read, both must stay as they are.
    void CloseWithoutCheckpoint() {
        if (handle) sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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

namespace {
// What an SQLite error says about the file.
auto Classify(int rc) {
    struct Kind {
        bool damage, lock, readOnly;
    };
    const int primary = rc & 0xff;
    return Kind{primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT,
                primary == SQLITE_BUSY || primary == SQLITE_LOCKED,
                primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH};
}
}  // namespace

fs::path Store::DefaultPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // Relative values are ignored, as the XDG base directory rules ask.
    fs::path root =
        data && *data && fs::path(data).is_absolute() ? fs::path(data) : HomeFolder() / ".local" / "share";
    return root / "slowshot" / "store.db";
}

Store::Store(fs::path path, Access access) : path_(std::move(path)), access_(access) {
    if (access_ == Access::ReadWrite) {
        OpenForPlay();
        return;
    }
    // The tools: nothing is created, written, moved or logged; fileState() tells what was found.
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;
    const OpenResult r = LoadReadOnly();
    if (r.outcome == Outcome::Ok) return;
    slots_.clear();
    fileState_ = r.outcome == Outcome::Damaged   ? FileState::Damaged
                 : r.outcome == Outcome::Foreign ? FileState::Foreign
                                                 : FileState::Unreadable;
    fileProblem_ = r.reason;
}

Store::~Store() = default;
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;

void Store::FailNoSave(const std::string& what, const std::string& reason) {
    db_.reset();
    slots_.clear();
    writing_ = Writing::Never;
    if (fileState_ == FileState::Ok) fileState_ = FileState::Unreadable;
    if (fileProblem_.empty()) fileProblem_ = reason;
    log::Error("Settings store {} {} ({}); settings are kept in memory only and will not be saved",
               path_.string(), what, reason);
}

void Store::OpenForPlay() {
    if (path_.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path_.parent_path(), ec);
        if (ec) {
            FailNoSave("cannot be opened: its folder cannot be created",
                       path_.parent_path().string() + ": " + ec.message());
            return;
        }
    }

    OpenResult result = OpenReadWrite(true);
    if (result.outcome == Outcome::Damaged || result.outcome == Outcome::Foreign) {
        if (!MoveFileAside(result)) return;
        result = OpenReadWrite(true);
        if (result.outcome == Outcome::Damaged || result.outcome == Outcome::Foreign)
            result.outcome = Outcome::Unavailable;  // a fresh file cannot be either
    }
    if (result.outcome == Outcome::Ok) {
        writing_ = Writing::Open;
        return;
    }

    // Refused short of damage: load what the file holds, if there is one.
    db_.reset();
    slots_.clear();
    std::error_code ec;
    if (!fs::exists(path_, ec)) {
        FailNoSave("cannot be opened", result.reason);
        return;
    }
    const OpenResult loaded = LoadReadOnly();
    if (loaded.outcome != Outcome::Ok) {
        if (loaded.outcome == Outcome::Damaged) fileState_ = FileState::Damaged;
        if (loaded.outcome == Outcome::Foreign) fileState_ = FileState::Foreign;
        fileProblem_ = loaded.reason;
        FailNoSave("cannot be opened", result.reason + "; reading it: " + loaded.reason);
        return;
    }
    noSaveReported_ = true;
    if (result.outcome == Outcome::Locked) {
        writing_ = Writing::Retry;
        log::Warning(
            "Settings store {} is locked by another process ({}); loaded {} settings from it. Progress will "
            "not be saved while the lock is held: it is kept in memory and each save tries again",
            path_.string(), result.reason, slots_.size());
    } else {
        writing_ = Writing::Never;
        log::Warning(
            "Settings store {} cannot be written ({}); loaded {} settings from it. Progress will not be "
            "saved: changes are kept in memory only",
            path_.string(), result.reason, slots_.size());
    }
}

bool Store::MoveFileAside(const OpenResult& result) {
    const bool damaged = result.outcome == Outcome::Damaged;
    fileState_ = damaged ? FileState::Damaged : FileState::Foreign;
    fileProblem_ = result.reason;
    const std::string what = damaged ? "is damaged" : "is not a settings store of this game";
    std::string moveError;
    auto aside = store::MoveAside(path_, store::UtcStamp(std::chrono::system_clock::now()), moveError,
                                  damaged ? "corrupt" : "foreign");
    if (!aside) {
        log::Error(
            "Settings store {} {} ({}) and could not be moved aside ({}); leaving it untouched, settings are "
            "kept in memory only and will not be saved",
            path_.string(), what, result.reason, moveError);
        slots_.clear();
        writing_ = Writing::Never;
        return false;
    }
    log::Error("Settings store {} {} ({}); moved it to {} and starting with empty settings", path_.string(),
               what, result.reason, aside->string());
    return true;
}

Store::OpenResult Store::OpenReadWrite(bool load) {
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
    auto db = std::make_unique<Db>(handle);  // owns the handle even when the open failed
    auto refuse = [&](Outcome outcome, std::string reason) {
        db->CloseWithoutCheckpoint();
        return OpenResult{outcome, std::move(reason)};
    };
    auto fail = [&](int code) {
        const auto kind = Classify(code);
        return refuse(kind.damage     ? Outcome::Damaged
                      : kind.lock     ? Outcome::Locked
                      : kind.readOnly ? Outcome::ReadOnly
                                      : Outcome::Unavailable,
                      ErrorText(handle, code));
    };
    if (rc != SQLITE_OK) return fail(rc);
    // A store met locked waits no longer when it is opened again for a commit.
    sqlite3_busy_timeout(handle, writing_ == Writing::Retry ? 0 : kOpenBusyTimeoutMs);
    const bool readOnly = sqlite3_db_readonly(handle, "main") == 1;

    // Nothing is written before the file is known to be ours.
    bool fresh = false;
    OpenResult inspected = Inspect(*db, &fresh);
    if (inspected.outcome != Outcome::Ok) return refuse(inspected.outcome, inspected.reason);
    if (readOnly) return refuse(Outcome::ReadOnly, "the file is read-only");

    std::vector<std::string> mode;
    if (QueryResult q = Query(handle, "PRAGMA journal_mode=WAL", &mode); q.rc != SQLITE_OK) return fail(q.rc);
    if (mode.empty() || mode.front() != "wal")
        log::Warning(
            "Settings store {}: the file system refused the WAL journal (mode '{}'); commits stay atomic but "
            "slower",
            path_.string(), mode.empty() ? "" : mode.front());
    if (QueryResult q = Query(handle, "PRAGMA synchronous=NORMAL"); q.rc != SQLITE_OK) return fail(q.rc);
    if (fresh) {
        const std::string schema = std::string("BEGIN IMMEDIATE; ") + kCreateTable +
                                   "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT";
        if ((rc = sqlite3_exec(handle, schema.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
            if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(rc);
        }
    }
    if (load) {
        OpenResult loaded = Load(*db);
        if (loaded.outcome != Outcome::Ok) return refuse(loaded.outcome, loaded.reason);
    }
    if ((rc = db->Prepare()) != SQLITE_OK) return fail(rc);
    db_ = std::move(db);
    return {Outcome::Ok, {}};
}

Store::OpenResult Store::LoadReadOnly() {
    // Met locked at the read-write open already: the read-only connection does not wait a second time.
    const int busyMs = access_ == Access::ReadOnly ? kOpenBusyTimeoutMs : 0;
    // The file as it lies: no lock is taken and no companion file is made, so neither a read-only folder nor
    // another process's exclusive lock stops it; a -wal is not read.
    auto asItLies = [this] {
        slots_.clear();
        sqlite3* handle = nullptr;
        const int rc =
            sqlite3_open_v2(ImmutableUri(path_).c_str(), &handle,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_EXRESCODE, nullptr);
        Db db(handle);
        db.CloseWithoutCheckpoint();
        OpenResult r{Outcome::Unavailable, ErrorText(handle, rc)};
        if (rc == SQLITE_OK && (r = Inspect(db)).outcome == Outcome::Ok) r = Load(db);
        if (r.outcome != Outcome::Ok) slots_.clear();
        return r;
    };
    // A read-only connection: it reads the -wal too, but needs the -shm, which it makes when missing.
    auto throughSqlite = [this, busyMs] {
        slots_.clear();
        sqlite3* handle = nullptr;
        const int rc =
            sqlite3_open_v2(path_.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_EXRESCODE, nullptr);
        Db db(handle);
        db.CloseWithoutCheckpoint();
        OpenResult r{Outcome::Unavailable, ErrorText(handle, rc)};
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(handle, busyMs);
            if ((r = Inspect(db)).outcome == Outcome::Ok) r = Load(db);
        }
        if (r.outcome != Outcome::Ok) slots_.clear();
        return r;
    };
    auto settled = [](const OpenResult& r) {
        return r.outcome == Outcome::Ok || r.outcome == Outcome::Foreign;
    };

    if (!HasNonEmptyWal(path_)) {
        // Every commit is in the file itself: read it as it lies, which leaves no companion files behind.
        // Damage is confirmed through SQLite, in case the file was caught in the middle of a checkpoint.
        OpenResult r = asItLies();
        if (settled(r)) return r;
        OpenResult confirmed = throughSqlite();
        if (confirmed.outcome == Outcome::Locked)
            return {Outcome::Unavailable, confirmed.reason + "; read past the lock: " + r.reason};
        return confirmed.outcome == Outcome::Unavailable ? r : confirmed;
    }
    OpenResult r = throughSqlite();
    if (settled(r) || r.outcome == Outcome::Damaged) return r;
    // The -wal cannot be read here (a read-only folder without its -shm, an exclusive lock): the file alone.
    const std::string why = r.reason;
    r = asItLies();
    if (r.outcome == Outcome::Ok)
        log::Warning(
            "Settings store {}: its latest saves are in {}-wal, which cannot be read here ({}); loaded the "
            "file without them",
            path_.string(), path_.string(), why);
    else if (r.outcome == Outcome::Damaged)
        r = {Outcome::Unavailable, why + "; the file alone: " + r.reason};
    return r;
}

// Integrity, then whether the file is one of ours. Reads only. `fresh` is set for a file with nothing in it
// (new, or 0 bytes), which the caller gives the schema.
Store::OpenResult Store::Inspect(Db& db, bool* fresh) {
    sqlite3* handle = db.handle;
    auto fail = [&](const QueryResult& q) {
        const auto kind = Classify(q.rc);
        return OpenResult{kind.damage     ? Outcome::Damaged
                          : kind.lock     ? Outcome::Locked
                          : kind.readOnly ? Outcome::ReadOnly
                                          : Outcome::Unavailable,
                          q.error};
    };
    std::vector<std::string> check;
    if (QueryResult q = Query(handle, "PRAGMA quick_check", &check); q.rc != SQLITE_OK) return fail(q);
    if (check.size() != 1 || check.front() != "ok")
        return {Outcome::Damaged,
                "integrity check: " + (check.empty() ? std::string("no answer") : check.front())};

    std::vector<std::string> version;
    if (QueryResult q = Query(handle, "PRAGMA user_version", &version); q.rc != SQLITE_OK) return fail(q);
    const int fileVersion = version.empty() ? 0 : std::atoi(version.front().c_str());
    std::vector<std::string> objects;
    if (QueryResult q = Query(handle, "SELECT type, name FROM sqlite_schema ORDER BY name", &objects, 2);
        q.rc != SQLITE_OK)
        return fail(q);
    if (objects.empty() && fileVersion == 0) {
        if (fresh) *fresh = true;
        return {Outcome::Ok, {}};
    }

    std::vector<std::string> columns;
    const bool hasTable = std::find(objects.begin(), objects.end(), "table kv") != objects.end();
    if (hasTable)
        if (QueryResult q = Query(handle, "SELECT name FROM pragma_table_info('kv') ORDER BY cid", &columns);
            q.rc != SQLITE_OK)
            return fail(q);
    const bool ours = fileVersion >= 1 && hasTable && columns == std::vector<std::string>{"key", "value"};
    if (!ours) {
        std::string names;
        for (size_t i = 0; i < objects.size() && i < 5; ++i) names += (i ? ", " : "") + objects[i];
        if (objects.size() > 5) names += ", ...";
        return {Outcome::Foreign, fmt::format("schema version {}, {}", fileVersion,
                                              objects.empty() ? std::string("no tables")
                                              : hasTable      ? "a kv table with other columns"
                                                              : "no settings table (" + names + ")")};
    }
    if (fileVersion > kSchemaVersion)
        log::Warning(
            "Settings store {} was written by a newer version of the game (schema {}, this one knows {}); "
            "reading it as schema {}",
            path_.string(), fileVersion, kSchemaVersion, kSchemaVersion);
    return {Outcome::Ok, {}};
}

Store::OpenResult Store::Load(Db& db) {
    slots_.clear();
    sqlite3* handle = db.handle;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, "SELECT key, value FROM kv", -1, &stmt, nullptr);
    auto outcomeOf = [](int code) {
        const auto kind = Classify(code);
        return kind.damage ? Outcome::Damaged : kind.lock ? Outcome::Locked : Outcome::Unavailable;
    };
    if (rc != SQLITE_OK) return {outcomeOf(rc), ErrorText(handle, rc)};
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
    if (rc != SQLITE_DONE) {
        slots_.clear();
        return {outcomeOf(rc), error};
    }
    return {Outcome::Ok, {}};
}

bool Store::ReopenForWriting() {
    const OpenResult r = OpenReadWrite(false);
    if (r.outcome == Outcome::Ok) {
        writing_ = Writing::Open;
        log::Info("Settings store {}: the other process let go of it; saving again", path_.string());
        return true;
    }
    if (r.outcome == Outcome::Locked) return false;  // still held: the next save tries again
    writing_ = Writing::Never;
    noSaveReported_ = true;
    log::Warning(
        "Settings store {} cannot be opened for writing ({}); progress will not be saved: changes are kept "
        "in memory only",
        path_.string(), r.reason);
    return false;
}

const Store::Slot* Store::LiveSlot(const std::string& key) const {
    auto it = slots_.find(key);
    return it != slots_.end() && it->second.live ? &it->second : nullptr;
}

template <class T>
const T* Store::Typed(const std::string& key, const char* wanted) const {
    const Slot* s = LiveSlot(key);
    if (!s) return nullptr;
    if (const T* v = std::get_if<T>(&s->value)) return v;
    if (typeWarned_.insert(key).second)
        log::Warning("Settings store {}: key '{}' holds {} ({}), not {}; it reads as the default",
                     path_.string(), key, TypeName(s->value.index()), ValueText(s->value), wanted);
    return nullptr;
}

int Store::GetInt(const std::string& key, int def) const {
    const int* v = Typed<int>(key, "an int");
    return v ? *v : def;
}

float Store::GetFloat(const std::string& key, float def) const {
    const float* v = Typed<float>(key, "a float");
    return v ? *v : def;
}

std::string Store::GetString(const std::string& key, std::string def) const {
    const std::string* v = Typed<std::string>(key, "a string");
    return v ? *v : def;
}

bool Store::HasKey(const std::string& key) const {
    return LiveSlot(key) != nullptr;
}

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
    if (writing_ == Writing::Never) {
        // A file that cannot be written was reported when it was loaded; a store with no file at all says
        // so at its first commit.
        if (!noSaveReported_)
            log::Error("Settings store {} is not open; {} changes are kept in memory only and not saved",
                       path_.string(), DirtyCount());
        noSaveReported_ = true;
        return false;
    }
    if (writing_ == Writing::Retry && !ReopenForWriting()) return false;

    sqlite3_busy_timeout(db_->handle, locked_ ? 0 : kCommitBusyTimeoutMs);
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
        const auto kind = Classify(rc);
        if (kind.lock) {
            if (!locked_)
                log::Error(
                    "Settings store {}: could not save {} changes ({}): another process holds the file. They "
                    "are kept in memory, and each later save tries again without waiting for it",
                    path_.string(), DirtyCount(), error);
            locked_ = true;
        } else if (kind.readOnly) {
            writing_ = Writing::Never;
            noSaveReported_ = true;
            db_.reset();
            log::Warning(
                "Settings store {} cannot be written any more ({}); progress will not be saved: {} changes "
                "and the later ones are kept in memory only",
                path_.string(), error, DirtyCount());
        } else {
            log::Error(
                "Settings store {}: could not save {} changes ({}); they are kept in memory and the next "
                "commit tries again",
                path_.string(), DirtyCount(), error);
        }
        return false;
    }

    if (locked_) {
        locked_ = false;
        log::Info("Settings store {}: the lock is gone; the changes kept meanwhile are saved",
                  path_.string());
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
