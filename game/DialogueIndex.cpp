#include "game/DialogueIndex.h"

DialogueIndex* g_dialogueIndex = nullptr;
