/*
 * Defines the shared pointer to the game, null until it is set.
 */
#include "game/IGame.h"

IGame* g_game = nullptr;
