/*
 * Builds audio fixtures for tests and the reference readings to check them against. WAVE files
 * come from ffmpeg or sox command lines (WaveLayouts, MakeWaveLayout), optionally edited in memory
 * afterwards, or from hand-written headers (HandWrittenHeader) whose samples are written directly
 * or left as sparse space. Reference readings come from ffprobe and ffmpeg (DecodeAsKept) or from
 * an inline Python script (TopBitsWithPython). Each ForEach function makes its fixtures one by
 * one, fails the test when one cannot be made or read, and hands the path and reading to a check
 * callback; ExpectDecoded and ExpectTopBits compare a reader's WaveFormat and 16-bit samples with
 * that reading.
 */
#include "tests/support/OpenFixtures.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace OpenFixtures {

namespace {

// Channels that differ, so a swap or a lost channel shows.
QString Tone(int channels, int rate)
{
    // Tone takes kChannels[i] for each i below channels, so channels must lie between 1 and 6.
    static const char* const kChannels[] = {"0.5*sin(2*PI*440*t)", "0.4*sin(2*PI*660*t)",
                                            "0.3*sin(2*PI*550*t)", "0.2*sin(2*PI*330*t)",
                                            "0.3*sin(2*PI*880*t)", "0.2*sin(2*PI*220*t)"};
    QStringList expressions;
    for (int i = 0; i < channels; ++i)
        expressions << kChannels[i];
    // Only 6 channels get an explicit 5.1 layout; every other count adds no layout option.
    const QString layout = channels == 6 ? QStringLiteral(":c=5.1") : QString();
    // For example, Tone(2, 48000) gives
    // "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):s=48000:d=1.5", which is 1.5 seconds of
    // two different tones.
    return QStringLiteral("aevalsrc=%1:s=%2:d=1.5%3")
        .arg(expressions.join('|'))
        .arg(rate)
        .arg(layout);
}

// The output options come after the lavfi input, and the trailing "%1" is the output path that
// MakeWaveLayout substitutes; -y lets an existing file be overwritten.
QStringList Ffmpeg(int channels, int rate, const QStringList& output)
{
    return QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", Tone(channels, rate)} + output +
           QStringList{"%1"};
}

// "-n" gives sox no input file, so the format options describe the output "%1". Synth then makes
// 1.5 s with one sine per channel at 440, 550, 660 Hz and so on, halved in volume.
QStringList Sox(const QStringList& format, int channels)
{
    QStringList args = QStringList{"-n"} + format + QStringList{"%1", "synth", "1.5"};
    for (int i = 0; i < channels; ++i)
        args << "sine" << QString::number(440 + 110 * i);
    args += QStringList{"vol", "0.5"};
    return args;
}

// Sets the size field of the first data chunk.
void SetDataSize(QByteArray& bytes, uint32_t size)
{
    // indexOf returns the first "data" anywhere in the bytes, and the size field is the 4 bytes
    // after it; with no match the bytes are left unchanged.
    const qsizetype data = bytes.indexOf("data");
    if (data >= 0)
        PutLittleEndian(bytes, data + 4, size, 4);
}

// Whether path exists as anything, a link that leads nowhere included.
bool Exists(const QString& path)
{
    // lstat does not follow links, so a link that leads nowhere still counts as existing;
    // MakeUnopenable relies on this to avoid reusing a path.
    struct stat info = {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

// The table is built once, on the first call. Each entry gives a name, a file name, the program,
// its arguments with "%1" for the path, and an edit that MakeWaveLayout applies to the written
// bytes, or nullptr for none.
const std::vector<WaveLayout>& WaveLayouts()
{
    static const std::vector<WaveLayout> layouts = {
        {"24-bit integer (ffmpeg)", "s24.wav", "ffmpeg", Ffmpeg(2, 48000, {"-c:a", "pcm_s24le"}),
         nullptr},
        {"24-bit integer (sox)", "s24sox.wav", "sox",
         Sox({"-r", "44100", "-c", "2", "-b", "24"}, 2), nullptr},
        {"32-bit integer", "s32.wav", "ffmpeg", Ffmpeg(2, 44100, {"-c:a", "pcm_s32le"}), nullptr},
        {"32-bit float", "f32.wav", "ffmpeg", Ffmpeg(2, 22050, {"-c:a", "pcm_f32le"}), nullptr},
        {"64-bit float, mono", "f64.wav", "ffmpeg", Ffmpeg(1, 32000, {"-c:a", "pcm_f64le"}),
         nullptr},
        {"16-bit PCM in the extensible record", "ext16.wav", "ffmpeg",
         Ffmpeg(2, 44100, {"-af", "pan=DL+DR|c0=c0|c1=c1", "-c:a", "pcm_s16le"}), nullptr},
        {"6 channels (ffmpeg)", "ch6.wav", "ffmpeg", Ffmpeg(6, 48000, {"-c:a", "pcm_s16le"}),
         nullptr},
        {"6 channels in a plain PCM record (sox)", "ch6pcm.wav", "sox",
         Sox({"-r", "44100", "-c", "6", "-b", "16", "-t", "wavpcm"}, 6), nullptr},
        {"24-bit in a plain PCM record (sox)", "s24pcm.wav", "sox",
         Sox({"-r", "16000", "-c", "1", "-b", "24", "-t", "wavpcm"}, 1), nullptr},
        {"RF64", "rf64.wav", "ffmpeg", Ffmpeg(2, 44100, {"-c:a", "pcm_s16le", "-rf64", "always"}),
         nullptr},
        {"BW64", "bw64.wav", "ffmpeg", Ffmpeg(2, 8000, {"-c:a", "pcm_s16le", "-rf64", "always"}),
         [](QByteArray& bytes) { bytes.replace(0, 4, "BW64"); }},
        {"a data chunk that says 0 bytes, samples behind it", "streamed.wav", "sox",
         Sox({"-r", "11025", "-c", "1", "-b", "16"}, 1),
         [](QByteArray& bytes) { SetDataSize(bytes, 0); }},
        // What ffmpeg writes to a pipe, then three bytes of a frame it never
        // finished: decoders read to the end and drop the partial frame.
        {"written to a pipe, sizes 0xFFFFFFFF, a partial frame at the end", "piped.wav", "ffmpeg",
         Ffmpeg(2, 44100, {"-c:a", "pcm_s16le"}),
         [](QByteArray& bytes) {
             // The RIFF size at offset 4 and the data size both become 0xFFFFFFFF. With 2 channels
             // of 16 bits a frame is 4 bytes, so the 3 appended bytes are less than one frame.
             bytes.replace(4, 4, QByteArray(4, '\xff'));
             SetDataSize(bytes, UINT32_MAX);
             bytes.append(3, '\x11');
         }},
        {"a stated data size that ends inside a frame", "partial.wav", "sox",
         Sox({"-r", "22050", "-c", "2", "-b", "16"}, 2),
         [](QByteArray& bytes) {
             // bytes.size() - data - 8 is the sample bytes behind the data header. Stating 3 more
             // and then appending 3 bytes makes the stated size end exactly at the file's end,
             // inside a 4-byte stereo frame.
             const qsizetype data = bytes.indexOf("data");
             if (data >= 0)
                 SetDataSize(bytes, uint32_t(bytes.size() - data - 8 + 3));
             bytes.append(3, '\x11');
         }},
    };
    return layouts;
}

// Writes the low width bytes of value, least significant first, at offset. For example, 0x12345678
// with width 4 becomes 78 56 34 12, and with width 2 becomes 78 56. Bytes from offset to offset +
// width must already exist.
void PutLittleEndian(QByteArray& bytes, qsizetype offset, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[offset + i] = char(value >> (8 * i));
}

// Returns only the header, up to and including the data chunk's size field; the caller appends the
// samples or leaves sparse space. The format record's 16 bytes are the tag, channels, rate, byte
// rate, block align and bits.
QByteArray HandWrittenHeader(const HandRecord& r, Form form, uint64_t stated)
{
    QByteArray record(16, '\0');
    PutLittleEndian(record, 0, r.tag, 2);
    PutLittleEndian(record, 2, r.channels, 2);
    PutLittleEndian(record, 4, r.rate, 4);
    // The byte rate is computed in 64 bits and then truncated to 4 bytes, so byteRateOff can make
    // it disagree with rate times block align. For example, 44100 and 4 with no offset give
    // 176400.
    PutLittleEndian(record, 8,
                    static_cast<uint64_t>(int64_t{r.rate} * r.blockAlign + r.byteRateOff), 4);
    PutLittleEndian(record, 12, r.blockAlign, 2);
    PutLittleEndian(record, 14, r.bits, 2);
    // The extensible tail holds 22 extra bytes: the valid bits (bits when validBits is negative),
    // a zero channel mask, and the subformat tag followed by the fixed 14 bytes that complete the
    // subformat.
    if (r.tag == kExtensibleTag) {
        QByteArray extension(24, '\0');
        PutLittleEndian(extension, 0, 22, 2); // extra bytes
        PutLittleEndian(extension, 2, r.validBits < 0 ? r.bits : r.validBits, 2);
        PutLittleEndian(extension, 8, r.subformat, 2);
        extension.replace(10, 14, QByteArray::fromHex("000000001000800000aa00389b71"));
        record += extension;
    }
    QByteArray header = "RIFF" + QByteArray(4, '\0') + "WAVE";
    // RF64 inserts a ds64 chunk with a 28-byte body. It holds the 64-bit data size (stated) and
    // the frame count, which is stated / blockAlign, or 0 when blockAlign is 0 so the division
    // never runs.
    if (form == Form::kRf64) {
        header.replace(0, 4, "RF64");
        QByteArray ds64 = "ds64" + QByteArray(32, '\0');
        PutLittleEndian(ds64, 4, 28, 4);
        PutLittleEndian(ds64, 8, UINT64_MAX, 8); // RIFF size: not used
        PutLittleEndian(ds64, 16, stated, 8);
        PutLittleEndian(ds64, 24, r.blockAlign ? stated / r.blockAlign : 0, 8);
        header += ds64;
    }
    QByteArray chunk = "fmt " + QByteArray(4, '\0');
    PutLittleEndian(chunk, 4, static_cast<uint64_t>(record.size()), 4);
    header += chunk + record;
    // The LIST chunk states 7 bytes ("INFOabc") and is followed by one pad byte, so a reader must
    // honour odd-size padding to find the data chunk.
    if (form == Form::kRiffPaddedList)
        header += QByteArray("LIST\x07\0\0\0INFOabc\0", 16);
    header += "data" + QByteArray(4, '\0');
    // The RIFF size is 0xFFFFFFFF in every form.
    PutLittleEndian(header, 4, UINT32_MAX, 4);
    // For RF64 the 32-bit data size is 0xFFFFFFFF, which defers to ds64; otherwise only the low 4
    // bytes of stated are written.
    PutLittleEndian(header, header.size() - 4, form == Form::kRf64 ? UINT32_MAX : stated, 4);
    return header;
}

// Writes header and then resizes the file data bytes past it. The added length reads back as zeros
// and need not occupy disk, so a stated size of gigabytes costs little.
bool WriteSparseWave(const QString& path, const QByteArray& header, uint64_t data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(header) == header.size() &&
           file.resize(header.size() + static_cast<qint64>(data));
}

// Writes one fmt-and-data pair per entry of sizes, each pair followed by that many unwritten
// bytes, then a RIFF header whose size is capped at 0xFFFFFFFF.
bool WriteSparsePairs(const QString& path, const HandRecord& record,
                      const std::vector<uint64_t>& sizes)
{
    const QByteArray header = HandWrittenHeader(record, Form::kRiff, 0);
    // mid(12, size - 20) drops the 12-byte RIFF header and the 8-byte data header, keeping the
    // "fmt " chunk with its record.
    const QByteArray format = header.mid(12, header.size() - 20); // "fmt " and its record
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    qint64 end = 12;
    for (const uint64_t size : sizes) {
        QByteArray pair = format + "data" + QByteArray(4, '\0');
        PutLittleEndian(pair, pair.size() - 4, size, 4);
        if (!file.seek(end) || file.write(pair) != pair.size())
            return false;
        // For example, a 16-byte record makes 32-byte pairs; sizes {4, 8} put them at 12 and 48,
        // end at 88, and state a RIFF size of 80.
        end += pair.size() + static_cast<qint64>(size);
    }
    QByteArray riff = "RIFF" + QByteArray(4, '\0') + "WAVE";
    PutLittleEndian(riff, 4, std::min<uint64_t>(end - 8, UINT32_MAX), 4);
    return file.seek(0) && file.write(riff) == riff.size() && file.resize(end);
}

// Returns the written path, or an empty string when the tool fails or the edited bytes cannot be
// written back. The edit rewrites the file from offset 0 without truncating it.
QString MakeWaveLayout(const WaveLayout& layout, const QString& folder)
{
    const QString path = folder + '/' + QString::fromLatin1(layout.fileName);
    QStringList args = layout.args;
    args.replaceInStrings(QStringLiteral("%1"), path);
    if (!TestEnvironment::RunTool(layout.program, args))
        return QString();
    if (layout.edit) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return QString();
        QByteArray bytes = file.readAll();
        layout.edit(bytes);
        if (!file.seek(0) || file.write(bytes) != bytes.size())
            return QString();
    }
    return path;
}

// Returns the duration ffprobe reports, or 0 when ffprobe fails. The "file:" prefix makes ffmpeg's
// tools take the path as a file even when it contains a colon.
double ProbedSeconds(const QString& path)
{
    QByteArray out;
    return TestEnvironment::RunTool("ffprobe",
                                    {"-v", "error", "-show_entries", "format=duration", "-of",
                                     "csv=p=0", "file:" + path},
                                    &out)
               ? out.trimmed().toDouble()
               : 0;
}

// Probes the first audio stream's rate and channels, then has ffmpeg decode it to raw 16-bit
// little-endian samples.
bool DecodeAsKept(const QString& path, Decoded& decoded)
{
    QByteArray probe;
    if (!TestEnvironment::RunTool("ffprobe",
                                  {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                   "stream=sample_rate,channels", "-of", "csv=p=0",
                                   "file:" + path},
                                  &probe))
        return false;
    const QList<QByteArray> fields = probe.trimmed().split(',');
    if (fields.size() != 2)
        return false;
    decoded.rate = fields[0].toInt();
    // Channels are capped at 2 and passed to -ac, so a 6-channel file comes back as 2 channels of
    // 16-bit samples.
    decoded.channels = std::min(fields[1].toInt(), 2);
    return decoded.rate > 0 && decoded.channels > 0 &&
           TestEnvironment::RunTool("ffmpeg",
                                    {"-v", "error", "-i", "file:" + path, "-map", "0:a:0", "-f",
                                     "s16le", "-c:a", "pcm_s16le", "-ac",
                                     QString::number(decoded.channels), "-"},
                                    &decoded.samples);
}

namespace {

using Check = std::function<void(const QString& path, const Decoded& read)>;

// Hands check the file at path and what reader reads of it, when the file
// was made and reader reads it as wanted; the test fails (with why) when it
// was not, and check runs whenever some frames were read.
void CheckWhatIsRead(const QString& path, bool made,
                     const std::function<bool(const QString&, Decoded&)>& reader,
                     const std::function<bool(const Decoded&)>& wanted, const char* why,
                     const Check& check)
{
    Decoded read;
    // When made is false the reader never runs. check still runs when frames were read but wanted
    // rejected them; for example, Python reading a wrong frame count fails the test and is still
    // checked.
    EXPECT_TRUE(made && reader(path, read) && wanted(read)) << why;
    if (read.Frames() > 0)
        check(path, read);
}

// What every clip opened here is: 16-bit PCM at read's rate and channels.
void ExpectSixteenBitsOf(const WaveFormat& format, const Decoded& read)
{
    // Every reference here has been reduced to 16-bit PCM. For 6-channel layouts the reference
    // comes from DecodeAsKept, so the expected channel count is 2.
    EXPECT_EQ(format.formatTag, kWaveFormatPcm);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.samplesPerSec, uint32_t(read.rate));
    EXPECT_EQ(format.channels, read.channels);
}

} // namespace

// Each layout is made in folder, and its reference is ffmpeg's decoding, which must hold at least
// one frame.
void ForEachWaveLayout(const QString& folder, const Check& check)
{
    for (const WaveLayout& layout : WaveLayouts()) {
        SCOPED_TRACE(layout.name);
        const QString path = MakeWaveLayout(layout, folder);
        CheckWhatIsRead(
            path, !path.isEmpty(), DecodeAsKept,
            [](const Decoded& ffmpeg) { return ffmpeg.Frames() > 0; },
            "not made, or ffmpeg decodes nothing of it", check);
    }
}

// The frame count is compared only when blockAlign is positive, so it is never divided by zero;
// the samples must then equal ffmpeg's byte for byte.
void ExpectDecoded(const WaveFormat& format, const QByteArray& samples, const Decoded& ffmpeg)
{
    ExpectSixteenBitsOf(format, ffmpeg);
    if (format.blockAlign > 0) {
        EXPECT_EQ(samples.size() / format.blockAlign, ffmpeg.Frames());
    }
    EXPECT_TRUE(samples == ffmpeg.samples) << "the samples differ from ffmpeg's";
}

// Each record states a tone's tag, channels, rate, bits and block align, with valid bits and a
// subformat where the case needs them. A negative validBits means the full container width.
const std::vector<WidthWave>& WidthWaves()
{
    static const std::vector<WidthWave> waves = {
        {"24 valid bits in 32-bit samples", {kExtensibleTag, 2, 44100, 32, 8, 0, 24}},
        {"20 valid bits in 24-bit samples", {kExtensibleTag, 2, 44100, 24, 6, 0, 20}},
        {"16 valid bits in 32-bit samples", {kExtensibleTag, 2, 44100, 32, 8, 0, 16}},
        {"24 valid bits in 32-bit samples, mono", {kExtensibleTag, 1, 22050, 32, 4, 0, 24}},
        {"64-bit PCM, plain record", {kWaveFormatPcm, 2, 44100, 64, 16}},
        {"64-bit PCM, extensible record", {kExtensibleTag, 2, 44100, 64, 16}},
        // A broken record: the container holds 16 bits, whatever it says.
        {"20 valid bits said of 16-bit samples", {kExtensibleTag, 2, 44100, 16, 4, 0, 20}},
        {"32-bit PCM, extensible, all bits valid", {kExtensibleTag, 2, 44100, 32, 8}},
        {"8-bit PCM, extensible", {kExtensibleTag, 2, 44100, 8, 2}},
        {"24-bit PCM, plain record", {kWaveFormatPcm, 2, 44100, 24, 6}},
        {"16-bit PCM, plain record (read as it is)", {kWaveFormatPcm, 2, 44100, 16, 4}},
        // Widths the decoder has no reader of its own for.
        {"40 valid bits in 64-bit samples", {kExtensibleTag, 2, 44100, 64, 16, 0, 40}},
        {"48 valid bits in 64-bit samples", {kExtensibleTag, 2, 44100, 64, 16, 0, 48}},
        {"40 valid bits said of 32-bit samples", {kExtensibleTag, 2, 44100, 32, 8, 0, 40}},
        // Float samples are read as the container's floats.
        {"float, 16 valid bits in 32-bit samples",
         {kExtensibleTag, 2, 44100, 32, 8, 0, 16, kWaveFormatFloat}},
        {"float, 24 valid bits in 32-bit samples",
         {kExtensibleTag, 2, 44100, 32, 8, 0, 24, kWaveFormatFloat}},
        {"float, 32 valid bits in 64-bit samples",
         {kExtensibleTag, 1, 44100, 64, 8, 0, 32, kWaveFormatFloat}},
    };
    return waves;
}

// Writes 0.1 s of tone, with channel 0 at 440 Hz and other channels at 660 Hz. For example, a rate
// of 44100 gives 4410 frames. Valid bits are clamped to the container, so 40 stated for 32-bit
// samples gives 32.
bool MakeWidthWave(const WidthWave& wave, const QString& path)
{
    const HandRecord& r = wave.record;
    const int width = r.bits; // every record here states whole bytes
    const int bytes = width / 8;
    const int valid = std::min(r.validBits < 0 ? width : r.validBits, width);
    const int frames = static_cast<int>(r.rate / 10);
    QByteArray data(qsizetype{frames} * r.channels * bytes, '\0');
    char* at = data.data();
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < r.channels; ++c) {
            const double v = 0.5 * std::sin(2 * M_PI * (c == 0 ? 440 : 660) * i / r.rate);
            if (r.subformat == kWaveFormatFloat) {
                const float single = static_cast<float>(v);
                // Float samples are 4-byte floats when the container is 32 bits and 8-byte doubles
                // otherwise.
                if (bytes == 4)
                    std::memcpy(at, &single, 4);
                else
                    std::memcpy(at, &v, 8);
                at += bytes;
                continue;
            }
            // The valid bits at the top of the container; 64-bit samples
            // get noise in bits no 16-bit sample keeps.
            int64_t sample =
                std::llround(std::ldexp(v, valid - 1)) * (int64_t{1} << (width - valid));
            if (width == 64)
                sample += (i * 7919 + c * 31) & 0xFFFF;
            if (width == 8)
                sample += 128; // 8-bit PCM is unsigned
            for (int b = 0; b < bytes; ++b)
                *at++ = char(uint64_t(sample) >> (8 * b));
        }
    }
    // The samples are written in full, so the file holds no sparse part.
    return WriteSparseWave(path, HandWrittenHeader(r, Form::kRiff, uint64_t(data.size())) + data,
                           0);
}

