// The settings store's commit against the same work done directly on SQLite, and `slowshot store dump` on
// large stores.
//
// Each commit iteration changes 50 settings (ints, floats and strings, new values every time) and commits
// them in one transaction. StoreCommit_RawSqlite is the floor: one connection with the store's pragmas, one
// prepared upsert, prepared BEGIN IMMEDIATE / COMMIT. The engine's commit should stay within 1.2x of it.
//
// StoreDump/N opens a store of N keys read-only and prints it all (to a stream that drops the text), as the
// tool does: the time per key must stay flat from 10^4 to 10^6 keys (linear, not quadratic).
#include "app/StoreCommand.h"
#include "engine/store/Store.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>
#include <array>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>

namespace {
namespace fs = std::filesystem;

constexpr int kKeys = 50;

// A scratch file in the temp folder, removed with its -wal and -shm afterwards.
class ScratchFile {
public:
    // The process id keeps two runs at the same time from sharing a file. Removing first clears
    // what an interrupted run with the same id may have left, so the database starts out empty.
    explicit ScratchFile(const char* name)
        : path_(fs::temp_directory_path() /
                ("slowshot-bench-" + std::to_string(getpid()) + "-" + name + ".db")) {
        Remove();
    }
    ~ScratchFile() { Remove(); }
    const fs::path& path() const { return path_; }

private:
    // The error_code overload reports a failure there instead of throwing, which matters because
    // the destructor calls this. A file that does not exist is passed over, so all four names can
    // be tried blindly.
    void Remove() {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path_.string() + suffix, ec);
    }
    fs::path path_;
};

// The 50 settings: keys fixed, values a function of the iteration so every key changes every time.
struct Workload {
    std::array<std::string, kKeys> keys;
    std::array<std::array<std::string, kKeys>, 2> strings;  // alternating between iterations

    // The suffix follows i % 3, the same split both benchmarks switch on: 0 is an int, 1 a float,
    // 2 a string. Changing one without the others would store values of another type than the key
    // suggests. The strings are built here, so no timed iteration pays for formatting them.
    Workload() {
        for (int i = 0; i < kKeys; ++i) {
            keys[i] = "settings." + std::to_string(i) +
                      (i % 3 == 0   ? ".count"
                       : i % 3 == 1 ? ".scale"
                                    : ".name");
            for (int g = 0; g < 2; ++g)
                strings[g][i] = "player choice " + std::to_string(i) + (g ? " (b)" : " (a)");
        }
    }
    // Int(3, 7) is 3007 and becomes 3008 in the next iteration, so the stored value differs from
    // the one before.
    static int Int(int i, int iteration) { return i * 1000 + iteration; }
    // A step of 0.25 has an exact binary form: Float(4, 2) is 4.5, then 4.75.
    static float Float(int i, int iteration) {
        return static_cast<float>(i) + static_cast<float>(iteration) * 0.25f;
    }
    // The low bit of the iteration picks the set, so consecutive commits differ. The reference
    // points into this workload and is valid only as long as it lives.
    const std::string& String(int i, int iteration) const { return strings[iteration & 1][i]; }
};

void StoreCommit_Engine(benchmark::State& state) {
    // Declared before the store and therefore destroyed after it, so the files are deleted once
    // the store object is gone.
    ScratchFile file("engine");
    const Workload w;
    eng::Store store(file.path());
    int iteration = 0;
    for (auto _ : state) {
        for (int i = 0; i < kKeys; ++i) {
            switch (i % 3) {
                case 0: store.SetInt(w.keys[i], Workload::Int(i, iteration)); break;
                case 1: store.SetFloat(w.keys[i], Workload::Float(i, iteration)); break;
                case 2: store.SetString(w.keys[i], w.String(i, iteration)); break;
            }
        }
        if (!store.Commit()) state.SkipWithError("commit failed");
        // Without this step the next commit would write the same values again, and the benchmark
        // would no longer measure changed settings.
        ++iteration;
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void StoreCommit_RawSqlite(benchmark::State& state) {
    ScratchFile file("raw");
    const Workload w;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        !Exec(db, "PRAGMA journal_mode=WAL") || !Exec(db, "PRAGMA synchronous=NORMAL") ||
        !Exec(db,
              "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value ANY) STRICT, WITHOUT "
              "ROWID")) {
        state.SkipWithError("cannot open the scratch database");
        // SQLite usually hands out a connection even when opening fails, so it is closed on this
        // path too; closing a null handle does nothing.
        sqlite3_close_v2(db);
        return;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v3(db, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &begin, nullptr);
    sqlite3_prepare_v3(db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit, nullptr);
    sqlite3_prepare_v3(
        db, "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);

    int iteration = 0;
    for (auto _ : state) {
        // IMMEDIATE takes the write lock here, so a busy database shows up at this step and not at
        // the first upsert.
        bool ok = sqlite3_step(begin) == SQLITE_DONE;
        sqlite3_reset(begin);
        // The first failed step ends the loop, and the commit below is then skipped as well.
        for (int i = 0; i < kKeys && ok; ++i) {
            const std::string& key = w.keys[i];
            // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text. That holds
            // because the workload's strings do not change and outlive the statement.
            sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            switch (i % 3) {
                case 0: sqlite3_bind_int(upsert, 2, Workload::Int(i, iteration)); break;
                case 1: sqlite3_bind_double(upsert, 2, Workload::Float(i, iteration)); break;
                case 2: {
                    const std::string& s = w.String(i, iteration);
                    sqlite3_bind_text(upsert, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
                    break;
                }
            }
            ok = sqlite3_step(upsert) == SQLITE_DONE;
            // A stepped statement has to be reset before it takes new bindings; otherwise the next
            // key's bind calls would be refused.
            sqlite3_reset(upsert);
        }
        ok = ok && sqlite3_step(commit) == SQLITE_DONE;
        sqlite3_reset(commit);
        if (!ok) state.SkipWithError(sqlite3_errmsg(db));
        ++iteration;
    }
    // Counted as in the engine's benchmark, 50 items per iteration, so the two rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kKeys);
    // Statements go before their connection: sqlite3_close_v2 would otherwise keep it open until
    // the last one is finalized.
    for (sqlite3_stmt* s : {begin, commit, upsert}) sqlite3_finalize(s);
    sqlite3_close_v2(db);
}

// Counts what is written and keeps none of it.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void StoreDump(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    ScratchFile file(("dump" + std::to_string(keys)).c_str());
    {
        eng::Store store(file.path());
        for (int i = 0; i < keys; ++i) {
            const std::string key = "key." + std::to_string(i);
            switch (i % 3) {
                case 0: store.SetInt(key, i); break;
                case 1: store.SetFloat(key, static_cast<float>(i) * 0.5f); break;
                case 2: store.SetString(key, "value " + std::to_string(i)); break;
            }
        }
        if (!store.Commit()) state.SkipWithError("cannot write the store");
    }
    NullBuffer null;
    for (auto _ : state) {
        std::streambuf* old = std::cout.rdbuf(&null);
        const int code = app::RunStoreDump(file.path());
        std::cout.rdbuf(old);
        if (code != 0) state.SkipWithError("the dump failed");
    }
    state.SetItemsProcessed(state.iterations() * keys);
}

}  // namespace

BENCHMARK(StoreCommit_Engine);
BENCHMARK(StoreCommit_RawSqlite);
BENCHMARK(StoreDump)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreDump)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
