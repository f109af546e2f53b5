#include "game/Phone.h"

Phone* g_phone = nullptr;
