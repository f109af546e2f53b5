/*
 * Runs a derived object's Run on a std::thread and keeps a shared, locked register of the workers
 * whose first result is awaited. StartThread enters a worker there when asked to. FirstResultIn
 * takes it out, whether called by itself, by the join, by a failed start or by the destructor.
 */
#include "audio/Thread.h"

#include <map>
#include <mutex>
#include <system_error>

namespace {

// The workers whose first result is awaited, by name.
struct AwaitedStarts {
    std::mutex lock;
    std::map<const Thread*, std::string> names;
};

// Never destroyed: a worker may end after the statics.
AwaitedStarts& Awaited()
{
    static AwaitedStarts* const awaited = new AwaitedStarts;
    return *awaited;
}

} // namespace

Thread::~Thread()
{
    // The register is keyed by this address, so the entry must go before the object does.
    FirstResultIn();
    if (handle.joinable()) {
        handle.detach();
    }
}

u32 Thread::ThreadProc(Thread* thread)
{
    thread->Run(thread->runArg);
    return 1;
}

bool Thread::StartThread(const bool awaitsFirstResult)
{
    if (handle.joinable()) {
        return false;
    }
    // Entered before the thread exists, so even a worker that reports at once finds its entry to
    // erase.
    if (awaitsFirstResult && !firstResultPending.exchange(true)) {
        AwaitedStarts& awaited = Awaited();
        const std::lock_guard guard(awaited.lock);
        awaited.names[this] = workerName;
    }
    try {
        handle = std::thread(ThreadProc, this);
    } catch (const std::system_error&) {
        FirstResultIn();
        return false;
    }
    return true;
}

void Thread::JoinThread()
{
    if (handle.joinable()) {
        handle.join();
    }
    FirstResultIn();
}

void Thread::FirstResultIn()
{
    // The exchange lets one caller through; repeated calls do nothing.
    if (firstResultPending.exchange(false)) {
        AwaitedStarts& awaited = Awaited();
        const std::lock_guard guard(awaited.lock);
        awaited.names.erase(this);
    }
}

i32 Thread::PendingFirstResultsForTesting()
{
    AwaitedStarts& awaited = Awaited();
    const std::lock_guard guard(awaited.lock);
    return static_cast<i32>(awaited.names.size());
}

std::vector<std::string> Thread::PendingFirstResultNamesForTesting()
{
    AwaitedStarts& awaited = Awaited();
    const std::lock_guard guard(awaited.lock);
    std::vector<std::string> names;
    for (const auto& [thread, name] : awaited.names) {
        names.push_back(name);
    }
    return names;
}
