#include "audio/WaveFileWalk.h"

#include "audio/G711.h"
#include "audio/WaveHeader.h"
#include "audio/WmaToWavConverter.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

WaveFormat ParseFormat(const uint8_t* record)
{
    WaveFormat format;
    format.formatTag = LoadU16(record);
    format.channels = LoadU16(record + 2);
    format.samplesPerSec = LoadU32(record + 4);
    format.avgBytesPerSec = LoadU32(record + 8);
    format.blockAlign = LoadU16(record + 12);
    format.bitsPerSample = LoadU16(record + 14);
    return format;
}

struct ChunkHeader
{
    char id[4];
    uint32_t size;
};

// Reads the chunk headers of one file through a window of its bytes, so that
// a walk over many small chunks (a tail of zeros is a chain of empty chunks
// with no name) costs a read per window, not one per header.
class ChunkReader
{
public:
    static constexpr size_t kWindow = 64 * 1024; // bytes

    ChunkReader(int fd, uint64_t length) : m_fd(fd), m_length(length), m_bytes(kWindow) {}

    // The 8-byte chunk header at position; false when fewer than 8 bytes of
    // the file are left there or the read fails.
    bool Header(uint64_t position, ChunkHeader& chunk)
    {
        const uint8_t* bytes = At(position, 8);
        if (bytes == nullptr)
            return false;
        std::memcpy(chunk.id, bytes, 4);
        chunk.size = LoadU32(bytes + 4);
        return true;
    }

    // Where the run of all-zero chunk headers from position ends: each of
    // them is an empty chunk the walk would step over, 8 bytes at a time.
    // Only whole headers inside the file are passed.
    uint64_t PassZeroHeaders(uint64_t position)
    {
        for (;;) {
            // A hole of a sparse file is zeros: passed without reading it.
            if (position >= m_start + m_count && position < m_length) {
                const off_t data = lseek(m_fd, static_cast<off_t>(position), SEEK_DATA);
                const uint64_t end = data < 0 ? (errno == ENXIO ? m_length : position)
                                              : std::min<uint64_t>(data, m_length);
                if (end > position)
                    position += (end - position) / 8 * 8;
            }
            const uint8_t* bytes = At(position, 8);
            if (bytes == nullptr)
                return position;
            const size_t have = static_cast<size_t>(m_start + m_count - position);
            size_t zeros = 0;
            while (zeros + 8 <= have && LoadU64(bytes + zeros) == 0)
                zeros += 8;
            position += zeros;
            if (zeros + 8 <= have)
                return position; // a header with a byte set
        }
    }

    // Copies count bytes at position; false when the file ends first.
    bool Read(uint64_t position, uint8_t* target, size_t count)
    {
        const uint8_t* bytes = At(position, count);
        if (bytes == nullptr)
            return false;
        std::memcpy(target, bytes, count);
        return true;
    }

private:
    static uint64_t LoadU64(const uint8_t* bytes)
    {
        uint64_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    // count (at most the window) bytes at position from the window, read
    // anew from position when they are not all in it.
    const uint8_t* At(uint64_t position, size_t count)
    {
        if (position > m_length || m_length - position < count)
            return nullptr;
        if (position < m_start || position + count > m_start + m_count) {
            const uint64_t want = std::min<uint64_t>(m_bytes.size(), m_length - position);
            const ssize_t got = pread(m_fd, m_bytes.data(), static_cast<size_t>(want),
                                      static_cast<off_t>(position));
            m_start = position;
            m_count = got > 0 ? static_cast<size_t>(got) : 0;
            if (m_count < count)
                return nullptr;
        }
        return m_bytes.data() + (position - m_start);
    }

    int m_fd;
    uint64_t m_length;
    std::vector<uint8_t> m_bytes;
    uint64_t m_start = 0; // file offset of m_bytes[0]
    size_t m_count = 0;   // bytes of the window that hold the file
};

bool IsChunk(const ChunkHeader& chunk, const char* id)
{
    return std::memcmp(chunk.id, id, 4) == 0;
}

// A data chunk's size that means "to the end of the file": a writer that
// streams leaves it so, as it cannot come back to fill it in.
bool IsStreamedSize(uint32_t declared)
{
    return declared == 0 || declared == UINT32_MAX;
}

// The tags the WAV readers take: PCM, and G.711 that they expand.
bool IsReaderTag(uint16_t tag)
{
    return tag == kWaveFormatPcm || tag == kWaveFormatAlaw || tag == kWaveFormatMulaw;
}

// size bytes, whole sample frames of format only.
uint64_t WholeFrames(const WaveFormat& format, uint64_t size)
{
    return format.blockAlign == 0 ? size : size - size % format.blockAlign;
}

// Opens path for reading when it is a regular file, and tells its length.
// Non-blocking, so that a FIFO does not wait for a writer; anything but a
// regular file is refused before a byte is read.
int OpenRegularFile(const QString& path, uint64_t& length)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat info = {};
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(fd);
        return -1;
    }
    length = static_cast<uint64_t>(info.st_size);
    return fd;
}

