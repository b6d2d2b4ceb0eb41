/*
 * Compares three ways of converting PCM against the WholeBufferConversion fixture over a table of
 * format pairs and lengths: ConvertPcm in one call, and PcmStreamConverter fed in blocks of
 * several sizes. Both paths must give the same bytes and frame count as the fixture. It also
 * checks that CWaveDoc::ReadConverted, reading a WAV straight into a target format, matches
 * ReadWaveFile followed by ConvertFormat or Clone and makes a single store. Finally,
 * WaveDataReader must refuse missing, non-RIFF, unsupported and over-limit files, and keep its
 * reads inside the samples.
 */
#include "audio/PcmStreamConverter.h"
#include "audio/WaveDataReader.h"
#include "audio/WaveDoc.h"
#include "audio/WaveHeader.h"
#include "tests/support/ConversionFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WholeBufferConversion.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace ConversionFixtures;

// One table row: the source format, the target format and how many source frames to convert. The
// name becomes part of the test name through CaseName.
struct ConvertCase
{
    const char* name;
    WaveFormat from;
    WaveFormat target;
    // The source buffer is frames * from.blockAlign bytes, so 0 gives an empty input and exercises
    // only the flush.
    uint32_t frames;
};

// Down and up, factors near 1, both channel changes, 8 and 16 bits, and
// lengths around the resampler's work buffer (4096 frames at these factors)
// and its filter's reach.
const ConvertCase kCases[] = {
    {"RingFromProject", kProjectFormat, kRingFormat, 100003},
    {"ProjectFrom22k", MakePcmFormat(2, 22050, 16), kProjectFormat, 45001},
    {"MonoToStereoUp", MakePcmFormat(1, 8000, 16), kProjectFormat, 12347},
    {"FortyEightToRing", MakePcmFormat(2, 48000, 16), kRingFormat, 96001},
    {"NearOneDown", MakePcmFormat(2, 44100, 16), MakePcmFormat(2, 44000, 16), 30011},
    {"NearOneUp", MakePcmFormat(1, 44100, 16), MakePcmFormat(1, 44110, 16), 30011},
    {"Same rate", MakePcmFormat(2, 22050, 16), MakePcmFormat(1, 22050, 16), 9999},
    {"EightBitStereo", MakePcmFormat(2, 11025, 8), MakePcmFormat(2, 16000, 8), 30011},
    {"EightBitToRing", MakePcmFormat(2, 22050, 8), kRingFormat, 40000},
    {"SixteenToEight", MakePcmFormat(1, 44100, 16), MakePcmFormat(1, 11025, 8), 20001},
    {"WholeWorkBuffer", MakePcmFormat(1, 22050, 16), kProjectFormat, 4096},
    {"WorkBufferAndOne", MakePcmFormat(1, 22050, 16), kProjectFormat, 4097},
    {"ShorterThanTheFilter", MakePcmFormat(1, 22050, 16), kProjectFormat, 7},
    {"OneFrame", kProjectFormat, kRingFormat, 1},
    {"Empty", kProjectFormat, kRingFormat, 0},
    // A reach of 5410 frames makes the work buffer 10830 long, past its
    // least size; the first fill takes 5420 frames, later ones about 310.
    {"LongReach", MakePcmFormat(1, 300000, 16), MakePcmFormat(1, 1000, 16), 300007},
};

// gtest prints a parameter through PrintTo in failure messages. Printing only the name keeps them
// readable instead of dumping the struct's bytes.
void PrintTo(const ConvertCase& c, std::ostream* os)
{
    *os << c.name;
}

