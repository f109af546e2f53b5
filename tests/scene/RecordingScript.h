/*
 * Turns script callbacks into text entries in a list the test owns, so that a test can check which
 * calls came and in what order. CanUseItem also answers with the flag the test sets.
 */
#pragma once

#include "scene/SceneScript.h"

#include <functional>
#include <string>
#include <vector>

// A scene script that logs what the runtime asks of it.
class RecordingScript : public SceneScript {
public:
    explicit RecordingScript(std::vector<std::string>& calls) : calls(calls) {}

    void OnProgram(const char* cmd) override
    {
        calls.push_back("OnProgram(" + std::string(cmd) + ")");
        // The entry is logged first, so anything the hook logs comes after it.
        if (onProgram) {
            onProgram();
        }
    }
    void OnMenuSelect(const char* menu, const i32 index) override
    {
        calls.push_back("OnMenuSelect(" + std::string(menu) + "," + std::to_string(index) + ")");
    }
    void UseItem(const char* item, const char* target) override
    {
        calls.push_back("UseItem(" + std::string(item) + "," + target + ")");
    }
    bool CanUseItem(const char* item, const char* target) override
    {
        calls.push_back("CanUseItem(" + std::string(item) + "," + target + ")");
        return canUse;
    }

    bool canUse = true;
    std::function<void()> onProgram;

private:
    // Held by reference, so the list must outlive the script.
    std::vector<std::string>& calls;
};
