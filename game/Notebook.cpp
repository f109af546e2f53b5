#include "game/Notebook.h"

Notebook* g_notebook = nullptr;

void Notebook::AddNote(const char* /*id*/, i32 /*day*/, bool /*flash*/) {}
