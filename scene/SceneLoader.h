#pragma once

#include "platform/DataPath.h"
