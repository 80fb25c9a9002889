/*
 * Gives the store tests scratch folders, raw access to the database file, a way to make file
 * writes fail, and a child process without root rights. InstallFaultVfs copies SQLite's default
 * VFS, replaces its open and sleep calls and registers the copy as the default. Open then wraps
 * each real file in a FaultFile, whose calls are passed on to the real one, and Write consults the
 * current plan first. The plan and its counters are globals without locking, shared by all open
 * files, so install the layer before opening a connection and set the plan just before the step
 * under test.
 */
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>

namespace store_test {
namespace fs = std::filesystem;

// The process id keeps parallel test runs apart, and the counter separates several folders made by
// one process.
TempFolder::TempFolder() {
    static int counter = 0;
    std::string name = "slowshot-store-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    // Null when no test is running, in which case the name goes without this part.
    if (const auto* info = testing::UnitTest::GetInstance()->current_test_info()) {
        name += "-";
        // Names of parameterized tests contain a slash, which would add a folder level:
        // "Keeps/Int" becomes "Keeps_Int". The cast to unsigned char is needed because isalnum is
        // undefined for negative values.
        for (char c : std::string(info->name()))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    path_ = fs::path(testing::TempDir()) / name;
    // A process id can be reused, so a folder left behind by a killed run may already have this
    // name.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload is used because an exception leaving a destructor would end the test
    // process.
    fs::remove_all(path_, ec);
}

std::vector<std::string> TempFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

RawDb::RawDb(const fs::path& file) {
    // Without the create flag a missing file is reported as a test failure instead of becoming a
    // new empty database. The null VFS name picks the default, which is the fault layer once that
    // is installed.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db_);
    // With no wait, a lock held by another connection gives SQLITE_BUSY at once.
    sqlite3_busy_timeout(db_, 0);
}

RawDb::~RawDb() {
    sqlite3_close_v2(db_);
}

int RawDb::Exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

std::vector<std::string> RawDb::Column(const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // SQLite converts numbers to text here, so 5 reads as "5". The pointer is good only until
        // the next step, hence the copy into `rows`.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        rows.emplace_back(text ? text : "NULL");
    }
    sqlite3_finalize(stmt);
    return rows;
}

// ---- The fault layer ------------------------------------------------------------------------------------

namespace {
// Null until InstallFaultVfs has run; it also serves as the "already installed" mark.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs{};
// One table shared by all wrapped files. iVersion 0 means Open has not filled it yet.
sqlite3_io_methods g_methods{};
FaultPlan g_plan;
int g_writes = 0;
bool g_commitHeaderWritten = false;

// The real layer's file follows this header in the same allocation, which SQLite aligns to 8 bytes.
struct FaultFile {
    // Must stay the first member: SQLite passes sqlite3_file pointers, and the code casts them to
    // FaultFile.
    sqlite3_file base;
    sqlite3_file* real;
    bool wal;
};
// With 8-byte pointers the members take 8 + 8 + 1 bytes, padded to 24, so the file behind them
// starts on a multiple of 8.
static_assert(sizeof(FaultFile) % 8 == 0, "the real file after FaultFile must stay 8-byte aligned");

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<FaultFile*>(f)->real;
}

// A WAL frame header is 24 bytes; bytes 4..7 hold the database size after commit, non-zero only for the
// frame that commits a transaction.
bool IsCommitFrameHeader(const void* buf, int amt) {
    // The length tells a frame header from the page that follows it and from the 32-byte header of
    // the WAL itself.
    if (amt != 24) return false;
    const auto* b = static_cast<const unsigned char*>(buf);
    // Testing the bytes together needs no byte order: a size of 2 pages is stored as 0, 0, 0, 2
    // and gives non-zero.
    return (b[4] | b[5] | b[6] | b[7]) != 0;
}

int Write(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 offset) {
    // Counts from 0 over all files together, failed writes included. With writesBefore 2, writes 0
    // and 1 pass and write 2 is the first one hit.
    const int n = g_writes++;
    switch (g_plan.fault) {
        case Fault::None: break;
        case Fault::FailWrites:
            if (n >= g_plan.writesBefore) return g_plan.errorCode;
            break;
        case Fault::KillAtWrite:
            // SIGKILL cannot be caught, so no destructor or SQLite cleanup runs, while data
            // already written stays with the system.
            if (n >= g_plan.writesBefore) std::raise(SIGKILL);
            break;
        case Fault::KillAtCommitFramePage:
            // Tested before the flag is set, so the header itself still goes through and the next
            // write, its page, is the one that never happens.
            if (g_commitHeaderWritten) std::raise(SIGKILL);
            if (reinterpret_cast<FaultFile*>(f)->wal && IsCommitFrameHeader(buf, amt))
                g_commitHeaderWritten = true;
            break;
    }
    return Real(f)->pMethods->xWrite(Real(f), buf, amt, offset);
}

int Close(sqlite3_file* f) {
    const int rc = Real(f)->pMethods->xClose(Real(f));
    // A null method table marks the file as closed to SQLite.
    f->pMethods = nullptr;
    return rc;
}
// The calls from here to Unfetch only forward. They pass the real file, not the wrapper, because
// the real layer casts the pointer to its own type.
int Read(sqlite3_file* f, void* b, int amt, sqlite3_int64 off) {
    return Real(f)->pMethods->xRead(Real(f), b, amt, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
// The WAL index is changed through this mapped memory and not through Write, so those changes are
// not counted and cannot be made to fail.
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, p);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** p) {
    return Real(f)->pMethods->xFetch(Real(f), off, amt, p);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return Real(f)->pMethods->xUnfetch(Real(f), off, p);
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* ff = reinterpret_cast<FaultFile*>(f);
    // The space behind the header exists because InstallFaultVfs added the header's size to
    // szOsFile.
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    ff->wal = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = g_real->xOpen(g_real, name, ff->real, flags, outFlags);
    // Filled at the first open that yields a real method table, since the version can be checked
    // only then.
    if (ff->real->pMethods && g_methods.iVersion == 0) {
        assert(ff->real->pMethods->iVersion >= 3 && "the fault layer forwards the version 3 file methods");
        g_methods.iVersion = 3;
        g_methods.xClose = Close;
        g_methods.xRead = Read;
        g_methods.xWrite = Write;
        g_methods.xTruncate = Truncate;
        g_methods.xSync = Sync;
        g_methods.xFileSize = FileSize;
        g_methods.xLock = Lock;
        g_methods.xUnlock = Unlock;
        g_methods.xCheckReservedLock = CheckReservedLock;
        g_methods.xFileControl = FileControl;
        g_methods.xSectorSize = SectorSize;
        g_methods.xDeviceCharacteristics = DeviceCharacteristics;
        g_methods.xShmMap = ShmMap;
        g_methods.xShmLock = ShmLock;
        g_methods.xShmBarrier = ShmBarrier;
        g_methods.xShmUnmap = ShmUnmap;
        g_methods.xFetch = Fetch;
        g_methods.xUnfetch = Unfetch;
    }
    // SQLite calls xClose after a failed open if the table is set. Copying the real file's state
    // here gets it closed exactly when it needs closing.
    ff->base.pMethods = ff->real->pMethods ? &g_methods : nullptr;
    return rc;
}

long long g_slept = 0;

int Sleep(sqlite3_vfs*, int microseconds) {
    g_slept += microseconds;
    // Reports the full time as slept, so SQLite's busy handling moves on as if it had waited.
    if (g_plan.instantSleep) return microseconds;
    return g_real->xSleep(g_real, microseconds);
}
}  // namespace

