#include "audio/Thread.h"

#include <system_error>

namespace {

std::atomic<i32> g_pendingFirstResults{0};

} // namespace

Thread::~Thread()
{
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
    if (awaitsFirstResult && !firstResultPending.exchange(true)) {
        ++g_pendingFirstResults;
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
    if (firstResultPending.exchange(false)) {
        --g_pendingFirstResults;
    }
}

i32 Thread::PendingFirstResultsForTesting()
{
    return g_pendingFirstResults.load();
}