WaveWalkStatus Walk(const QString& path, const WaveDataHandler& onData,
                    std::optional<WaveFormat>* formatWithoutData)
{
    if (formatWithoutData)
        formatWithoutData->reset();
    uint64_t length = 0;
    const FileDescriptor file(OpenRegularFile(path, length));
    if (file.Get() < 0)
        return WaveWalkStatus::kCannotOpen;
    const int fd = file.Get();

    uint8_t header[12];
    if (!ReadAllAt(fd, 0, header, 4))
        return WaveWalkStatus::kNotRiff;
    if (std::memcmp(header, "RIFF", 4) != 0)
        return WaveWalkStatus::kNotRiff;
    // The RIFF size is not used: the file's own length bounds the walk.
    if (!ReadAllAt(fd, 4, header + 4, 8) || std::memcmp(header + 8, "WAVE", 4) != 0)
        return WaveWalkStatus::kRefused;

    // Positions are 64-bit and every step moves at least one chunk header on,
    // so no declared size can wrap the walk or keep it going past the end.
    // Sizes are used as they stand (no padding to even lengths).
    ChunkReader reader(fd, length);
    uint64_t position = 12;
    ChunkHeader chunk;
    bool sawFormat = false;
    WaveFormat format;
    // The first data chunk met before any format record, for a file that
    // puts its samples before their format and has no data behind it.
    struct EarlyData
    {
        uint64_t offset;
        uint64_t size;
    };
    std::optional<EarlyData> early;
    // The last format record with its data: what the readers keep.
    struct Pair
    {
        WaveFormat format;
        uint64_t offset;
        uint64_t size;
    };
    std::optional<Pair> last;
    const auto dataSize = [length](uint64_t at, uint64_t declared) {
        return std::min<uint64_t>(declared, length - (at + 8));
    };
    while (position < length && reader.Header(position, chunk)) {
        if (!IsChunk(chunk, "fmt ")) {
            if (IsChunk(chunk, "data") && !sawFormat && !early)
                early = EarlyData{position + 8, dataSize(position, chunk.size)};
            position += 8 + uint64_t{chunk.size};
            if (chunk.size == 0)
                position = reader.PassZeroHeaders(position);
            continue;
        }
        // The record is read as 16 bytes whatever the declared size; extra
        // bytes of an extended record are skipped with the chunk.
        uint8_t record[kWaveFormatRecordSize];
        if (chunk.size < kWaveFormatRecordSize ||
            !reader.Read(position + 8, record, sizeof record))
            return WaveWalkStatus::kRefused;
        format = ParseFormat(record);
        if (!IsConsistentWaveFormat(format))
            return WaveWalkStatus::kRefused;
        sawFormat = true;
        position += 8 + uint64_t{chunk.size};

        // Only the first "data" chunk after each "fmt " chunk counts, and a
        // later pair replaces an earlier one: only the last is handed over,
        // so a pair that is replaced is never read or measured. One of a tag
        // the readers cannot take still refuses the file, as reading its
        // data would have.
        while (position < length && reader.Header(position, chunk)) {
            if (!IsChunk(chunk, "data")) {
                position += 8 + uint64_t{chunk.size};
                if (chunk.size == 0)
                    position = reader.PassZeroHeaders(position);
                continue;
            }
            if (last && !IsReaderTag(last->format.formatTag))
                return WaveWalkStatus::kRefused;
            const uint64_t declared = IsStreamedSize(chunk.size) ? UINT64_MAX : chunk.size;
            const uint64_t size = dataSize(position, declared);
            last = Pair{format, position + 8, WholeFrames(format, size)};
            position += 8 + size;
            break;
        }
    }
    // Samples that came before their format record are read with it when
    // no data chunk follows any record.
    if (sawFormat && !last && early)
        last = Pair{format, early->offset, WholeFrames(format, early->size)};
    if (last && !onData(last->format, fd, last->offset, last->size))
        return WaveWalkStatus::kRefused;
    if (sawFormat && !last && formatWithoutData)
        *formatWithoutData = format;
    return WaveWalkStatus::kOk;
}

