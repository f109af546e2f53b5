/*
 * Checks how events reach script code: an item used on a hotspot, an object picked up or combined,
 * a menu choice, and a function called by name. The node looks for a statement or function of its
 * own first and turns to an adopted scene script only when it finds none; RecordingScript writes
 * those requests into scriptCalls. Queries beginning with Has ask the same question as the
 * matching run without carrying anything out. The later tests cover the search order of the
 * function tables, the limit on nested calls and the statements that choose a function by a
 * result.
 */
#include "scene/SceneNode.h"

#include "tests/scene/RecordingScript.h"
#include "tests/scene/ScriptFixture.h"

namespace {

using Calls = std::vector<std::string>;

TEST_F(ScriptFixture, UseTestRunsTheBodyForTheHeldItemOnly)
{
    // The step 9 outside the use_test must not show up: a use test runs the matching body, not the
    // whole hotspot list.
    const CommandList hotspot = Parse(R"(<cmd name="set_step" id="9"/><use_test item="Lamp"><cmd name="set_step" id="1"/></use_test>)"
                                      R"(<use_test item="key"><cmd name="set_step" id="2"/></use_test>)");
    EXPECT_TRUE(node->HasUseTest("lamp", &hotspot));
    EXPECT_TRUE(node->RunUseTest("lamp", &hotspot));
    EXPECT_EQ(node->Calls(), Calls{"SetStepSound(1)"});
    node->ClearCalls();
    EXPECT_FALSE(node->HasUseTest("rope", &hotspot));
    EXPECT_FALSE(node->RunUseTest("rope", &hotspot));
    EXPECT_TRUE(node->Calls().empty());
}

TEST_F(ScriptFixture, AProgramStatementHandsTheUseTestToTheSceneScript)
{
    Calls scriptCalls;
    auto* script = new RecordingScript(scriptCalls);
    node->AdoptScript(script);
    // "lamp" has a use_test of its own and never reaches the script, while "rope" has none and
    // falls through to the program statement, whose cmd text goes along as the second argument.
    const CommandList hotspot = Parse(R"(<use_test item="lamp"><cmd name="set_step" id="1"/></use_test><cmd name="program" cmd="door"/>)");
    EXPECT_TRUE(node->RunUseTest("lamp", &hotspot));
    EXPECT_TRUE(node->RunUseTest("rope", &hotspot));
    script->canUse = false;
    EXPECT_FALSE(node->HasUseTest("rope", &hotspot));
    // No entry for the lamp appears, though the program statement stands in the same list.
    EXPECT_EQ(scriptCalls, (Calls{"UseItem(rope,door)", "CanUseItem(rope,door)"}));
    EXPECT_EQ(script->Owner(), node.get());
}

TEST_F(ScriptFixture, WithoutASceneScriptAProgramStatementIsPassedOver)
{
    const CommandList hotspot = Parse(R"(<cmd name="program" cmd="door"/><use_test item="lamp"/>)");
    // The program statement comes first and does not end the search, and a use_test with an empty
    // body still counts as handled.
    EXPECT_TRUE(node->RunUseTest("LAMP", &hotspot));
    EXPECT_FALSE(node->RunUseTest("rope", &hotspot));
}

TEST_F(ScriptFixture, EventsRunTheFunctionsTheirNamesBuild)
{
    // Spaces inside the brackets and the case of letters do not matter, so "PickObject( lamp )"
    // answers a pick of "LAMP". The raw strings need the x delimiter because the names end in a
    // bracket and a quote, which would close a plain raw string.
    LoadFunctions(R"x(<function name="PickObject( lamp )"><cmd name="set_step" id="1"/></function>)x"
                  R"x(<function name="CombineWithObject(door, key)"><cmd name="set_step" id="2"/></function>)x"
                  R"x(<function name="SelectDialogue(dialogue,2)"><cmd name="set_step" id="3"/></function>)x");
    EXPECT_TRUE(node->OnPickObject("LAMP"));
    EXPECT_FALSE(node->OnPickObject("vase"));
    // The name is built with the arguments swapped: the event (key, door) looks for
    // CombineWithObject(door,key). That is why the reversed call below finds nothing.
    EXPECT_TRUE(node->HasCombineWithObject("key", "door"));
    EXPECT_TRUE(node->OnCombineWithObject("key", "door"));
    EXPECT_FALSE(node->OnCombineWithObject("door", "key"));
    node->OnMenuSelect("dialogue", 2);
    EXPECT_EQ(node->Calls(), (Calls{"SetStepSound(1)", "SetStepSound(2)", "SetStepSound(3)"}));
}

TEST_F(ScriptFixture, EventsWithoutAFunctionAskTheSceneScript)
{
    Calls scriptCalls;
    node->AdoptScript(new RecordingScript(scriptCalls));
    EXPECT_TRUE(node->HasCombineWithObject("key", "door"));
    EXPECT_TRUE(node->OnCombineWithObject("key", "door"));
    node->OnMenuSelect("dialogue", 1);
    // The script receives the arguments in the order of the event, not in the swapped order used
    // for function names.
    EXPECT_EQ(scriptCalls, (Calls{"CanUseItem(key,door)", "UseItem(key,door)", "OnMenuSelect(dialogue,1)"}));
}

TEST_F(ScriptFixture, EventNamesTooLongForANameFindNothing)
{
    // The brackets and "PickObject" add 12 characters to the 95, so the name has 107. It is not
    // found even though a function is declared under exactly that text.
    const std::string object(95, 'o');
    LoadFunctions("<function name=\"PickObject(" + object + ")\"><cmd name=\"set_step\" id=\"1\"/></function>");
    EXPECT_FALSE(node->OnPickObject(object.c_str()));
    EXPECT_FALSE(node->OnPickObject(std::string(500, 'o').c_str()));
    EXPECT_TRUE(node->Calls().empty());
}

TEST_F(ScriptFixture, FunctionsComeFromTheNodeThenTheScene)
{
    // "open" exists in both tables with different steps, 1 and 8, so the result shows that the
    // node's function hides the scene's.
    LoadFunctions(R"(<function name="open"><cmd name="set_step" id="1"/></function>)");
    TiXmlDocument document;
    document.Parse(R"(<functions><function name="open"><cmd name="set_step" id="8"/></function>)"
                   R"(<function name="close"><cmd name="set_step" id="9"/></function></functions>)");
    FunctionTable sceneFunctions;
    sceneFunctions.Load(document.RootElement());
    node->SetSceneFunctions(&sceneFunctions);
    // The call of "missing" adds no record and does not stop the list.
    Run(R"(<cmd name="call" func="OPEN"/><cmd name="call" func="close"/><cmd name="call" func="missing"/>)");
    EXPECT_EQ(node->Calls(), (Calls{"SetStepSound(1)", "SetStepSound(9)"}));
    EXPECT_FALSE(node->CallFunction("missing"));
}

TEST_F(ScriptFixture, AFunctionCallingItselfStopsAtTheDepthLimit)
{
    game.DeclareVariable("depth", 0);
    // The variable is raised before the nested call, so it counts the levels that were entered.
    LoadFunctions(R"(<function name="loop"><cmd name="inc_var" var="depth"/><cmd name="call" func="loop"/></function>)");
    EXPECT_TRUE(node->CallFunction("loop"));
    EXPECT_EQ(game.Variable("depth"), SceneNode::kMaxCallDepth);
    // A second full run shows that the depth goes back to its start after the limit was hit;
    // otherwise the total would stay below twice the limit.
    EXPECT_TRUE(node->CallFunction("loop"));
    EXPECT_EQ(game.Variable("depth"), 2 * SceneNode::kMaxCallDepth);
}

TEST_F(ScriptFixture, NarrationFlagAndDialogueErrorRunTheirFunctions)
{
    TiXmlDocument document;
    document.Parse(R"(<n><narration name="greet"/><narration name="bye"/></n>)");
    narrations.Parse(document.RootElement());
    narrations.Find("greet")->played = true;
    LoadFunctions(R"(<function name="yes"><cmd name="set_step" id="1"/></function>)"
                  R"(<function name="no"><cmd name="set_step" id="0"/></function>)");
    // A played narration takes the "true" function and an unplayed one the "false" function; an
    // unknown id counts as unplayed. The fourth statement finds its narration played but names no
    // function for that, so four statements make three calls.
    Run(R"(<cmd name="check_narr_flag" id="GREET" true="yes" false="no"/>)"
        R"(<cmd name="check_narr_flag" id="bye" true="yes" false="no"/>)"
        R"(<cmd name="check_narr_flag" id="unknown" true="yes" false="no"/>)"
        R"(<cmd name="check_narr_flag" id="greet" false="no"/>)");
    EXPECT_EQ(node->Calls(), (Calls{"SetStepSound(1)", "SetStepSound(0)", "SetStepSound(0)"}));
    node->ClearCalls();
    // Makes the fake game refuse the dialogue, which is what sends the statement to its error
    // function.
    game.openDialogueAnswer = false;
    Run(R"(<cmd name="open_dialogue" id="prof" error="no"/>)");
    EXPECT_EQ(node->Calls(), Calls{"SetStepSound(0)"});
}

}  // namespace