// The script walks the chunks, keeps the first fmt and data, and takes the subformat for
// extensible records. It turns each sample into 16 bits: floats scaled by 32768 and clamped, 8-bit
// samples recentred, and integers shifted to their top 16 bits. It prints "rate channels" on one
// line and then the raw samples.
bool TopBitsWithPython(const QString& path, Decoded& expected)
{
    static const char kScript[] =
        "import struct, sys\n"
        "b = open(sys.argv[1], 'rb').read()\n"
        "assert b[:4] == b'RIFF' and b[8:12] == b'WAVE'\n"
        "pos, fmt, data = 12, None, None\n"
        "while pos + 8 <= len(b):\n"
        "    cid, size = struct.unpack_from('<4sI', b, pos)\n"
        "    body = b[pos + 8:pos + 8 + size]\n"
        "    if cid == b'fmt ' and fmt is None: fmt = body\n"
        "    if cid == b'data' and data is None: data = body\n"
        "    pos += 8 + size + (size & 1)\n"
        "tag, ch, rate, _, align, bits = struct.unpack_from('<HHIIHH', fmt)\n"
        "if tag == 0xFFFE: tag = struct.unpack_from('<H', fmt, 24)[0]\n"
        "assert tag in (1, 3)\n"
        "width = align // ch\n"
        "out = bytearray()\n"
        "for off in range(0, len(data) - len(data) % align, width):\n"
        "    if tag == 3:\n"
        "        x = struct.unpack_from('<f' if width == 4 else '<d', data, off)[0]\n"
        "        v = max(-32768, min(32767, round(x * 32768)))\n"
        "    elif width == 1: v = (data[off] - 128) << 8\n"
        "    else:\n"
        "        v = int.from_bytes(data[off:off + width], 'little', signed=True)\n"
        "        v >>= 8 * width - 16\n"
        "    out += struct.pack('<h', v)\n"
        "sys.stdout.write('%d %d\\n' % (rate, ch))\n"
        "sys.stdout.flush()\n"
        "sys.stdout.buffer.write(out)\n";
    QByteArray out;
    if (!TestEnvironment::RunTool("python3", {"-c", QString::fromLatin1(kScript), path}, &out))
        return false;
    // The first line holds the rate and channels; everything after the newline is the sample
    // bytes.
    const qsizetype newline = out.indexOf('\n');
    const QList<QByteArray> fields = out.left(newline).split(' ');
    if (newline < 0 || fields.size() != 2)
        return false;
    expected.rate = fields[0].toInt();
    expected.channels = fields[1].toInt();
    expected.samples = out.mid(newline + 1);
    return expected.rate > 0 && expected.channels > 0;
}

