#pragma once

// The watch on the program's main loop during a play: a thread of the harness that ends the test
// process once no frame has begun for a HangGuard's limit. The program's own thread has then
// stopped (blocked joining a worker whose read does not return, say), so no step's rule is
// checked any more, and a join that never returns would hold the process until the test runner's
// timeout. Standard error says the run, the step under way and the workers whose first result is
// awaited; the process ends at once with a failing status.

#include "audio/Thread.h"
#include "tests/support/HangGuard.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// The workers whose first result is awaited, by kind and file; "none" when there are none.
inline std::string AwaitedWorkerNames()
{
    const std::vector<std::string> names = Thread::PendingFirstResultNamesForTesting();
    std::string said;
    for (const std::string& name : names) {
        said += said.empty() ? "" : "; ";
        said += name.empty() ? "a worker without a name" : name;
    }
    return said.empty() ? "none" : said;
}

class MainLoopWatch {
public:
    // The status the test process ends with, as timeout(1) ends a command.
    static constexpr int kStoppedStatus = 124;

    explicit MainLoopWatch(std::string runName) : run(std::move(runName)) {}
    MainLoopWatch(const MainLoopWatch&) = delete;
    MainLoopWatch& operator=(const MainLoopWatch&) = delete;
    ~MainLoopWatch() { Stop(); }

    // Watches from now until Stop; the first frame is awaited from now.
    void Start()
    {
        Stop();
        {
            const std::lock_guard guard(lock);
            stopping = false;
            lastFrame = std::chrono::steady_clock::now();
        }
        thread = std::thread([this] { Watch(); });
    }

    void Stop()
    {
        {
            const std::lock_guard guard(lock);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) {
            thread.join();
        }
    }

    // On the program's thread, as a frame begins in the step under way.
    void FrameBegins(const std::string_view stepName)
    {
        const std::lock_guard guard(lock);
        lastFrame = std::chrono::steady_clock::now();
        if (step != stepName) {
            step = stepName;
        }
    }

    // From now on a frame must begin within that time of the last (HangGuard::kLimit unless set).
    void SetLimit(const std::chrono::steady_clock::duration frameLimit)
    {
        {
            const std::lock_guard guard(lock);
            limit = frameLimit;
        }
        wake.notify_all();
    }

private:
    void Watch()
    {
        std::unique_lock guard(lock);
        while (!stopping) {
            const std::chrono::steady_clock::time_point deadline = lastFrame + limit;
            if (std::chrono::steady_clock::now() > deadline) {
                EndTheProcess();
            }
            wake.wait_until(guard, deadline);
        }
    }

    // Called with the lock held: the program's thread waits for it at its next frame, if any.
    [[noreturn]] void EndTheProcess() const
    {
        const auto quiet = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - lastFrame);
        std::string said = run;
        said += ": the program's main loop has begun no frame for ";
        said += std::to_string(quiet.count());
        said += step.empty() ? " s, after the last step" : " s, in step \"";
        said += step;
        said += step.empty() ? "" : "\"";
        said += "; workers whose first result is awaited: ";
        said += AwaitedWorkerNames();
        said += ". The test process ends.\n";
        std::fputs(said.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(kStoppedStatus);
    }

    const std::string run;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = true;
    std::chrono::steady_clock::time_point lastFrame;
    std::chrono::steady_clock::duration limit = HangGuard::kLimit;
    std::string step;
    std::thread thread;
};