// gtest test names may hold only letters, digits and underscores, so every other character becomes
// '_': "Same rate" becomes "Same_rate".
std::string CaseName(const testing::TestParamInfo<ConvertCase>& info)
{
    std::string name = info.param.name;
    // The cast to unsigned char is needed because isalnum is undefined for negative char values.
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class BlockFed : public testing::TestWithParam<ConvertCase>
{
};

// Fed in blocks of any size, the conversion gives the samples, their count
// and the flush of one call over the whole input.
TEST_P(BlockFed, GivesTheWholeBufferConversion)
{
    const ConvertCase& c = GetParam();
    const std::vector<uint8_t> source = Noise(uint64_t{c.frames} * c.from.blockAlign, c.frames);
    // The one-call path runs with cut off and on, and the fixture gets the same flag, so each run
    // is compared with its own expectation.
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut to the block alignment" : "every frame");
        const auto expected =
            WholeBufferConversion(source.data(), source.size(), c.from, c.target, cut);
        ASSERT_TRUE(expected);

        std::vector<uint8_t> out;
        uint64_t bytes = 0;
        ASSERT_TRUE(ConvertPcm(
            source.data(), source.size(), c.from, c.target, cut,
            [&](uint64_t room) {
                // Filling the buffer with 0xAA means any byte inside the reported count that
                // ConvertPcm leaves unwritten would fail the comparison.
                out.assign(room, 0xAA);
                return out.data();
            },
            &bytes));
        // bytes is what ConvertPcm reports written; trimming to it drops any room it asked for but
        // did not fill.
        out.resize(bytes);
        ASSERT_EQ(out.size(), expected->size());
        EXPECT_TRUE(out == *expected) << "ConvertPcm";
    }

    const auto expected =
        WholeBufferConversion(source.data(), source.size(), c.from, c.target, false);
    // Blocks of 4096 and 4097 frames line up with, and run one past, the resampler's work buffer.
    // A block of 97 lines up with nothing, and a block of 70000 covers most inputs in a single
    // push.
    for (const size_t block : {size_t{1}, size_t{97}, size_t{4096}, size_t{4097}, size_t{70000}}) {
        // Frame-by-frame pushes run only on inputs up to 20000 frames, such as 12347 or 9999, and
        // not on 100003 or 300007.
        if (block == 1 && c.frames > 20000)
            continue;
        SCOPED_TRACE(testing::Message() << "blocks of " << block);
        PcmStreamConverter converter(c.from, c.target, c.frames);
        ASSERT_TRUE(converter.IsValid());
        std::vector<uint8_t> out;
        const auto sink = [&](const uint8_t* frames, size_t count) {
            out.insert(out.end(), frames, frames + count * c.target.blockAlign);
            return true;
        };
        // The last push takes the remainder: 4097 frames in blocks of 4096 become pushes of 4096
        // and 1. With 0 frames the loop never runs and only Finish is called.
        for (uint32_t done = 0; done < c.frames; done += static_cast<uint32_t>(block)) {
            const size_t count = std::min<size_t>(block, c.frames - done);
            ASSERT_TRUE(
                converter.Push(source.data() + size_t{done} * c.from.blockAlign, count, sink));
        }
        // Finish sends its flushed frames through the same sink, so out ends up holding the whole
        // conversion.
        ASSERT_TRUE(converter.Finish(sink));
        // The converter's own frame count must agree with the bytes the sink received.
        EXPECT_EQ(converter.OutputFrames() * c.target.blockAlign, int64_t(out.size()));
        ASSERT_EQ(out.size(), expected->size());
        EXPECT_TRUE(out == *expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BlockFed, testing::ValuesIn(kCases), CaseName);

// The targets are 24-bit, rate 0 and zero channels. The allocator returns null, so the check holds
// only because ConvertPcm returns false.
TEST(BlockFed, RefusesWhatTheWholeBufferConversionRefuses)
{
    const std::vector<uint8_t> source = Noise(400, 1);
    const WaveFormat refused[] = {MakePcmFormat(1, 8000, 24), MakePcmFormat(1, 0, 16),
                                  MakePcmFormat(0, 8000, 16)};
    for (const WaveFormat& target : refused) {
        uint64_t bytes = 0;
        EXPECT_FALSE(ConvertPcm(
            source.data(), source.size(), kProjectFormat, target, false,
            [](uint64_t) -> uint8_t* { return nullptr; }, &bytes));
    }
    // A factor libresample cannot take.
    EXPECT_FALSE(
        PcmStreamConverter(MakePcmFormat(1, 1, 16), MakePcmFormat(1, 200000, 16), 10).IsValid());
}

// An empty clip gives an empty vector without reading. A failed read is flagged, but the vector is
// still returned.
std::vector<uint8_t> StoreBytes(const CWaveDoc& clip)
{
    std::vector<uint8_t> bytes(clip.GetDataSize());
    if (!bytes.empty()) {
        EXPECT_TRUE(clip.GetStore()->ReadAt(0, bytes.data(), bytes.size()));
    }
    return bytes;
}

// The number the next sample store takes: stores are numbered in order.
int NextStoreNumber()
{
    // The zero-size probe exists only for its name. Its base name ends in the probe's own store
    // number after a fixed prefix, and the next store takes one more.
    const auto probe = CMappedTempFile::Create(0);
    const QString name = QFileInfo(probe->GetPath()).completeBaseName();
    return name.mid(QStringLiteral("~KELVO").size()).toInt() + 1;
}

class WaveFileConversion : public testing::TestWithParam<FileCase>
{
};

// Brevanta's clip read straight into the target holds what reading the file
// and then converting the clip gives, split as that conversion splits it,
// and no store was made on the way but the clip's own.
TEST_P(WaveFileConversion, ClipHoldsWhatReadingThenConvertingGives)
{
    const FileCase& c = GetParam();
    const QString path =
        WriteWave("in.wav", c.file, Noise(uint64_t{c.frames} * c.file.blockAlign, 5));
    ASSERT_FALSE(path.isEmpty());
    WaveDataReader reader;
    ASSERT_EQ(reader.Open(path), WaveWalkStatus::kOk);

    // A default split, then one thread with segment 0, then three threads with 700-frame segments.
    const CWaveDoc::ConvertSplit splits[] = {{}, {1, 0}, {3, 700}};
    for (const CWaveDoc::ConvertSplit& split : splits) {
        SCOPED_TRACE(testing::Message() << split.threads << " threads, " << split.segmentFrames);
        CWaveDoc read;
        ASSERT_EQ(read.ReadWaveFile(path, nullptr), 1);
        std::unique_ptr<CWaveDoc> expected;
        // When the file already has the target format, the expectation is a clone instead of a
        // conversion.
        if (read.GetFormat() == c.target)
            expected = read.Clone();
        else
            expected = read.ConvertFormat(c.target, split);

        CWaveDoc clip;
        clip.SetStart(321);
        const int first = NextStoreNumber();
        // ReadConverted must fail exactly where ConvertFormat failed, returning 0 then and 1
        // otherwise.
        ASSERT_EQ(clip.ReadConverted(reader, c.target, split), expected ? 1 : 0);
        if (!expected)
            continue;
        // If the first probe is store 7, first is 8 and the clip takes store 8. The second probe
        // is then 9 and returns 10, which is first + 2.
        EXPECT_EQ(NextStoreNumber(), first + 2) << "one store besides the probe";
        EXPECT_EQ(clip.GetFormat(), c.target);
        EXPECT_EQ(clip.GetStart(), 321u);
        EXPECT_EQ(clip.GetDataSize(), expected->GetDataSize());
        EXPECT_TRUE(StoreBytes(clip) == StoreBytes(*expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, WaveFileConversion, testing::ValuesIn(kFiles), FileCaseName);

TEST(WaveDataReader, RefusesWhatTheReadersRefuse)
{
    WaveDataReader reader;
    EXPECT_EQ(reader.Open(TestEnvironment::Home() + "/missing.wav"), WaveWalkStatus::kCannotOpen);
    EXPECT_EQ(reader.Open(TestEnvironment::Home()), WaveWalkStatus::kCannotOpen) << "a folder";
    EXPECT_FALSE(reader.HasData());

    QFile text(TestEnvironment::Home() + "/text.wav");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a wave file at all");
    text.close();
    // Bytes that start no RIFF header are told apart from files that cannot be opened at all.
    EXPECT_EQ(reader.Open(text.fileName()), WaveWalkStatus::kNotRiff);

    WaveFormat adpcm = MakePcmFormat(1, 8000, 16);
    // Only the format tag set by MakePcmFormat is changed, which is enough to be refused.
    adpcm.formatTag = 2;
    EXPECT_EQ(reader.Open(WriteWave("adpcm.wav", adpcm, Noise(200, 2))), WaveWalkStatus::kRefused);

    // Kelvo's limit on the samples a track takes counts them expanded.
    const QString alaw =
        WriteWave("alaw.wav", G711Format(kWaveFormatAlaw, 1, 8000), Noise(1000, 3));
    // The second argument limits bytes counted after expansion. 1000 one-byte A-law samples become
    // 2000 bytes of 16-bit PCM, so 1999 is refused and 2000 opens.
    EXPECT_EQ(reader.Open(alaw, 1999), WaveWalkStatus::kRefused);
    ASSERT_EQ(reader.Open(alaw, 2000), WaveWalkStatus::kOk);
    EXPECT_EQ(reader.GetSize(), 2000u);
    EXPECT_EQ(reader.GetFormat(), MakePcmFormat(1, 8000, 16));

    // Reads stay inside the samples.
    std::vector<uint8_t> buffer(2002);
    // GetSize is 2000. Reading 1000 bytes from 1000 ends exactly at the end; starting at 1002, or
    // reading 2002 bytes from 0, would run past it.
    EXPECT_TRUE(reader.ReadAt(1000, buffer.data(), 1000));
    EXPECT_FALSE(reader.ReadAt(1002, buffer.data(), 1000));
    EXPECT_FALSE(reader.ReadAt(0, buffer.data(), 2002));
}

TEST(WaveDataReader, AFormatWithoutDataHasNoSamples)
{
    uint8_t header[kWaveHeaderSize];
    FillWaveHeader(header, kProjectFormat, 0);
    QFile file(TestEnvironment::Home() + "/nodata.wav");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The header is cut after its format chunk, so the file states a format but holds no data
    // chunk.
    file.write(reinterpret_cast<const char*>(header), 36); // up to the data chunk
    file.close();
    WaveDataReader reader;
    ASSERT_EQ(reader.Open(file.fileName()), WaveWalkStatus::kOk);
    EXPECT_FALSE(reader.HasData());
    EXPECT_TRUE(reader.HasFormat());
    EXPECT_EQ(reader.GetFormat(), kProjectFormat);
    CWaveDoc clip;
    // A reader with a format but no data gives nothing to convert, so ReadConverted returns 0.
    EXPECT_EQ(clip.ReadConverted(reader, kRingFormat), 0);
}

} // namespace
