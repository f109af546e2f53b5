#pragma once

#include "platform/Types.h"

class ICallback;

// The delayed notifications of the game: 20 entries, due in seconds of the engine clock.
class TimedCallbackList {
public:
    static constexpr i32 kCapacity = 20;

    TimedCallbackList();
    TimedCallbackList(const TimedCallbackList&) = delete;
    TimedCallbackList& operator=(const TimedCallbackList&) = delete;
    // Cancels every pending entry.
    ~TimedCallbackList();

    // Takes the first free entry. When all are taken the registration is refused: the target
    // is told Cancel(arg) at once and the answer is false.
    bool Add(f32 delaySeconds, ICallback* target, void* arg);
    // Notifies, in index order, every entry that is due, freeing each after its Notify.
    void Update();
    // Cancels and frees every pending entry.
    void CancelAll();
    // Cancels and frees the pending entry of that target and cookie; false when none.
    bool Cancel(const ICallback* target, const void* arg);

    i32 PendingCount() const;

private:
    struct Entry {
        ICallback* target = nullptr;
        f32 due = 0.0f;
        void* arg = nullptr;
        bool firing = false;  // its Notify runs: taken, but no longer cancellable
    };

    f64 ElapsedSeconds() const;

    i64 start = 0;
    Entry entries[kCapacity];
};

extern TimedCallbackList* g_timedCallbacks;