void ForEachWidthWave(const QString& folder, const Check& check)
{
    for (const WidthWave& wave : WidthWaves()) {
        SCOPED_TRACE(wave.name);
        // Every wave reuses width.wav, which is truncated each time it is written, so only one of
        // these files exists at a time.
        const QString path = folder + QStringLiteral("/width.wav");
        CheckWhatIsRead(
            path, MakeWidthWave(wave, path), TopBitsWithPython,
            [&wave](const Decoded& python) { return python.Frames() == wave.record.rate / 10; },
            "not made, or Python reads no tone from it", check);
    }
}

void ExpectTopBits(const WaveFormat& format, const QByteArray& samples, const Decoded& expected)
{
    ExpectSixteenBitsOf(format, expected);
    // ASSERT_EQ returns only from this function, so when the lengths differ no sample is compared.
    ASSERT_EQ(samples.size(), expected.samples.size()) << "frames differ";
    const auto* got = reinterpret_cast<const int16_t*>(samples.constData());
    const auto* want = reinterpret_cast<const int16_t*>(expected.samples.constData());
    qsizetype far = 0;
    // A difference of one step is allowed in each sample. Only the first sample past that is
    // reported, but far counts every one.
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
        if (std::abs(got[i] - want[i]) > 1 && far++ == 0)
            ADD_FAILURE() << "sample " << i << ": " << got[i] << ", expected " << want[i];
    EXPECT_EQ(far, 0) << "samples more than one step from their top 16 bits";
}

