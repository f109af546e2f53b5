#include "audio/Thread.h"

#include <system_error>

Thread::~Thread()
{
    if (handle.joinable()) {
        handle.detach();
    }
}

u32 Thread::ThreadProc(Thread* thread)
{
    thread->Run(thread->runArg);
    return 1;
}

bool Thread::StartThread()
{
    if (handle.joinable()) {
        return false;
    }
    try {
        handle = std::thread(ThreadProc, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void Thread::JoinThread()
{
    if (handle.joinable()) {
        handle.join();
    }
}
