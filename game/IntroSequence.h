#pragma once

// The adventure's intro. Stand-in until the intro is built: no adventure has one.
class IntroSequence {
public:
    // True when the level has an intro; it is pending from then on.
    bool Load(const char* /*levelDir*/) { return false; }
    // Plays the intro; it stops being pending when it has ended.
    void Update() {}
    bool IsPending() const { return false; }
    bool HasSubtitles() const { return false; }
};
