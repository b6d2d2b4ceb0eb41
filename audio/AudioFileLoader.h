#pragma once

#include "audio/WaveDoc.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class IProgress;

// Opens any audio file the programs read (WAV, ring files and containers,
// MP3, WMA/ASF, Ogg) into a new clip: identifies it, unpacks containers,
// decodes through FFmpeg or the external Ogg decoder, and reads the WAV.
// Runs on a worker thread; everything it needs comes in by value, and its
// working files live in workFolder, which belongs to this one job.
namespace AudioFileLoader {

struct Result
{
    std::unique_ptr<CWaveDoc> clip; // none when the open failed
    QStringList messages;           // what to tell the user, in order
};

// The most bytes of samples decoding may give one clip: what its sample
// store and a WAV file hold, so that every clip can be saved.
constexpr uint64_t kMaxDecodedBytes = UINT32_MAX - 36;

// Decoded audio of more than maxDecodedBytes bytes is refused with a message
// that gives the longest music of its format that fits (decoding stops
// there, or does not start when the file states its length); WAV files read
// in place hold no more than a store anyway.
Result Load(const QString& source, const QString& workFolder, uint32_t startMs,
            IProgress* progress, uint64_t maxDecodedBytes = kMaxDecodedBytes);

} // namespace AudioFileLoader
