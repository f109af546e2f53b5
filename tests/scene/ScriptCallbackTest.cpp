/*
 * Checks when a callback named by a statement's cback attribute runs: from the timer list, at the
 * end of a movie or fade, or as the deferred call. A typical test gives the fixture's node a few
 * functions, runs statements with Run, and then moves things on by hand through clock.Advance and
 * timers->Update, game.FinishMovie, scene.FinishFade or RunDeferredCall. The functions only set a
 * step sound, so the node's recorded calls tell which of them ran and how often. The last test
 * turns from callbacks to the postponed deletion of a node.
 */
#include "scene/SceneNode.h"

#include "scene/Callback.h"
#include "tests/scene/RecordingScript.h"
#include "tests/scene/ScriptFixture.h"

namespace {

using Calls = std::vector<std::string>;

// A timer's function runs on its node while that node is current; after the node is left only
// a function named with "g_" (any case) still runs.
TEST_F(ScriptFixture, TimerCallbacksRunOnTheCurrentNodeOrWhenGlobal)
{
    LoadFunctions(R"(<function name="later"><cmd name="set_step" id="1"/></function>)"
                  R"(<function name="G_later"><cmd name="set_step" id="2"/></function>)");
    // The function is declared as G_later and asked for as g_LATER, so the lookup has to ignore
    // case as well as the prefix test.
    Run(R"(<cmd name="timer" time="2" cback="later"/><cmd name="timer" time="2" cback="g_LATER"/>)");
    clock.Advance(1.0);
    timers->Update();
    EXPECT_TRUE(node->Calls().empty());
    // The clock now stands at 2.5 seconds, past the 2 seconds both timers asked for; at 1.0
    // nothing was due.
    clock.Advance(1.5);
    timers->Update();
    EXPECT_EQ(node->Calls(), (Calls{"SetStepSound(1)", "SetStepSound(2)"}));

    node->ClearCalls();
    Run(R"(<cmd name="timer" time="1" cback="later"/><cmd name="timer" time="1" cback="g_later"/>)"
        R"(<cmd name="timer" time="1" cback="missing"/><cmd name="timer" time="1"/>)");
    // The count is of entries on the list, not of functions that will run: four statements leave
    // three entries, and only two of the statements name an existing function.
    EXPECT_EQ(timers->PendingCount(), 3);
    scene.SetCurrentNode(nullptr);
    clock.Advance(1.0);
    timers->Update();
    // The entry for "later" is used up although its function is skipped, which is why nothing
    // stays pending.
    EXPECT_EQ(node->Calls(), Calls{"SetStepSound(2)"});
    EXPECT_EQ(timers->PendingCount(), 0);
}

TEST_F(ScriptFixture, ACallbackRefusedByAFullTimerListIsFreed)
{
    // The list is filled with a callback on the stack, which shows that it does not delete what is
    // handed to Add.
    class Idle : public ICallback {
    public:
        void Notify(void*) override {}
    } idle;
    for (int index = 0; index < TimedCallbackList::kCapacity; ++index) {
        timers->Add(100.0f, &idle, nullptr);
    }
    LoadFunctions(R"(<function name="later"><cmd name="set_step" id="1"/></function>)");
    Run(R"(<cmd name="timer" time="1" cback="later"/>)");
    // The count shows the refusal; the release of the refused callback would show only in a run
    // that checks for leaks.
    EXPECT_EQ(timers->PendingCount(), TimedCallbackList::kCapacity);
    // The list outlives this function and still points to the local idle object, so the entries
    // have to go first.
    timers->CancelAll();
}

TEST_F(ScriptFixture, TurnAndNarrationCallbacksWaitOnTheTimerList)
{
    LoadFunctions(R"(<function name="turned"><cmd name="set_step" id="1"/></function>)");
    scene.turnSeconds = 2.0f;
    Run(R"(<cmd name="rotate_to" rot="0,90" cback="turned"/><cmd name="play_narr" id="hello" cback="turned"/>)");
    // The statement gives degrees and the scene receives radians: 90 becomes 1.5708.
    EXPECT_EQ(scene.Calls(), Calls{"TurnTo(0,1.5708)"});
    EXPECT_EQ(timers->PendingCount(), 2);
    // The clock has not moved, so only the narration's callback is due; that of the turn waits for
    // the two seconds of turnSeconds.
    timers->Update();
    EXPECT_EQ(node->Calls(), Calls{"SetStepSound(1)"});
    clock.Advance(2.0);
    timers->Update();
    EXPECT_EQ(node->Calls(), (Calls{"SetStepSound(1)", "SetStepSound(1)"}));
}

TEST_F(ScriptFixture, MovieAndFadeCallbacksRunWhenTheyEnd)
{
    LoadFunctions(R"(<function name="after"><cmd name="set_step" id="1"/></function>)");
    Run(R"(<cmd name="play_movie" movie="m" cback="after"/><cmd name="fade" type="out" cback="after"/>)");
    // Neither callback may run at the statement itself: the fake game and fake scene keep them
    // until the test ends the movie and the fade.
    EXPECT_TRUE(node->Calls().empty());
    game.FinishMovie();
    scene.FinishFade();
    EXPECT_EQ(node->Calls(), (Calls{"SetStepSound(1)", "SetStepSound(1)"}));
}

TEST_F(ScriptFixture, ADestroyedNodeGetsNoCallback)
{
    // The "g_" name would run even on a node that is no longer current, so only the node's
    // destruction can silence it here.
    LoadFunctions(R"(<function name="g_after"><cmd name="set_step" id="1"/></function>)");
    Run(R"(<cmd name="timer" time="1" cback="g_after"/><cmd name="play_movie" movie="m" cback="g_after"/>)"
        R"(<cmd name="fade" type="out" cback="g_after"/><cmd name="show_docu" doc="d" cback="g_after"/>)");
    // Only the timer statement uses the timer list; the movie, the fade and the document wait
    // elsewhere.
    EXPECT_EQ(timers->PendingCount(), 1);
    node.reset();
    EXPECT_EQ(timers->PendingCount(), 0);
    // The node's record died with it, so there is nothing left to compare: the waiting callbacks
    // just have to end without touching the node.
    game.FinishMovie();
    scene.FinishFade();
    RunDeferredCall();
    clock.Advance(2.0);
    timers->Update();
}

TEST_F(ScriptFixture, TheDeferredCallRunsOnceAndTheNewestWins)
{
    LoadFunctions(R"(<function name="first"><cmd name="set_step" id="1"/></function>)"
                  R"(<function name="second"><cmd name="set_step" id="2"/></function>)");
    // There is one place for a deferred call: "second" replaces "first", while "missing" names no
    // function and leaves "second" in place.
    Run(R"(<cmd name="show_docu" doc="letter" cback="first"/><cmd name="show_obj" obj="vase" cback="second"/>)"
        R"(<cmd name="show_docu" doc="other" cback="missing"/>)");
    EXPECT_TRUE(node->Calls().empty());
    // Unlike a timer's function, the deferred one runs without a "g_" name after its node was
    // left.
    scene.SetCurrentNode(nullptr);
    RunDeferredCall();
    RunDeferredCall();
    EXPECT_EQ(node->Calls(), Calls{"SetStepSound(2)"});
}

// A node whose list replaces it is deleted only at DeletePending, after the list has finished.
TEST_F(ScriptFixture, ANodeReplacedByItsOwnListIsDeletedAfterTheList)
{
    Calls scriptCalls;
    auto* script = new RecordingScript(scriptCalls);
    // DeletePending will delete the node, so the unique_ptr has to give it up or it would be
    // deleted twice.
    RecordingNode* doomed = node.release();
    doomed->AdoptScript(script);
    // Runs in the middle of the list, at its program statement, and asks for the deletion at the
    // worst moment.
    script->onProgram = [doomed] {
        SceneNode::DeleteLater(doomed);
        SceneNode::DeletePending();
    };
    const int destroyedBefore = RecordingNode::destroyed;
    const CommandList list = Parse(R"(<cmd name="program" cmd="open_view"/><cmd name="set_step" id="7"/>)");
    doomed->RunCommands(&list);
    EXPECT_EQ(doomed->Calls(), Calls{"SetStepSound(7)"});
    EXPECT_EQ(RecordingNode::destroyed, destroyedBefore);
    SceneNode::DeletePending();
    EXPECT_EQ(RecordingNode::destroyed, destroyedBefore + 1);
}

}  // namespace