void InstallFaultVfs() {
    // A second pass would find this layer as the default and make it forward to itself without
    // end.
    if (g_real) return;
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;  // the real layer's other methods, and its pAppData, which they rely on
    g_vfs.pNext = nullptr;
    g_vfs.zName = "slowshot-fault";
    g_vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_real->szOsFile;
    g_vfs.xOpen = Open;
    g_vfs.xSleep = Sleep;
    // SQLite keeps the pointer, which is why g_vfs is a global. The 1 makes it the default.
    sqlite3_vfs_register(&g_vfs, 1);
}

void SetFaultPlan(const FaultPlan& plan) {
    g_plan = plan;
    g_writes = 0;
    g_slept = 0;
    g_commitHeaderWritten = false;
}

int FaultWrites() {
    return g_writes;
}
long long FaultSleptMicroseconds() {
    return g_slept;
}

std::string RunWithoutPrivileges(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "child failed: no pipe";
    const pid_t pid = fork();
    if (pid < 0) return "child failed: no fork";
    if (pid == 0) {
        close(fds[0]);
        constexpr uid_t kNobody = 65534;
        // The user id has to go last, because without root the process may no longer change its
        // groups.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(3);
        // Runs in a copy of the process, so a gtest failure recorded in `body` does not reach the
        // parent. Results must travel in the returned string.
        const std::string out = body();
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) _exit(4);
            done += static_cast<size_t>(n);
        }
        // _exit skips the exit handlers and static destructors inherited from the parent.
        _exit(0);
    }
    // While the parent holds its own write end open, the read loop below would never see the end
    // of the data.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    // Reads to the end before waiting: a child with more output than the pipe holds would block in
    // write while the parent waited for it.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The number is the raw wait status, so on Linux _exit(3) shows as 768 and a SIGKILL as 9.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed: status " + std::to_string(status) + " " + out;
    return out;
}

}  // namespace store_test
