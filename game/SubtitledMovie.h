#pragma once

class ICallback;

// The full-screen movie with subtitles. Stand-in until subtitled movies are built: no movie
// opens, so none is ever open.
class SubtitledMovie {
public:
    void SetBaseDir(const char* /*levelDir*/) {}
    // Plays at once; false when the movie cannot be opened.
    bool Play(const char* /*name*/, ICallback* /*callback*/, void* /*arg*/, bool /*loop*/) { return false; }
    // Opens it to be started later with Start; false when it cannot be opened.
    bool Open(const char* /*name*/, ICallback* /*callback*/, void* /*arg*/) { return false; }
    void Start(bool /*loop*/) {}
    // Draws the current picture; the movie closes when it has ended.
    void Update() {}
    bool IsOpen() const { return false; }
    bool HasSubtitles() const { return false; }
};
