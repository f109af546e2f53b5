#pragma once

// The installation's "System" package made again from the sample's staged files, with some of
// them changed: a test's damaged interface.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct SystemFileChange {
    std::string relative;     // below the staged "System" folder
    const char* replacement;  // the file's new bytes; null: the file is left out
};

// Stages the files in the scratch folder, changes them and packs them over the installation's
// "Data/System/system.kfl".
inline void RepackSystem(const std::filesystem::path& installation, const std::filesystem::path& scratch,
                         const std::vector<SystemFileChange>& changes)
{
    namespace fs = std::filesystem;
    const fs::path stage = scratch / "stage" / "System";
    fs::create_directories(stage.parent_path());
    fs::copy(fs::path(CALDREVIN_BINARY_DIR) / "sample_stage" / "System", stage, fs::copy_options::recursive);
    for (const SystemFileChange& change : changes) {
        ASSERT_TRUE(fs::remove(stage / change.relative)) << change.relative;
        if (change.replacement != nullptr) {
            std::ofstream(stage / change.relative, std::ios::binary) << change.replacement;
        }
    }
    const std::string command = std::string("\"") + CALDREVIN_TOOLS_DIR + "/kfltool\" pack \"" + stage.string()
        + "\" \"" + (installation / "Data" / "System" / "system.kfl").string() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "build the kfltool target";
}
