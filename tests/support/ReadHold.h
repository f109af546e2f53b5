#pragma once

// Readers held as a stalled disk or a loaded machine holds them: while the object lives, every
// read of a file whose disk path holds the part, made on another thread than the one that made
// the hold, waits until Release. Made and destroyed while no other thread reads; it must outlive
// the readers it holds. A wait past three HangGuard limits releases the hold, so that a program
// whose script has stopped can still join its workers: a play's guard on the step that awaits the
// held worker, and the watch on its main loop after that, start about when the wait does, and both
// end first.

#include "compat/win32/Win32Files.h"
#include "tests/support/HangGuard.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class ReadHold {
public:
    explicit ReadHold(std::string diskPathPart) : pathPart(std::move(diskPathPart))
    {
        SetFileReadHookForTesting([this](const std::string& diskPath) {
            if (diskPath.find(pathPart) != std::string::npos && std::this_thread::get_id() != owner) {
                Wait();
            }
        });
    }
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;
    ~ReadHold()
    {
        Release();
        SetFileReadHookForTesting({});
    }

    // A reader has come to the hold.
    bool HasHeld() const
    {
        const std::lock_guard guard(lock);
        return held;
    }

    // The readers go on, and later ones are not held.
    void Release()
    {
        {
            const std::lock_guard guard(lock);
            released = true;
        }
        wake.notify_all();
    }

private:
    static constexpr auto kOwnLimit = 3 * HangGuard::kLimit;

    void Wait()
    {
        const HangGuard hangGuard(kOwnLimit);
        std::unique_lock guard(lock);
        held = true;
        wake.wait_until(guard, hangGuard.End(), [this] { return released; });
        released = true;
    }

    const std::string pathPart;
    const std::thread::id owner = std::this_thread::get_id();
    mutable std::mutex lock;
    std::condition_variable wake;
    bool held = false;
    bool released = false;
};
