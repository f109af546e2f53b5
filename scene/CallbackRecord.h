#pragma once

class CommandList;
class SceneNode;

// The cookie of a script callback: the function to run later on its node. Linked into its
// owner's list while alive, so that a node destroyed first detaches it (owner null: runs nothing).
class CallbackRecord {
public:
    CallbackRecord(SceneNode* owner, const CommandList* function, bool global);
    CallbackRecord(const CallbackRecord&) = delete;
    CallbackRecord& operator=(const CallbackRecord&) = delete;
    ~CallbackRecord();

    SceneNode* Owner() const { return owner; }
    const CommandList* Function() const { return function; }
    bool IsGlobal() const { return global; }

    // Forgets the owner; called by the owner's destructor.
    void Detach();

private:
    friend class SceneNode;

    SceneNode* owner;
    const CommandList* function;
    bool global;
    CallbackRecord* previous = nullptr;
    CallbackRecord* next = nullptr;
};
