#pragma once

class SceneNode;

// Makes the puzzle node of a "puzzle_<key>" node file; null for a key it does not know.
using PuzzleFactory = SceneNode* (*)(const char* key);

// The puzzle factory the node loader asks; null (the default) knows no puzzle.
void SetPuzzleFactory(PuzzleFactory factory);

// A node from its node file, by the root's "type": "pano", "stand" or "puzzle_<key>" (ASCII case
// ignored). The node has its name and folder and has read its file; the caller sets its scene,
// rotation, scene functions and script. Null when the file cannot be read or the type is unknown.
SceneNode* LoadSceneNode(const char* name, const char* path);
