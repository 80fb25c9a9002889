#pragma once
// Helpers for the settings store tests: scratch folders, file bytes, and a fault-injecting file layer.
//
// The fault layer is an SQLite VFS registered as the default over the real one, so every Store and raw
// connection in the test process goes through it. With no plan it only forwards. A plan makes writes fail
// with a chosen error (disk full, I/O error), or kills the process (SIGKILL) at a chosen write: the
// deterministic stand-in for the game being killed in the middle of a commit.
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace store_test {

// A fresh folder under the test temp dir, removed with everything in it at destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Names in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// A raw connection for checking the file behind the Store's back.
class RawDb {
public:
    explicit RawDb(const std::filesystem::path& file);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Runs SQL; returns the result code.
    int Exec(const std::string& sql);
    // The first column of every row as text ("NULL" for null); empty on error.
    std::vector<std::string> Column(const std::string& sql);
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

enum class Fault {
    None,
    FailWrites,             // from write number `writesBefore` on, writes return `errorCode`
    KillAtWrite,            // SIGKILL instead of write number `writesBefore`
    KillAtCommitFramePage,  // SIGKILL after a commit frame's header reached the -wal, before its page
};

struct FaultPlan {
    Fault fault = Fault::None;
    int writesBefore = 0;
    int errorCode = SQLITE_FULL;
    bool instantSleep = false;  // busy waits return at once, so a lock timeout costs no wall-clock time
};

// Registers the fault layer as the default VFS (once per process).
void InstallFaultVfs();
// Replaces the plan and restarts the write count.
void SetFaultPlan(const FaultPlan& plan);
// Writes seen since the last SetFaultPlan.
int FaultWrites();
// Microseconds of sleep SQLite asked for (its busy waits) since the last SetFaultPlan.
long long FaultSleptMicroseconds();

// Installs the fault layer for a test and clears the plan at the end of it.
class FaultScope {
public:
    FaultScope() { InstallFaultVfs(); }
    ~FaultScope() { SetFaultPlan({}); }
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;
};

// Runs `body` in a child process that cannot write where its user has no permission: as the unprivileged
// user "nobody" when the tests run as root (whom folder permissions do not stop), else as the same user.
// Returns what `body` returned, or "child failed: ..." when it did not end normally.
std::string RunWithoutPrivileges(const std::function<std::string()>& body);

}  // namespace store_test
