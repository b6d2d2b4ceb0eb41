#pragma once

#include "audio/WaveFormat.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The RIFF/WAVE walk both WAV readers share: the "RIFF" and "WAVE" tests, the
// chunk walk on 64-bit positions bounded by the file's length, the 16-byte
// format record with its consistency checks, and the first "data" chunk after
// each "fmt " chunk. Chunk sizes are used as they stand; a data chunk's size
// is clamped to the bytes present and cut to whole sample frames, and a data
// chunk that says 0 or 0xFFFFFFFF bytes (a file written to a pipe, whose
// writer could not go back to fill in its size) holds the rest of the file,
// as decoders read it. A file whose only data chunk lies before its format
// record hands that chunk over with the last record. The headers are read through a
// window of the file, so long runs of small or empty chunks cost no more than
// reading the file once. Only regular files are read.
enum class WaveWalkStatus {
    kOk,
    kCannotOpen, // missing, unreadable or not a regular file
    kNotRiff,    // no "RIFF" at the start: the readers tell the user
    kRefused     // not WAVE, a broken or inconsistent format record, or the handler said no
};

// Called once, for the pair that wins: the last format record with the first
// data chunk behind it. It gets the open file, the data's offset and its size
// in bytes (which may pass what 32 bits hold). The pairs it replaces are
// neither read nor measured, but one of a tag other than PCM, A-law and mu-law
// refuses the file, as the readers refuse such data. Returning false ends
// the walk as kRefused.
using WaveDataHandler =
    std::function<bool(const WaveFormat& format, int fd, uint64_t offset, uint64_t size)>;

// Walks path. When a format record was seen but no data chunk at all,
// formatWithoutData (when given) receives the last record.
WaveWalkStatus WalkWaveFile(const QString& path, const WaveDataHandler& onData,
                            std::optional<WaveFormat>* formatWithoutData = nullptr);

// Whether a PCM, A-law or mu-law record describes samples that can be read as
// it says. Other tags pass here: the walk refuses the file when a pair of
// such a tag is replaced by a later one, and the readers refuse the pair
// that wins.
bool IsConsistentWaveFormat(const WaveFormat& format);

// The record of the samples the decoder takes from a WAV file (RIFF, RF64
// or BW64), when they are integer or float PCM whose frames the record
// gives: the extensible record's subformat as the tag, and the bits field,
// the width of the samples' container, however many of its bits the record
// calls valid. The decoder reads the samples at that width, and
// ChooseWaveOpening measures them by it. None for anything else (G.711,
// compressed samples, a block alignment that is not one frame).
std::optional<WaveFormat> DecodedPcmRecord(const QString& path);

// How the programs open a file identified as WAV. The WAV reader takes PCM,
// A-law and mu-law of 8 or 16 bits and one or two channels in a RIFF file;
// whatever else FFmpeg decodes (more bits, float, the extensible record,
// more channels, RF64) goes through the decoder into the program's format.
// So does a file in which the reader finds no whole sample frame, for the
// decoder to say whether it holds any audio; it is measured as the decoder
// reads it, which may find samples the reader missed (behind the pad byte
// of a chunk of odd size).
enum class WaveOpening {
    kRead,            // the WAV reader takes it
    kDecode,          // the reader's rules refuse it
    kDecodeNoSamples, // the reader finds no samples in it
    kCannotOpen,      // missing, unreadable or not a regular file
    kTooLong,         // its samples, read or decoded, would pass maxBytes
};

// Walks path's headers (no samples are read) to choose. The samples a WAV
// holds are known from its headers and the file's length: when reading them,
// or decoding them to the decoder's format (WmaToWavConverter::DecodedFormat),
// would give more than maxBytes bytes, the answer is kTooLong and clipFormat
// (when given) receives the format they would have had. Samples that are
// decoded are measured where the decoder finds them (its first format record
// and last data chunk; RF64 and BW64 state their size in the "ds64" chunk),
// a stated size counting only the bytes present: PCM of whole bytes per
// sample under the plain or the extensible tag (DecodedPcmRecord), float and
// G.711, whatever the byte rate says, when the block alignment is one frame.
// Other samples (compressed ones, frames the block alignment does not give)
// are left to the decoder's own limit.
WaveOpening ChooseWaveOpening(const QString& path, uint64_t maxBytes = UINT64_MAX,
                              WaveFormat* clipFormat = nullptr);
