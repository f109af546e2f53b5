#pragma once

// The game's save values are the platform's save-file values.
#include "platform/SaveValues.h"
