/*
 * Keeps delayed notifications in a fixed array whose slots count as free while their target is
 * null. Due times are measured from the list's construction, and an entry ends in either Notify or
 * Cancel on its target. The firing flag keeps a slot taken while its Notify runs, so calls made
 * back into the list from there neither reuse nor cancel it.
 */
#include "scene/TimedCallbackList.h"

#include "platform/EngineClock.h"
#include "scene/Callback.h"

TimedCallbackList* g_timedCallbacks = nullptr;

TimedCallbackList::TimedCallbackList() : start(EngineClockNow()) {}

TimedCallbackList::~TimedCallbackList()
{
    CancelAll();
}

f64 TimedCallbackList::ElapsedSeconds() const
{
    return EngineSecondsSince(start);
}

bool TimedCallbackList::Add(const f32 delaySeconds, ICallback* target, void* arg)
{
    if (target == nullptr) {
        return false;
    }
    for (Entry& entry : entries) {
        if (entry.target == nullptr) {
            entry.target = target;
            entry.arg = arg;
            entry.due = static_cast<f32>(ElapsedSeconds() + delaySeconds);
            return true;
        }
    }
    target->Cancel(arg);
    return false;
}

void TimedCallbackList::Update()
{
    for (Entry& entry : entries) {
        if (entry.target == nullptr || entry.firing || ElapsedSeconds() < entry.due) {
            continue;
        }
        entry.firing = true;
        entry.target->Notify(entry.arg);
        // Freed only after Notify returns, so an Add from inside it lands in another slot.
        entry = Entry{};
    }
}

void TimedCallbackList::CancelAll()
{
    for (Entry& entry : entries) {
        if (entry.target != nullptr && !entry.firing) {
            // The slot is freed before the call, so an entry added from within Cancel is not wiped
            // afterwards.
            Entry cancelled = entry;
            entry = Entry{};
            cancelled.target->Cancel(cancelled.arg);
        }
    }
}

bool TimedCallbackList::Cancel(const ICallback* target, const void* arg)
{
    for (Entry& entry : entries) {
        if (entry.target != nullptr && !entry.firing && entry.target == target && entry.arg == arg) {
            Entry cancelled = entry;
            entry = Entry{};
            cancelled.target->Cancel(cancelled.arg);
            return true;
        }
    }
    return false;
}

// An entry whose Notify is still running counts too.
i32 TimedCallbackList::PendingCount() const
{
    i32 count = 0;
    for (const Entry& entry : entries) {
        if (entry.target != nullptr) {
            ++count;
        }
    }
    return count;
}
