#pragma once

// Conditions of the if statement, on the current game's variables and items.
//
// A condition is clauses joined by "&" and "|", combined strictly left to right without
// precedence. The text splits at its "&" characters first and only then at "|", so
// "a==1|b==2&c==3" reads as (a == 2) and (c == 3).
bool EvalCondition(const char* condition);

// One clause: "name op number" with ==, !=, <, >, @= (some name.x holds it) and $= (none does),
// or "#item==take" and "#item!=take". Anything else is false.
bool EvalClause(const char* clause);
