/*
 * Gives a test its own scratch folder, named after the running test, the process id and a counter,
 * and deletes it with the object.
 */
#include "support/EngineTest.h"

#include <unistd.h>

#include <atomic>
#include <string>

namespace testing_support {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "slowshot";
    // A parameterised test has '/' in its names, which would otherwise split the folder name into
    // nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() /
            ("slowshot-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With the error_code overload, a failed deletion does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