const char* NameOf(Unopenable kind)
{
    switch (kind) {
    case Unopenable::Missing:
        return "missing";
    case Unopenable::Fifo:
        return "a FIFO without a writer";
    case Unopenable::Folder:
        return "a folder";
    case Unopenable::Device:
        return "a link to a device";
    case Unopenable::DanglingLink:
        return "a link that leads nowhere";
    case Unopenable::NoPermission:
        return "without read permission";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

const std::vector<Unopenable>& UnopenableKinds()
{
    static const std::vector<Unopenable> kinds = {
        Unopenable::Missing, Unopenable::Fifo,         Unopenable::Folder,
        Unopenable::Device,  Unopenable::DanglingLink, Unopenable::NoPermission};
    return kinds;
}

const QStringList& UnopenableExtensions()
{
    static const QStringList extensions = {".wav", ".WAV", ".mp3", ".wma",
                                           ".asf", ".ogg", ".kox", ".txt"};
    return extensions;
}

// Returns false when the path already exists, or when the kind cannot be made here, so a kind is
// never checked against an earlier file.
bool MakeUnopenable(Unopenable kind, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (Exists(path))
        return false;
    switch (kind) {
    case Unopenable::Missing:
        return true;
    case Unopenable::Fifo:
        return mkfifo(name.constData(), 0600) == 0;
    case Unopenable::Folder:
        return QDir().mkdir(path);
    case Unopenable::Device:
        return symlink("/dev/null", name.constData()) == 0;
    case Unopenable::DanglingLink:
        // The link's target, path plus ".gone", is never created.
        return symlink(QFile::encodeName(path + ".gone").constData(), name.constData()) == 0;
    case Unopenable::NoPermission: {
        // A process with an effective user ID of 0 could still read the file, so this kind is not
        // made under it.
        if (geteuid() == 0)
            return false;
        QFile file(path);
        // The file gets 4096 zero bytes and then loses every permission bit.
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, '\0')) == 4096 &&
               file.setPermissions(QFileDevice::Permissions());
    }
    }
    return false;
}

void ForEachUnopenable(const QString& folder,
                       const std::function<void(const QString& path)>& check)
{
    size_t made = 0;
    for (Unopenable kind : UnopenableKinds()) {
        for (const QString& extension : UnopenableExtensions()) {
            // For example, the FIFO kind with ".mp3" is made at folder/kind1.mp3.
            const QString path = folder + "/kind" + QString::number(int(kind)) + extension;
            if (!MakeUnopenable(kind, path))
                continue; // no such file here: root reads any file
            ++made;
            SCOPED_TRACE(std::string(NameOf(kind)) + ", " + extension.toStdString());
            check(path);
        }
    }
    // Six kinds under eight extensions make 48 paths. At least 40 must be made, which leaves room
    // for exactly one kind being skipped, such as the no-permission kind when running as user 0.
    EXPECT_GE(made, 5 * UnopenableExtensions().size());
}

} // namespace OpenFixtures
