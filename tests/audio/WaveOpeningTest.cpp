// How a WAV opens and how much it holds, told from its headers and its
// length alone: hand-written headers over sparse files, each measured at
// exactly the limit and one frame past it.
#include "audio/WaveFileWalk.h"
#include "tests/support/OpenFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace OpenFixtures;

namespace {

struct Row
{
    const char* name;
    HandRecord record;
    Form form = Form::kRiff;
    // What the data chunk (or for RF64 the ds64 chunk) says of the data's
    // size; kActual for the bytes the file holds.
    uint64_t stated = kActual;
    static constexpr uint64_t kActual = UINT64_MAX;
    WaveOpening opening = WaveOpening::kDecode;
};

// The file of row holding data bytes of samples behind its headers.
QString Make(const Row& row, uint64_t data)
{
    const QString path = TestEnvironment::Home() + QStringLiteral("/opening.wav");
    const uint64_t stated = row.stated == Row::kActual ? data : row.stated;
    return WriteSparseWave(path, HandWrittenHeader(row.record, row.form, stated), data)
               ? path
               : QString();
}

TEST(WaveOpening, EveryFormatWhoseFramesTheHeaderGivesIsMeasured)
{
    const uint64_t kBig = 1500000000; // frames: sizes past 32 bits
    const Row rows[] = {
        {"8-bit PCM, read as it is",
         {kWaveFormatPcm, 1, 8000, 8, 1},
         Form::kRiff,
         Row::kActual,
         WaveOpening::kRead},
        {"16-bit PCM, read as it is",
         {kWaveFormatPcm, 2, 44100, 16, 4},
         Form::kRiff,
         Row::kActual,
         WaveOpening::kRead},
        {"A-law, read and expanded",
         {kWaveFormatAlaw, 1, 8000, 8, 1},
         Form::kRiff,
         Row::kActual,
         WaveOpening::kRead},
        {"24-bit PCM, plain tag", {kWaveFormatPcm, 2, 48000, 24, 6}},
        {"24-bit PCM, extensible tag", {kExtensibleTag, 2, 48000, 24, 6}},
        {"32-bit PCM, plain tag", {kWaveFormatPcm, 2, 48000, 32, 8}},
        {"32-bit PCM, extensible tag", {kExtensibleTag, 2, 48000, 32, 8}},
        {"12-bit PCM in whole bytes", {kWaveFormatPcm, 1, 8000, 12, 2}},
        {"24-bit PCM, extensible tag, 20 valid bits", {kExtensibleTag, 2, 48000, 24, 6, 0, 20}},
        {"32-bit PCM, extensible tag, 24 valid bits", {kExtensibleTag, 2, 48000, 32, 8, 0, 24}},
        {"32-bit PCM, extensible tag, 16 valid bits", {kExtensibleTag, 2, 44100, 32, 8, 0, 16}},
        {"16-bit PCM, extensible tag, 20 valid bits (more than the samples hold)",
         {kExtensibleTag, 2, 8000, 16, 4, 0, 20}},
        {"64-bit PCM, plain tag", {kWaveFormatPcm, 2, 44100, 64, 16}},
        {"64-bit PCM, extensible tag, 40 valid bits", {kExtensibleTag, 2, 44100, 64, 16, 0, 40}},
        {"64-bit PCM, extensible tag, 48 valid bits", {kExtensibleTag, 2, 44100, 64, 16, 0, 48}},
        {"32-bit PCM, extensible tag, 40 valid bits (more than the samples hold)",
         {kExtensibleTag, 2, 44100, 32, 8, 0, 40}},
        {"32-bit float, extensible tag, 16 valid bits",
         {kExtensibleTag, 2, 44100, 32, 8, 0, 16, kWaveFormatFloat}},
        {"64-bit float, extensible tag, 32 valid bits",
         {kExtensibleTag, 1, 44100, 64, 8, 0, 32, kWaveFormatFloat}},
        {"32-bit float, extensible tag",
         {kExtensibleTag, 2, 44100, 32, 8, 0, -1, kWaveFormatFloat}},
        {"32-bit float", {kWaveFormatFloat, 2, 44100, 32, 8}},
        {"64-bit float", {kWaveFormatFloat, 1, 44100, 64, 8}},
        {"six channels of 16 bits, mixed down to stereo", {kWaveFormatPcm, 6, 48000, 16, 12}},
        {"A-law of six channels, decoded", {kWaveFormatAlaw, 6, 8000, 8, 6}},
        {"16-bit PCM whose byte rate is off by 2", {kWaveFormatPcm, 2, 44100, 16, 4, 2}},
        {"24-bit PCM, streamed (data size 0xFFFFFFFF)",
         {kWaveFormatPcm, 2, 48000, 24, 6},
         Form::kRiff,
         UINT32_MAX},
        {"16-bit PCM, data size 0",
         {kWaveFormatPcm, 2, 44100, 16, 4},
         Form::kRiff,
         0,
         WaveOpening::kRead},
        {"16-bit RF64", {kWaveFormatPcm, 2, 44100, 16, 4}, Form::kRf64},
        {"24-bit RF64, plain tag", {kWaveFormatPcm, 2, 48000, 24, 6}, Form::kRf64},
        {"RF64 whose ds64 states 2^62 bytes",
         {kWaveFormatPcm, 2, 44100, 16, 4},
         Form::kRf64,
         uint64_t{1} << 62},
        {"24-bit RF64 whose ds64 states 2^62 bytes",
         {kWaveFormatPcm, 2, 48000, 24, 6},
         Form::kRf64,
         uint64_t{1} << 62},
        {"RF64 whose ds64 states 2^64 - 2 bytes",
         {kWaveFormatPcm, 2, 44100, 16, 4},
         Form::kRf64,
         UINT64_MAX - 1},
        {"a RIFF data size past the file's end",
         {kWaveFormatPcm, 2, 48000, 24, 6},
         Form::kRiff,
         UINT32_MAX - 1},
        // The reader steps over the LIST chunk by its size alone, lands on
        // the pad byte and finds no data: the decoder reads the samples.
        {"16-bit PCM behind a padded odd chunk, streamed",
         {kWaveFormatPcm, 2, 44100, 16, 4},
         Form::kRiffPaddedList,
         UINT32_MAX,
         WaveOpening::kDecodeNoSamples},
        {"8-bit PCM behind a padded odd chunk, streamed",
         {kWaveFormatPcm, 1, 8000, 8, 1},
         Form::kRiffPaddedList,
         UINT32_MAX,
         WaveOpening::kDecodeNoSamples},
        {"A-law behind a padded odd chunk, streamed",
         {kWaveFormatAlaw, 1, 8000, 8, 1},
         Form::kRiffPaddedList,
         UINT32_MAX,
         WaveOpening::kDecodeNoSamples},
        {"16-bit PCM behind a padded odd chunk, its size stated",
         {kWaveFormatPcm, 2, 44100, 16, 4},
         Form::kRiffPaddedList,
         Row::kActual,
         WaveOpening::kDecodeNoSamples},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HandRecord& r = row.record;
        // What the clip holds: the reader keeps PCM as it is and expands
        // G.711 to 16 bits; decoded samples become 16-bit PCM at the file's
        // rate, more than two channels mixed down to stereo.
        const WaveFormat clip =
            row.opening == WaveOpening::kRead
                ? MakePcmFormat(r.channels, r.rate, r.tag == kWaveFormatPcm ? r.bits : 16)
                : MakePcmFormat(std::min<uint16_t>(r.channels, 2), r.rate, 16);
        // Sizes past 32 bits where the file's form lets them be; a stated
        // size past the file's end is the file's length past the limit.
        const bool riff = row.form != Form::kRf64;
        uint64_t frames = kBig;
        if (riff && row.stated == Row::kActual)
            frames = (UINT32_MAX - 100) / r.blockAlign - 1;
        else if (riff && row.stated != 0 && row.stated != UINT32_MAX)
            frames = row.stated / r.blockAlign - 2;
        const uint64_t limit = frames * clip.blockAlign;

        QString path = Make(row, frames * r.blockAlign);
        ASSERT_FALSE(path.isEmpty());
        WaveFormat told;
        EXPECT_EQ(ChooseWaveOpening(path, limit, &told), row.opening) << "at the limit";
        EXPECT_EQ(ChooseWaveOpening(path, UINT64_MAX), row.opening) << "without a limit";

        path = Make(row, (frames + 1) * r.blockAlign);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(ChooseWaveOpening(path, limit, &told), WaveOpening::kTooLong)
            << "one frame past the limit";
        EXPECT_EQ(told, clip);
        EXPECT_EQ(ChooseWaveOpening(path, UINT64_MAX), row.opening) << "without a limit";
    }
    QFile::remove(TestEnvironment::Home() + QStringLiteral("/opening.wav"));
}

// Where the headers do not give the frames as the decoder reads them, the
// file is left to the decoder's own limit, however long it looks.
TEST(WaveOpening, FramesTheHeaderDoesNotGiveAreLeftToTheDecoder)
{
    const Row rows[] = {
        {"a block alignment of one and a half frames", {kWaveFormatPcm, 2, 44100, 16, 6}},
        {"a block alignment of 0", {kWaveFormatPcm, 2, 44100, 16, 0}},
        {"24 bits in 32-bit frames", {kWaveFormatPcm, 2, 48000, 24, 8}},
        {"24-bit float, which nothing decodes", {kWaveFormatFloat, 2, 48000, 24, 6}},
        {"IMA ADPCM", {0x11, 1, 8000, 4, 256}},
        {"IMA ADPCM, extensible tag", {kExtensibleTag, 1, 8000, 4, 256, 0, -1, 0x11}},
        // No standard layout to mix them down from: they decode only under
        // a layout the record states.
        {"nine channels", {kWaveFormatPcm, 9, 8000, 16, 18}},
        {"twelve channels, extensible tag", {kExtensibleTag, 12, 48000, 16, 24}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = Make(row, 4000000);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(ChooseWaveOpening(path, 1000), WaveOpening::kDecode);
    }
    QFile::remove(TestEnvironment::Home() + QStringLiteral("/opening.wav"));
}

// Samples narrower than their container (and 64-bit ones) are measured at
// the container's width: as many frames as Python reads from the bytes.
TEST(WaveOpening, SamplesAreMeasuredAtTheirContainersWidth)
{
    ForEachWidthWave(TestEnvironment::Home(), [](const QString& path, const Decoded& expected) {
        const uint64_t bytes = static_cast<uint64_t>(expected.samples.size());
        EXPECT_NE(ChooseWaveOpening(path, bytes), WaveOpening::kTooLong);
        WaveFormat told;
        EXPECT_EQ(ChooseWaveOpening(path, bytes - 1, &told), WaveOpening::kTooLong);
        EXPECT_EQ(told, MakePcmFormat(static_cast<uint16_t>(expected.channels),
                                      static_cast<uint32_t>(expected.rate), 16));
    });
    QFile::remove(TestEnvironment::Home() + QStringLiteral("/width.wav"));
}

// Files in which the decoder finds other samples than the WAV reader would:
// the measure takes what the decoder takes, as many bytes as ffmpeg decodes.
TEST(WaveOpening, TheDecodersChunksAreMeasured)
{
    // A chunk of its own, padded to an even length when pad is set.
    const auto chunk = [](const char* id, const QByteArray& body, bool pad) {
        QByteArray bytes = QByteArray(id, 4) + QByteArray(4, '\0') + body;
        PutLittleEndian(bytes, 4, static_cast<uint64_t>(body.size()), 4);
        if (pad && body.size() % 2)
            bytes += '\0';
        return bytes;
    };
    const auto record = [](const HandRecord& r) {
        // The fmt chunk HandWrittenHeader writes, without its chunk header.
        const QByteArray header = HandWrittenHeader(r, Form::kRiff, 0);
        return header.mid(20, header.size() - 28);
    };
    const QByteArray samples(6000, '\x11');
    const HandRecord mono24 = {kWaveFormatPcm, 1, 8000, 24, 3};
    const HandRecord stereo8 = {kWaveFormatPcm, 2, 8000, 8, 2};
    const HandRecord mono16 = {kWaveFormatPcm, 1, 8000, 16, 2};
    // A data chunk whose header says 0 bytes: in RF64 its size is ds64's.
    const auto rf64Data = [](const QByteArray& body) {
        return QByteArray("data", 4) + QByteArray(4, '\0') + body;
    };
    struct Case
    {
        const char* name;
        QByteArray body; // behind "WAVE"
        WaveOpening opening = WaveOpening::kDecode;
        const char* form = "RIFF";
    };
    const Case cases[] = {
        {"two records and two data chunks: the first record, the last data",
         chunk("fmt ", record(mono24), true) + chunk("data", samples.left(3000), true) +
             chunk("fmt ", record(stereo8), true) + chunk("data", samples, true)},
        {"a chunk of odd size before the data, with its pad byte",
         chunk("fmt ", record(mono24), true) + chunk("note", "odd", true) +
             chunk("data", samples, true)},
        {"the data before the record",
         chunk("data", samples, true) + chunk("fmt ", record(mono24), true)},
        // The reader, stepping over "odd" by its size alone, finds no data.
        {"16-bit PCM behind a chunk of odd size and its pad byte",
         chunk("fmt ", record(mono16), true) + chunk("note", "odd", true) +
             chunk("data", samples, true),
         WaveOpening::kDecodeNoSamples},
        // ds64 states 401 bytes for every data chunk: the first, whose
        // header says 0, ends at an odd offset, so the second, of 8 bytes,
        // starts behind a pad byte, and the decoder reads that one.
        {"RF64: an odd ds64 size, a zero-size data header, a pad byte, a second data chunk",
         [&] {
             QByteArray ds64 = "ds64" + QByteArray(32, '\0');
             PutLittleEndian(ds64, 4, 28, 4);
             PutLittleEndian(ds64, 16, 401, 8);
             PutLittleEndian(ds64, 24, 401, 8);
             return ds64 + chunk("fmt ", record(stereo8), true) + rf64Data(samples.left(401)) +
                    '\0' + chunk("data", samples.left(8), true);
         }(),
         WaveOpening::kDecode, "RF64"},
    };
    const QString path = TestEnvironment::Home() + QStringLiteral("/chunks.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.form + QByteArray(4, '\0') + "WAVE" + c.body;
        PutLittleEndian(bytes, 4, static_cast<uint64_t>(bytes.size() - 8), 4);
        ASSERT_TRUE(WriteSparseWave(path, bytes, 0));
        Decoded ffmpeg;
        ASSERT_TRUE(DecodeAsKept(path, ffmpeg));
        const uint64_t decoded = static_cast<uint64_t>(ffmpeg.samples.size());
        ASSERT_GT(decoded, 0u);
        EXPECT_EQ(ChooseWaveOpening(path, decoded), c.opening);
        WaveFormat told;
        EXPECT_EQ(ChooseWaveOpening(path, decoded - 1, &told), WaveOpening::kTooLong);
        EXPECT_EQ(told, MakePcmFormat(static_cast<uint16_t>(ffmpeg.channels),
                                      static_cast<uint32_t>(ffmpeg.rate), 16));
    }
    QFile::remove(path);
}

} // namespace
