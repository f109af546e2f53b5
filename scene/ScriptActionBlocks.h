#pragma once

#include "scene/CommandList.h"
#include "scene/ScriptAction.h"

#include <vector>

// The block records: conditions, branches, use tests, random choices and switches.

// Runs its body when the condition holds; without a condition it never runs.
struct IfAction : ScriptRecord<ScriptActionType::If> {
    CommandList body;
    OwnedText exp;
};

// Its if and else records; the first true if, or the first else, runs.
struct IfElseAction : ScriptRecord<ScriptActionType::IfElse> {
    CommandList branches;
};

struct ElseAction : ScriptRecord<ScriptActionType::Else> {
    CommandList body;
};

// Run only by the use test of a hotspot, for the item in hand.
struct UseTestAction : ScriptRecord<ScriptActionType::UseTest> {
    CommandList body;
    ScriptName item = {};
};

// One rnd child of a random block: runs when the draw lies in [min, max].
struct RandomBranch {
    CommandList body;
    i32 min = 0;
    i32 max = 0;
};

struct RandomAction : ScriptRecord<ScriptActionType::Random> {
    std::vector<RandomBranch> branches;
    i32 min = 0;
    i32 max = 0;
};

// Runs the first case whose val equals the variable; no default case.
struct SwitchAction : ScriptRecord<ScriptActionType::Switch> {
    CommandList cases;
    OwnedText var;
};

struct CaseAction : ScriptRecord<ScriptActionType::Case> {
    CommandList body;
    i32 val = 0;
};
