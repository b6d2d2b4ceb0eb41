#pragma once

#include "audio/WaveFormat.h"

#include <QString>

#include <cstdint>

// The external Ogg decoder ("oggdec", looked for as ExternalTool looks for
// tools), run from an Ogg file into a 16-bit PCM WAV file. Any thread.
namespace OggDecoder {

enum class Result {
    Decoded,     // the tool ended with status 0 and target exists
    CannotStart, // the tool is missing or would not start
    Failed,      // the tool failed, or claimed success and wrote nothing
    TooLong      // the samples passed maxDataBytes: see Decode
};

// Decodes source into target (an old target is deleted first). The tool may
// write at most maxDataBytes bytes of samples: it is stopped at its first
// write past them, target is removed, and *format (when given) receives the
// format of the samples it wrote. An Ogg file states no length the tool
// could be asked for, so the limit is met while decoding.
Result Decode(const QString& source, const QString& target, uint64_t maxDataBytes,
              WaveFormat* format = nullptr);

} // namespace OggDecoder