constexpr uint16_t kExtensibleTag = 0xFFFE;
// The extensible record: the 16 bytes of the plain one, the size of the
// extension (at least 22), the valid bits of a sample, the channel mask and
// the subformat's 16-byte identifier.
constexpr uint32_t kExtensibleRecordSize = 40;

// What the decoder makes of an extensible record: the subformat's tag when
// its identifier is a wave format tag in the standard frame. The samples
// keep the width of their container (the bits field): the valid bits only
// say how many of its high bits carry the sample, so they never change how
// the bytes are read, whether fewer than the container's (24 in 32) or,
// in a broken record, more. None when the decoder finds no format there.
std::optional<WaveFormat> DecodedExtensible(const WaveFormat& plain, const uint8_t* record)
{
    static constexpr uint8_t kTagFrame[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                              0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    const uint16_t extension = LoadU16(record + 16);
    const uint32_t subformat = LoadU32(record + 24);
    if (extension < kExtensibleRecordSize - 18 ||
        std::memcmp(record + 28, kTagFrame, sizeof kTagFrame) != 0 || subformat > 0xFFFF ||
        subformat == kExtensibleTag)
        return std::nullopt;
    WaveFormat format = plain;
    format.formatTag = static_cast<uint16_t>(subformat);
    return format;
}

// The samples the decoder takes from a file: their format record and their
// bytes in the file.
struct DecodedData
{
    WaveFormat format;
    uint64_t size;
};

// Finds what the decoder (FFmpeg's WAV demuxer) takes from a RIFF, RF64 or
// BW64 file, the way it finds it, which is not the WAV readers' way: the
// first "fmt " chunk wins; each "data" chunk replaces the one before, and one
// whose size says "the rest of the file" (0 or 0xFFFFFFFF) ends the walk; a
// chunk of odd size is followed by a pad byte; in the 64-bit forms every
// data chunk has the ds64 chunk's data size (the 64-bit forms open with
// "ds64": the RIFF size, the data size and the sample count, each in 64
// bits). Sizes count only the bytes present. None when the file holds no
// record or no data chunk, or an extensible record the decoder takes no
// format from.
std::optional<DecodedData> FindDecodedData(const QString& path)
{
    uint64_t length = 0;
    const FileDescriptor file(OpenRegularFile(path, length));
    uint8_t header[12];
    if (file.Get() < 0 || !ReadAllAt(file.Get(), 0, header, sizeof header) ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return std::nullopt;
    const bool form64 = std::memcmp(header, "RF64", 4) == 0 || std::memcmp(header, "BW64", 4) == 0;
    if (std::memcmp(header, "RIFF", 4) != 0 && !form64)
        return std::nullopt;
    ChunkReader reader(file.Get(), length);
    ChunkHeader chunk;
    uint64_t position = 12;
    uint64_t size64 = 0;
    if (form64) {
        uint8_t sizes[24];
        if (!reader.Header(position, chunk) || !IsChunk(chunk, "ds64") || chunk.size < 24 ||
            !reader.Read(position + 8, sizes, sizeof sizes))
            return std::nullopt;
        size64 = uint64_t{LoadU32(sizes + 8)} | uint64_t{LoadU32(sizes + 12)} << 32;
        position += 8 + uint64_t{chunk.size}; // no pad byte after ds64
    }
    std::optional<WaveFormat> format;
    std::optional<uint64_t> dataOffset;
    uint64_t dataEnd = 0;
    while (reader.Header(position, chunk)) {
        uint64_t next = position + 8 + uint64_t{chunk.size};
        if (IsChunk(chunk, "fmt ") && !format) {
            uint8_t record[kExtensibleRecordSize];
            if (chunk.size < kWaveFormatRecordSize ||
                !reader.Read(position + 8, record, kWaveFormatRecordSize))
                return std::nullopt;
            format = ParseFormat(record);
            if (format->formatTag == kExtensibleTag) {
                const bool extended = chunk.size >= kExtensibleRecordSize &&
                                      reader.Read(position + 8, record, sizeof record);
                format = extended ? DecodedExtensible(*format, record) : std::nullopt;
                if (!format)
                    return std::nullopt;
            }
        } else if (IsChunk(chunk, "data")) {
            dataOffset = position + 8;
            if (form64) {
                // Held to the file first: a stated size near 2^64 would wrap.
                next = dataEnd = *dataOffset + std::min(size64, length - *dataOffset);
            } else if (IsStreamedSize(chunk.size)) {
                dataEnd = UINT64_MAX;
                break;
            } else {
                dataEnd = next;
            }
        }
        if (next >= length)
            break;
        // Chunks start at even offsets: an odd end is followed by a pad
        // byte, whatever the header said (an RF64 data chunk takes its size
        // from ds64). Empty chunks with no name are passed over from there.
        position = next + (next & 1);
        if (chunk.size == 0)
            position = reader.PassZeroHeaders(position);
    }
    if (!format || !dataOffset || *dataOffset > length)
        return std::nullopt;
    return DecodedData{*format, std::min(dataEnd, length) - *dataOffset};
}

// The bytes of one sample in format's data as the decoder reads them, or 0
// when the record does not give them: compressed data, or a width the
// decoder has no PCM reader for. PCM takes whole bytes, a G.711 code one
// byte whatever the bits field says. An extensible record comes here as the
// decoder reads it (DecodedExtensible), with its container's width.
uint32_t DecodedSampleBytes(const WaveFormat& format)
{
    const uint16_t bits = format.bitsPerSample;
    switch (format.formatTag) {
    case kWaveFormatAlaw:
    case kWaveFormatMulaw:
        return 1;
    case kWaveFormatFloat:
        return bits == 32 || bits == 64 ? bits / 8u : 0;
    case kWaveFormatPcm:
        return bits >= 1 && bits <= 32 ? (bits + 7u) / 8 : bits == 64 ? 8 : 0;
    default:
        return 0;
    }
}

// Whether the headers give the frames of format as the decoder reads them:
// samples of whole bytes, and a block alignment of exactly one frame, so
// that the decoder's reads, each a whole number of blocks, split no frame.
// The byte rate plays no part. Compressed samples are not measured.
bool FramesAreMeasured(const WaveFormat& format)
{
    const uint32_t sampleBytes = DecodedSampleBytes(format);
    return sampleBytes > 0 && format.channels > 0 &&
           format.blockAlign == format.channels * sampleBytes;
}

} // namespace

bool IsConsistentWaveFormat(const WaveFormat& format)
{
    const uint16_t tag = format.formatTag;
    if (tag != kWaveFormatPcm && tag != kWaveFormatAlaw && tag != kWaveFormatMulaw)
        return true;
    if (format.channels == 0 || format.samplesPerSec == 0)
        return false;
    const bool bitsOk = tag == kWaveFormatPcm
                            ? format.bitsPerSample == 8 || format.bitsPerSample == 16
                            : format.bitsPerSample == 8; // one G.711 code per byte
    if (!bitsOk)
        return false;
    const uint64_t blockAlign = uint64_t{format.channels} * (format.bitsPerSample / 8);
    return format.blockAlign == blockAlign &&
           format.avgBytesPerSec == blockAlign * format.samplesPerSec;
}

WaveWalkStatus WalkWaveFile(const QString& path, const WaveDataHandler& onData,
                            std::optional<WaveFormat>* formatWithoutData)
{
    return Walk(path, onData, formatWithoutData);
}

std::optional<WaveFormat> DecodedPcmRecord(const QString& path)
{
    const std::optional<DecodedData> data = FindDecodedData(path);
    if (!data || !FramesAreMeasured(data->format))
        return std::nullopt;
    const uint16_t tag = data->format.formatTag;
    if (tag != kWaveFormatPcm && tag != kWaveFormatFloat)
        return std::nullopt;
    return data->format;
}

WaveOpening ChooseWaveOpening(const QString& path, uint64_t maxBytes, WaveFormat* clipFormat)
{
    // The readers keep the pair the walk hands over, and refuse it when they
    // cannot take its tag (the walk refuses the file for an earlier one).
    std::optional<WaveFormat> kept;
    uint64_t keptSize = 0;
    const auto check = [&](const WaveFormat& format, int, uint64_t, uint64_t size) {
        kept = format;
        keptSize = size;
        return true;
    };
    WaveOpening opening = WaveOpening::kRead;
    switch (WalkWaveFile(path, check)) {
    case WaveWalkStatus::kCannotOpen:
        return WaveOpening::kCannotOpen;
    case WaveWalkStatus::kNotRiff:
        // RF64 and BW64 are decoded; their length is told all the same.
    case WaveWalkStatus::kRefused:
        // So is a record the reader's rules refuse (more bits, a byte rate
        // that disagrees).
        opening = WaveOpening::kDecode;
        break;
    case WaveWalkStatus::kOk:
        if (kept && (!IsReaderTag(kept->formatTag) || kept->channels > 2))
            opening = WaveOpening::kDecode;
        else if (!kept || keptSize == 0)
            // Measured as the decoder will read it: the reader, which takes
            // chunk sizes as they stand, may have missed the samples that
            // the decoder finds behind a pad byte.
            opening = WaveOpening::kDecodeNoSamples;
        break;
    }
    // What the clip would hold: the reader keeps PCM as it is and expands
    // G.711 to 16 bits; the decoder makes its own format of the samples it
    // finds.
    WaveFormat format;
    uint64_t bytes = 0;
    if (opening == WaveOpening::kRead) {
        if (!FramesAreMeasured(*kept))
            return opening;
        format = *kept;
        bytes = keptSize;
        if (format.formatTag != kWaveFormatPcm) {
            ExpandedG711Format(*kept, format);
            bytes *= 2;
        }
    } else {
        const std::optional<DecodedData> data = FindDecodedData(path);
        if (!data || !FramesAreMeasured(data->format))
            return opening;
        const std::optional<WaveFormat> decoded =
            WmaToWavConverter::DecodedFormat(data->format.channels, data->format.samplesPerSec);
        if (!decoded)
            return opening; // the decoder refuses it
        // Whether such channels decode at all depends on the layout the
        // record states: the decoder decides, under its own limit.
        if (!WmaToWavConverter::MixesDown(data->format.channels))
            return opening;
        format = *decoded;
        bytes = data->size / data->format.blockAlign * format.blockAlign;
    }
    if (bytes <= maxBytes)
        return opening;
    if (clipFormat)
        *clipFormat = format;
    return WaveOpening::kTooLong;
}
