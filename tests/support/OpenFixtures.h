#pragma once

#include "audio/WaveFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Files both programs' open paths are tried with: WAV files in the layouts
// ffmpeg and sox write that the WAV reader's rules refuse, in which the reader
// finds no samples, or whose sizes do not say where the samples end (a
// streamed file, a partial frame), and that FFmpeg decodes, what ffmpeg
// decodes of them, and files that cannot be opened for reading.
namespace OpenFixtures {

struct WaveLayout
{
    const char* name;
    const char* fileName;
    QString program;  // "ffmpeg" or "sox"
    QStringList args; // "%1" stands for the file made
    // Changes the bytes of the file made, or null.
    std::function<void(QByteArray&)> edit;
};

const std::vector<WaveLayout>& WaveLayouts();

// Writes value as the little-endian field of width bytes at offset of bytes,
// as the header fields of the files are edited.
void PutLittleEndian(QByteArray& bytes, qsizetype offset, uint64_t value, int width);

// A WAV header written by hand, for files no tool writes: the 16-byte
// format record (40 bytes under the extensible tag, with its subformat)
// and a data chunk that states stated bytes, or in the RF64 form a ds64 chunk
// that states them with their frames and a data chunk of 0xFFFFFFFF. The
// padded form puts a "LIST" chunk of 7 bytes and its pad byte between the
// record and the data, as RIFF wants every odd chunk padded.
struct HandRecord
{
    uint16_t tag;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    uint16_t blockAlign;
    int byteRateOff = 0; // added to the byte rate the record states
    // Under the extensible tag: the valid bits (-1: bits) and the subformat.
    int validBits = -1;
    uint16_t subformat = 1;
};
constexpr uint16_t kExtensibleTag = 0xFFFE;
enum class Form { kRiff, kRf64, kRiffPaddedList };
QByteArray HandWrittenHeader(const HandRecord& record, Form form, uint64_t stated);

// Writes header to path and grows the file by data bytes of samples, a hole
// of the file that takes no disk. False on failure.
bool WriteSparseWave(const QString& path, const QByteArray& header, uint64_t data);

// Writes a WAV of several pairs of record's format chunk and a data chunk,
// one for each of sizes, whose samples are holes of the file: the last pair
// is the one that wins. False on failure.
bool WriteSparsePairs(const QString& path, const HandRecord& record,
                      const std::vector<uint64_t>& sizes);

// Makes layout in folder; its path, or empty on failure.
QString MakeWaveLayout(const WaveLayout& layout, const QString& folder);

// What ffmpeg decodes of a file as the programs keep it: 16-bit PCM at the
// file's rate, more than two channels mixed down to stereo.
struct Decoded
{
    int rate = 0;
    int channels = 0;
    QByteArray samples;
    qint64 Frames() const { return channels > 0 ? samples.size() / (2 * channels) : 0; }
};
bool DecodeAsKept(const QString& path, Decoded& decoded);

// How many seconds ffprobe says the file holds; 0 when it fails.
double ProbedSeconds(const QString& path);

// Makes each layout in folder and hands it to check with what ffmpeg decodes
// of it; a layout that cannot be made or decoded fails the test.
void ForEachWaveLayout(
    const QString& folder,
    const std::function<void(const QString& path, const Decoded& ffmpeg)>& check);

// Checks that samples in format are what ffmpeg decoded: 16-bit PCM of its
// rate and channels, byte for byte.
void ExpectDecoded(const WaveFormat& format, const QByteArray& samples, const Decoded& ffmpeg);

// WAV files whose samples are narrower than their container (extensible
// records whose valid bits are fewer than their bits field, or, broken,
// more), 64-bit PCM, and ordinary records beside them: 0.1 s of a 440-Hz
// tone (660 Hz on the right) in each, the container's spare low bits zero
// (64-bit samples carry noise there, for rounding to show).
struct WidthWave
{
    const char* name;
    HandRecord record;
};
const std::vector<WidthWave>& WidthWaves();

// Writes wave's tone to path; false on failure.
bool MakeWidthWave(const WidthWave& wave, const QString& path);

// What a PCM or float WAV holds as 16-bit samples, read by Python (struct,
// int.from_bytes), a reader nobody here wrote: the first format record and
// data chunk, every sample at the width of its container (block alignment /
// channels), its top 16 bits, or a float scaled by 32768, rounded and
// clipped. False when Python fails.
bool TopBitsWithPython(const QString& path, Decoded& expected);

// Makes each wave in folder and hands it to check with what Python reads of
// it; a wave that cannot be made or read fails the test.
void ForEachWidthWave(
    const QString& folder,
    const std::function<void(const QString& path, const Decoded& expected)>& check);

// Checks that samples in format are expected's: 16-bit PCM of its rate and
// channels, the same number of frames, each sample within one step.
void ExpectTopBits(const WaveFormat& format, const QByteArray& samples, const Decoded& expected);

// Kinds of file that cannot be opened for reading.
enum class Unopenable { Missing, Fifo, Folder, Device, DanglingLink, NoPermission };
const char* NameOf(Unopenable kind);
const std::vector<Unopenable>& UnopenableKinds();
// The extensions each kind is tried under.
const QStringList& UnopenableExtensions();

// Makes a file of kind at path; false when it cannot be made here: a file
// without read permission is readable all the same by root.
bool MakeUnopenable(Unopenable kind, const QString& path);

// Makes every kind under every extension in folder, as far as it can be made
// here, and hands each to check (with a trace naming it).
void ForEachUnopenable(const QString& folder,
                       const std::function<void(const QString& path)>& check);

} // namespace OpenFixtures
