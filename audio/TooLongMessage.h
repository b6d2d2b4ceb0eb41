#pragma once

#include "audio/WaveFormat.h"

#include <QString>

#include <cstdint>

// What an editor tells the user about music whose samples pass its limit:
// that it is too long, and the longest music of that format maxBytes bytes
// of samples hold, in whole minutes (rounded down). Both programs' editors
// use it, each with its own limit.
QString TooLongMessage(const WaveFormat& format, uint64_t maxBytes);
