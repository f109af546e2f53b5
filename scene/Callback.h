#pragma once

// Completion of a wait (a timer, a sound, a movie, a fade). The cookie is the registrar's.
class ICallback {
public:
    virtual ~ICallback() = default;

    // The awaited event happened.
    virtual void Notify(void* arg) = 0;
    // The registration was dropped without the event.
    virtual void Cancel(void* /*arg*/) {}
};
