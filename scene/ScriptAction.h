#pragma once

#include "platform/Types.h"

#include <optional>
#include <string>

// Record kinds of the script language; the numbers are fixed (the executor switches on them).
enum class ScriptActionType : i32 {
    Walk = 1,
    WalkScene = 2,
    Play = 3,
    Program = 4,
    ObjectVisible = 5,
    ObjectCursor = 6,
    PlayMusic = 7,
    StopMusic = 8,
    LightSet = 9,
    NarrationFlag = 10,
    PlaySound = 11,
    RotationDisable = 12,
    ShowDocument = 13,
    TakeDocument = 14,
    SetStep = 15,
    If = 16,
    IfElse = 17,
    Else = 18,
    SetVariable = 19,
    IncrementVariable = 20,
    DecrementVariable = 21,
    StepBack = 24,
    SetLayer = 25,
    PlayLayer = 26,
    UseTest = 27,
    RemoveItem = 28,
    TakeItem = 29,
    SetCursor = 30,
    DisableHotspots = 31,
    EnableHotspots = 32,
    LoadSubView = 33,
    PlayNarration = 34,
    Call = 35,
    Random = 36,
    Timer = 37,
    EmptyHand = 38,
    LoadNode = 39,
    FinishLevel = 40,
    RotateTo = 41,
    SendMessage = 42,
    ShowObject = 43,
    PlayMovie = 44,
    PlayObjectAnimation = 45,
    LockScreen = 46,
    DefaultLoop = 47,
    OpenInventory = 48,
    CloseInventory = 49,
    WalkBack = 50,
    SetFrame = 51,
    SetLocator = 52,
    PlaySfx = 53,
    StopSfx = 54,
    Switch = 55,
    Case = 56,
    OpenDialogue = 57,
    PauseMusic = 58,
    Fade = 59,
    SetRotate = 60,
    ObjectMeshVisible = 61,
    SetBackNode = 62,
    OpenMap = 63,
    PlayStream = 64,
    RegisterNote = 65,
    EnableMap = 66,
    FlashMenu = 67,
    Phone = 68,
    PhoneStatus = 69,
    Interface = 70,
    CheckNarrationFlag = 71,
    SetVariableRandom = 72,
};

// A text field of a record: at most 99 characters and the terminating zero.
using ScriptName = char[kNameFieldSize];
// An owned text of a record: absent when the attribute was.
using OwnedText = std::optional<std::string>;

// Base of every parsed statement. Records are made once by the parser and never change.
class ScriptAction {
public:
    explicit ScriptAction(const ScriptActionType type) : type(type) {}
    ScriptAction(const ScriptAction&) = delete;
    ScriptAction& operator=(const ScriptAction&) = delete;
    virtual ~ScriptAction() = default;

    ScriptActionType Type() const { return type; }

private:
    ScriptActionType type;
};

// A statement that names a script function to run later.
class CallbackAction : public ScriptAction {
public:
    using ScriptAction::ScriptAction;

    OwnedText cback;
};

// The record of one kind: ScriptRecord<ScriptActionType::Walk> and its fields.
template <ScriptActionType kType, class Base = ScriptAction>
struct ScriptRecord : Base {
    static constexpr ScriptActionType kKind = kType;
    ScriptRecord() : Base(kType) {}
};

// The record as its kind; the caller has checked the type.
template <class Record>
const Record& RecordAs(const ScriptAction& action)
{
    return static_cast<const Record&>(action);
}

// The record as its kind, or null when it is of another kind.
template <class Record>
const Record* RecordIf(const ScriptAction& action)
{
    if (action.Type() != Record::kKind) {
        return nullptr;
    }
    return &static_cast<const Record&>(action);
}
