#pragma once

// The file layer's writing calls recorded, and failed where a test asks, for the life of the object.

#include "compat/win32/Win32Files.h"

#include <algorithm>
#include <string>
#include <vector>

class FileCallHookScope {
public:
    struct Call {
        FileCall call;
        std::string diskPath;
    };

    FileCallHookScope()
    {
        SetFileCallHookForTesting([this](const FileCall call, const std::string& diskPath) {
            calls.push_back({call, diskPath});
            for (const Failure& failure : failures) {
                if (failure.call == call && diskPath.find(failure.pathPart) != std::string::npos) {
                    return failure.error;
                }
            }
            return 0;
        });
    }
    FileCallHookScope(const FileCallHookScope&) = delete;
    FileCallHookScope& operator=(const FileCallHookScope&) = delete;
    ~FileCallHookScope() { SetFileCallHookForTesting({}); }

    // From now on every such call (on a path holding that part, when one is given) fails with the
    // errno value.
    void Fail(const FileCall call, const int error, const std::string& pathPart = "")
    {
        failures.push_back({call, error, pathPart});
    }

    int Count(const FileCall call) const
    {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [call](const Call& made) { return made.call == call; }));
    }
    // The index of the first such call made after the given index, or -1.
    int IndexOf(const FileCall call, const int after = -1) const
    {
        for (std::size_t index = static_cast<std::size_t>(after + 1); index < calls.size(); ++index) {
            if (calls[index].call == call) {
                return static_cast<int>(index);
            }
        }
        return -1;
    }

    std::vector<Call> calls;

private:
    struct Failure {
        FileCall call;
        int error;
        std::string pathPart;
    };
    std::vector<Failure> failures;
};
