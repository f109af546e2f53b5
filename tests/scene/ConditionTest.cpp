/*
 * Checks EvalCondition, which reduces a condition string to true or false by reading game
 * variables and the state of items. A table of cases runs against one fixed set of variables and
 * items; the other tests use the plain script fixture to look at an item in the hand, the order of
 * variable reads and overlong names.
 */
#include "scene/Condition.h"

#include "tests/scene/ScriptFixture.h"

namespace {

struct ConditionCase {
    const char* condition;
    bool expected;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const ConditionCase& testCase, std::ostream* os)
{
    *os << "condition=" << (testCase.condition != nullptr ? testCase.condition : "null")
        << " expected=" << static_cast<int>(testCase.expected);
}

// Variables a=1, b=2, c=3, door.hall=2, door=5; the item lamp taken, the item key not.
class ConditionTest : public ScriptFixture, public testing::WithParamInterface<ConditionCase> {
protected:
    ConditionTest()
    {
        game.DeclareVariable("a", 1);
        game.DeclareVariable("b", 2);
        game.DeclareVariable("c", 3);
        game.DeclareVariable("door.hall", 2);
        // This value differs from door.hall so that the cases can tell the operators apart:
        // door@=2 holds and door@=5 does not, while door$=7 matches the sum 2 + 5.
        game.DeclareVariable("door", 5);
        LoadItems(R"(<item name="lamp" id="1"/><item name="key" id="2"/>)");
        items.AddToInventory(items.FindItem("lamp"));
    }
};

TEST_P(ConditionTest, Evaluates)
{
    EXPECT_EQ(EvalCondition(GetParam().condition), GetParam().expected) << GetParam().condition;
}

// An undeclared variable compares as 0 and an unknown item as not taken. The forms <=, >= and a
// single = never hold, so a<=3 is false although a is 1. In a==9|b==1&c==3 the first clause reads
// a == 1, which makes the whole true although neither a==9 nor b==1 holds.
INSTANTIATE_TEST_SUITE_P(Cases, ConditionTest, testing::Values(
    ConditionCase{"a==1", true},
    ConditionCase{"a!=1", false},
    ConditionCase{"b>1", true},
    ConditionCase{"b<2", false},
    ConditionCase{"A==1", true},
    // Left to right without precedence: ((a == 1) and (b == 2)) or (c == 3).
    ConditionCase{"a==1&b==2|c==3", true},
    ConditionCase{"a==0&b==2|c==3", true},
    ConditionCase{"a==0&b==2|c==0", false},
    // Split first at "&": the clause "a==1|b==2" reads a == 2, so the whole is (a == 2) and (c == 3).
    ConditionCase{"a==1|b==2&c==3", false},
    ConditionCase{"a==9|b==1&c==3", true},
    ConditionCase{"a == 1 | b == 2", true},
    ConditionCase{"a==1&&b==2", true},
    ConditionCase{"a==0||b==2", true},
    ConditionCase{"undeclared>0", false},
    ConditionCase{"undeclared<1", true},
    ConditionCase{"a<=3", false},
    ConditionCase{"a>=0", false},
    ConditionCase{"a=1", false},
    ConditionCase{"a", false},
    ConditionCase{"==1", false},
    ConditionCase{"a==", false},
    ConditionCase{"a==b", false},
    ConditionCase{"door@=2", true},
    ConditionCase{"door@=5", false},
    ConditionCase{"door$=2", false},
    ConditionCase{"door$=7", true},
    ConditionCase{"#lamp==take", true},
    ConditionCase{"#LAMP!=take", false},
    ConditionCase{"#key==take", false},
    ConditionCase{"#key!=TAKE", true},
    ConditionCase{"#ghost==take", false},
    ConditionCase{"#ghost!=take", true},
    ConditionCase{"#lamp>0", false},
    ConditionCase{"", false}));

TEST_F(ScriptFixture, AnItemTakenToTheHandCountsAsTaken)
{
    LoadItems(R"(<item name="lamp" id="1"/>)");
    EXPECT_FALSE(EvalCondition("#lamp==take"));
    items.TakeToHand(items.FindItem("lamp"));
    EXPECT_TRUE(EvalCondition("#lamp==take"));
}

TEST_F(ScriptFixture, EveryClauseIsEvaluated)
{
    EvalCondition("a==1|b==2|c==3");
    // Comparing the whole list also catches a variable that is read twice or out of order.
    EXPECT_EQ(game.Calls(), (std::vector<std::string>{"GetVariable(a)", "GetVariable(b)", "GetVariable(c)"}));
}

TEST_F(ScriptFixture, AClauseLongerThanANameIsCutAndStaysSafe)
{
    // Each clause is 303 characters long, so both the first and the last clause of the condition
    // exceed the name limit.
    const std::string name(300, 'x');
    EXPECT_FALSE(EvalCondition((name + "==1&" + name + "==1").c_str()));
}

}  // namespace
