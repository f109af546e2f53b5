#include "game/GlobalsTable.h"

GlobalsTable* g_globals = nullptr;
