/*
 * Makes a uniquely named scratch folder for the running test and leaves it on disk for the caller.
 */
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

std::filesystem::path TestScratchFolder()
{
    const testing::TestInfo* const test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "no_test";
    // Parameterised tests have '/' in their names, which would otherwise read as a subfolder:
    // "A/B.C/0" becomes "A_B.C_0".
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    const std::filesystem::path parent = std::filesystem::path(CALDREVIN_ARTIFACT_DIR) / "scratch";
    std::filesystem::create_directories(parent);
    const std::string pattern = (parent / (name + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder for " + name);
    }
    return buffer.data();
}
