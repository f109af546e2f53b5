#pragma once

#include <filesystem>

// A new empty folder under the build's artifacts/scratch/ for the running test's files, named by
// the test and made unique, so that two runs of the same test at once never share a file.
std::filesystem::path TestScratchFolder();
