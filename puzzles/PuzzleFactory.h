#pragma once

class SceneNode;

// The puzzle node for the key of a "puzzle_<key>" node file (ASCII case ignored); null for a key
// that is none of the puzzles, and when memory runs out.
SceneNode* CreatePuzzle(const char* key);
