/*
 * Evaluates script conditions to a bool. EvalCondition cuts the text at its joiners and folds each
 * clause's result into a running one. EvalClause parses a clause into a left name, an operator and
 * a right text, then compares an item's inventory flag or a game variable. Nothing is kept between
 * calls, so the answer follows the current g_game and g_itemTable.
 */
#include "scene/Condition.h"

#include "game/IGame.h"
#include "game/ItemTable.h"
#include "platform/Text.h"
#include "platform/Types.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

enum class Combine { None, And, Or };
enum class Operator { None, Equal, NotEqual, Less, Greater, ClassHas, ClassHasNot };

struct Clause {
    char left[kNameFieldSize] = {};
    char right[kNameFieldSize] = {};
    Operator op = Operator::None;
};

// Characters beyond kNameFieldSize - 1 are dropped, so the side stays terminated however long the
// text is.
void AppendBounded(char (&side)[kNameFieldSize], const char c)
{
    const std::size_t length = std::strlen(side);
    if (length + 1 < kNameFieldSize) {
        side[length] = c;
        side[length + 1] = '\0';
    }
}

// Operators of two characters whose second must be "="; null for other characters.
Operator PairOperator(const char c)
{
    switch (c) {
    case '=':
        return Operator::Equal;
    case '!':
        return Operator::NotEqual;
    case '@':
        return Operator::ClassHas;
    case '$':
        return Operator::ClassHasNot;
    default:
        return Operator::None;
    }
}

// Spaces are skipped everywhere, even inside names. A later operator replaces an earlier one and
// clears the right side: "a==1|b==2" passed in whole ends as left "a", right "2".
bool ReadClause(const char* text, Clause& clause)
{
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == ' ') {
            continue;
        }
        Operator op = PairOperator(*c);
        if (op != Operator::None) {
            // The first of a pair without its "=" fails the clause. That includes "a<=3": "<" is
            // taken alone, then "=" is followed by "3".
            if (c[1] != '=') {
                return false;
            }
            ++c;
        } else if (*c == '<') {
            op = Operator::Less;
        } else if (*c == '>') {
            op = Operator::Greater;
        }
        if (op != Operator::None) {
            clause.op = op;
            clause.right[0] = '\0';
            continue;
        }
        AppendBounded(clause.op == Operator::None ? clause.left : clause.right, *c);
    }
    return true;
}

// The C library's atoi, saturating where it would overflow.
i32 ToInteger(const char* text)
{
    // Parsing stops at the first character that is no digit: "12x" gives 12, and text without a
    // number gives 0.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<i32>(value);
}

bool EvalItemClause(const Clause& clause)
{
    // Skips the leading "#". An unknown item or a missing table counts as not taken, so
    // "#lamp!=take" is then true.
    const Item* item = g_itemTable != nullptr ? g_itemTable->FindItem(clause.left + 1) : nullptr;
    const bool taken = item != nullptr && item->inInventory;
    const bool wanted = EqualsNoCase(clause.right, "take");
    switch (clause.op) {
    case Operator::Equal:
        return taken == wanted;
    case Operator::NotEqual:
        return taken != wanted;
    default:
        return false;
    }
}

bool EvalVariableClause(const Clause& clause)
{
    const i32 number = ToInteger(clause.right);
    // Without a game the variable reads as 0, so "a==0" holds.
    const i32 value = g_game != nullptr ? g_game->GetVariable(clause.left) : 0;
    switch (clause.op) {
    case Operator::Equal:
        return value == number;
    case Operator::NotEqual:
        return value != number;
    case Operator::Less:
        return value < number;
    case Operator::Greater:
        return value > number;
    case Operator::ClassHas:
        return g_game != nullptr && g_game->ClassHasValue(clause.left, number);
    case Operator::ClassHasNot:
        return !(g_game != nullptr && g_game->ClassHasValue(clause.left, number));
    default:
        return false;
    }
}

bool CombineWith(const Combine pending, const bool result, const bool clause)
{
    switch (pending) {
    case Combine::And:
        return result && clause;
    case Combine::Or:
        return result || clause;
    // The first clause has nothing to combine with, so its own result stands.
    default:
        return clause;
    }
}

}  // namespace

bool EvalClause(const char* text)
{
    if (text == nullptr) {
        return false;
    }
    Clause clause;
    if (!ReadClause(text, clause) || clause.op == Operator::None || clause.left[0] == '\0' ||
        clause.right[0] == '\0') {
        return false;
    }
    if (clause.left[0] == '#') {
        return EvalItemClause(clause);
    }
    return EvalVariableClause(clause);
}

bool EvalCondition(const char* condition)
{
    if (condition == nullptr) {
        return false;
    }
    const char* rest = condition;
    bool result = false;
    Combine pending = Combine::None;
    for (;;) {
        // A "|" before the next "&" stays inside the clause handed to EvalClause.
        const char* split = std::strchr(rest, '&');
        if (split == nullptr) {
            split = std::strchr(rest, '|');
        }
        if (split == nullptr) {
            break;
        }
        char clause[kNameFieldSize] = {};
        const std::size_t length = static_cast<std::size_t>(split - rest);
        // An overlong clause is cut; the zeroed buffer supplies the terminator.
        const std::size_t kept = length < kNameFieldSize - 1 ? length : kNameFieldSize - 1;
        std::memcpy(clause, rest, kept);
        result = CombineWith(pending, result, EvalClause(clause));
        pending = *split == '&' ? Combine::And : Combine::Or;
        rest = split;
        // A run such as "&&" counts as one joiner, and its first character decides which.
        while (*rest == '&' || *rest == '|' || *rest == '\\') {
            ++rest;
        }
    }
    // The text after the last joiner; if it is empty it counts as false, so "a==1&" is false while
    // "a==1|" keeps the result of a==1.
    return CombineWith(pending, result, EvalClause(rest));
}
