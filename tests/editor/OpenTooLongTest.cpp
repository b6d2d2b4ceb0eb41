// Music longer than the timeline's clips may hold, opened as the program
// opens a file from its file list or a drop: refused with the longest music
// of its format that fits, and nothing of it left on disk. The limit is made
// small (two minutes of 8-kHz mono) so that the files stay tiny.
#include "audio/AudioFileLoader.h"
#include "audio/MappedTempFile.h"
#include "editor/BrevantaApp.h"
#include "editor/MainFrame.h"
#include "editor/WaveCtrl.h"
#include "platform/WorkingFolder.h"
#include "tests/support/FolderCreations.h"
#include "tests/support/OpenFixtures.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString PathOf(const QString& name)
{
    return TestEnvironment::Home() + "/" + name;
}

// seconds of an 8-kHz mono tone as a 16-bit WAV, made by sox.
QString Tone(const QString& name, int seconds)
{
    const QString path = PathOf(name);
    return TestEnvironment::RunTool("sox", {"-n", "-r", "8000", "-c", "1", "-b", "16", path,
                                            "synth", QString::number(seconds), "sine", "440"})
               ? path
               : QString();
}

// The tone encoded by lame at 24 kbit/s, with the info frame that states
// the length unless options hold "-t".
QString Mp3(const QString& name, int seconds, const QStringList& options)
{
    const QString wav = Tone(name + ".wav", seconds);
    const QString path = PathOf(name);
    return !wav.isEmpty() && TestEnvironment::RunTool("lame", QStringList{"--quiet", "-b", "24"} +
                                                                  options + QStringList{wav, path})
               ? path
               : QString();
}

QString Encoded(const QString& name, int seconds, const QString& program,
                const QStringList& options)
{
    const QString wav = Tone(name + ".wav", seconds);
    const QString path = PathOf(name);
    QStringList args = options;
    args.replaceInStrings("IN", wav);
    args.replaceInStrings("OUT", path);
    return !wav.isEmpty() && TestEnvironment::RunTool(program, args) ? path : QString();
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

using OpenFixtures::PutLittleEndian;
using OpenFixtures::ProbedSeconds;

// A second of ffmpeg's WAV (args give the format), its header edited, then
// grown as a sparse file to hold samples bytes in all: no disk is taken.
QString SparseWave(const QString& name, const QStringList& args, qint64 samples,
                   const std::function<void(QByteArray&, qsizetype data)>& edit)
{
    const QString path = PathOf(name);
    if (!TestEnvironment::RunTool(
            "ffmpeg", QStringList{"-v", "error", "-f", "lavfi", "-i", "sine=duration=1"} + args +
                          QStringList{path}))
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return QString();
    QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    if (data < 0)
        return QString();
    edit(bytes, data);
    if (!file.seek(0) || file.write(bytes) != bytes.size() || !file.resize(data + 8 + samples))
        return QString();
    return path;
}

struct Case
{
    const char* name;
    std::function<QString()> make;
};

// Brevanta started as the program starts, its timeline limited to two
// minutes of 16-bit 8-kHz mono, what the small files here decode to.
struct LimitedBrevanta
{
    static constexpr uint64_t kLimit = 2 * 60 * 16000;

    // False when the program does not start.
    bool Start()
    {
        if (app.InitInstance({}) != CBrevantaApp::Start::Run)
            return false;
        ctrl = app.MainFrame()->WaveCtrl();
        ctrl->SetDecodeLimit(kLimit);
        return true;
    }

    // Opens path as a drop does; the messages it gave, and whether a track
    // came of it.
    QStringList Open(const QString& path, bool* opened)
    {
        sink.messages.clear();
        const int tracks = ctrl->GetTrackCount();
        ctrl->OpenAudioToNewTrack(path);
        const bool done = TestEnvironment::WaitFor(
            [&] { return !sink.messages.isEmpty() || ctrl->GetTrackCount() > tracks; }, 60000);
        *opened = done && ctrl->GetTrackCount() > tracks;
        return sink.messages;
    }

    const QString tooLong =
        QStringLiteral("音乐太长，编辑器无法打开！这种格式的音乐最长约2分钟。");
    RecordingSink sink;
    CBrevantaApp app{sink};
    CWaveCtrl* ctrl = nullptr;
};

TEST(OpenTooLong, RefusedWithTheLongestThatFitsAndNothingLeft)
{
    RecordingSink sink;
    CBrevantaApp app(sink);
    ASSERT_EQ(app.InitInstance({}), CBrevantaApp::Start::Run);
    CWaveCtrl* ctrl = app.MainFrame()->WaveCtrl();
    // Two minutes of 16-bit 8-kHz mono, the format these files decode to.
    ctrl->SetDecodeLimit(2 * 60 * 16000);
    const QString tooLong =
        QStringLiteral("音乐太长，编辑器无法打开！这种格式的音乐最长约2分钟。");

    const Case cases[] = {
        {"an MP3 whose info frame states its length", [] { return Mp3("info.mp3", 180, {}); }},
        // A second of audio, then zeros up to the size the info frame gives:
        // what decodes would fit, so only the stated length refuses it, and
        // it was read before anything was decoded.
        {"the same MP3 whose frames past the first second are zeros",
         [] {
             const QString path = Mp3("zeros.mp3", 180, {});
             QFile file(path);
             if (path.isEmpty() || !file.open(QIODevice::ReadWrite))
                 return QString();
             const qint64 size = file.size();
             file.seek(1024);
             return file.write(QByteArray(size - 1024, '\0')) == size - 1024 ? path : QString();
         }},
        {"an MP3 without a frame stating its length: decoding stops at the limit",
         [] { return Mp3("bare.mp3", 180, {"-t"}); }},
        {"a WMA file, whose header states its play time",
         [] {
             return Encoded("a.wma", 180, "ffmpeg",
                            {"-v", "error", "-i", "IN", "-c:a", "wmav2", "-b:a", "32k", "OUT"});
         }},
        {"an Ogg file, decoded by the external tool up to the limit",
         [] {
             return Encoded("a.ogg", 180, "oggenc", {"-Q", "-o", "OUT", "IN"});
         }},
    };
    const QString stores = CMappedTempFile::StoreFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make();
        ASSERT_FALSE(path.isEmpty());
        const QStringList storesBefore = Entries(stores);
        sink.messages.clear();
        const int tracks = ctrl->GetTrackCount();
        ctrl->OpenAudioToNewTrack(path);
        ASSERT_TRUE(TestEnvironment::WaitFor(
            [&] { return !sink.messages.isEmpty() || ctrl->GetTrackCount() > tracks; }, 60000));
        EXPECT_EQ(sink.messages, QStringList{tooLong});
        EXPECT_EQ(ctrl->GetTrackCount(), tracks);
        EXPECT_EQ(Entries(stores), storesBefore) << "no sample store stays behind";
        // The job's folder, with any partial output, goes with the job.
        EXPECT_TRUE(TestEnvironment::WaitFor(
            [] { return Entries(WorkingFolder::Path()).filter("job-").isEmpty(); }, 10000))
            << Entries(WorkingFolder::Path()).join(' ').toStdString();
    }

    // Music within the limit opens, whether its length is stated or not.
    for (const QString& path : {Mp3("fits.mp3", 110, {}), Mp3("fits-bare.mp3", 110, {"-t"})}) {
        ASSERT_FALSE(path.isEmpty());
        sink.messages.clear();
        const int tracks = ctrl->GetTrackCount();
        ctrl->OpenAudioToNewTrack(path);
        ASSERT_TRUE(
            TestEnvironment::WaitFor([&] { return ctrl->GetTrackCount() == tracks + 1; }, 60000))
            << sink.messages.join(' ').toStdString();
        EXPECT_TRUE(sink.messages.isEmpty());
    }
    EXPECT_EQ(app.ExitInstance(0), 0);
}

// A WAV tells from its headers and its size how much it holds: one past
// what a clip holds is refused before a sample is read, with the program's
// own limit, whether the size is stated or is the rest of a streamed file.
TEST(OpenTooLong, AWaveIsMeasuredBeforeItIsRead)
{
    RecordingSink sink;
    CBrevantaApp app(sink);
    ASSERT_EQ(app.InitInstance({}), CBrevantaApp::Start::Run);
    CWaveCtrl* ctrl = app.MainFrame()->WaveCtrl();
    const QStringList stereo16{"-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le"};
    // 7 h of 44.1-kHz stereo: 4 445 280 000 bytes of samples.
    const qint64 sevenHours = qint64{25200} * 176400;
    const auto streamed = [](uint32_t size) {
        return [size](QByteArray& bytes, qsizetype data) {
            PutLittleEndian(bytes, 4, UINT32_MAX, 4);
            PutLittleEndian(bytes, data + 4, size, 4);
        };
    };
    struct WaveCase
    {
        const char* name;
        QString path;
        const char* minutes;   // of the format the clip would have had
        double bytesPerSecond; // of that format
    };
    const WaveCase cases[] = {
        {"written to a pipe: sizes 0xFFFFFFFF",
         SparseWave("piped.wav", stereo16, sevenHours, streamed(UINT32_MAX)), "405", 176400},
        {"a data chunk that says 0 bytes",
         SparseWave("zero.wav", stereo16, sevenHours, streamed(0)), "405", 176400},
        // 33 bytes past the limit, stated in the RIFF header.
        {"a stated size past the limit",
         SparseWave("stated.wav", stereo16, 0xFFFFFFFC,
                    [](QByteArray& bytes, qsizetype data) {
                        PutLittleEndian(bytes, 4, 0xFFFFFFFC + data, 4);
                        PutLittleEndian(bytes, data + 4, 0xFFFFFFFC, 4);
                    }),
         "405", 176400},
        {"RF64 whose ds64 chunk states 4 GiB + 400 bytes",
         SparseWave("rf64.wav", stereo16 + QStringList{"-rf64", "always"}, (qint64{4} << 30) + 400,
                    [](QByteArray& bytes, qsizetype data) {
                        const qint64 size = (qint64{4} << 30) + 400;
                        PutLittleEndian(bytes, 20, data + size, 8); // RIFF size
                        PutLittleEndian(bytes, 28, size, 8);        // data size
                        PutLittleEndian(bytes, 36, size / 4, 8);    // sample count
                    }),
         "405", 176400},
        // 3 GB of A-law codes expand to 6 GB of 16-bit samples.
        {"A-law that expands past the limit",
         SparseWave("alaw.wav", {"-ac", "1", "-ar", "8000", "-c:a", "pcm_alaw"}, 3000000000,
                    [](QByteArray& bytes, qsizetype data) {
                        PutLittleEndian(bytes, 4, 3000000000 + data, 4);
                        PutLittleEndian(bytes, data + 4, 3000000000, 4);
                    }),
         "4473", 16000},
        // Decoded to 16 bits: 9 GB of 24-bit samples give 6 GB.
        {"24-bit RF64 of 9 GB",
         SparseWave("rf64-24.wav",
                    {"-ac", "2", "-ar", "48000", "-c:a", "pcm_s24le", "-rf64", "always"},
                    qint64{9000000000},
                    [](QByteArray& bytes, qsizetype data) {
                        PutLittleEndian(bytes, 20, data + 9000000000, 8);
                        PutLittleEndian(bytes, 28, 9000000000, 8);
                        PutLittleEndian(bytes, 36, 9000000000 / 6, 8);
                    }),
         "372", 192000},
    };
    const QString stores = CMappedTempFile::StoreFolder();
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.isEmpty());
        // ffmpeg reads more audio from the file than a clip holds: the
        // fixture is what it says.
        EXPECT_GT(ProbedSeconds(c.path) * c.bytesPerSecond, 4294967259.0) << "ffprobe";
        const QStringList storesBefore = Entries(stores);
        FolderCreations created(stores);
        ASSERT_TRUE(created.IsWatching());
        sink.messages.clear();
        const int tracks = ctrl->GetTrackCount();
        ctrl->OpenAudioToNewTrack(c.path);
        ASSERT_TRUE(TestEnvironment::WaitFor(
            [&] { return !sink.messages.isEmpty() || ctrl->GetTrackCount() > tracks; }, 60000));
        EXPECT_EQ(created.Take(), QStringList()) << "refused before a sample store was made";
        EXPECT_EQ(
            sink.messages,
            QStringList{QStringLiteral("音乐太长，编辑器无法打开！这种格式的音乐最长约%1分钟。")
                            .arg(c.minutes)});
        EXPECT_EQ(ctrl->GetTrackCount(), tracks);
        EXPECT_EQ(Entries(stores), storesBefore) << "no sample store stays behind";
        EXPECT_TRUE(TestEnvironment::WaitFor(
            [] { return Entries(WorkingFolder::Path()).filter("job-").isEmpty(); }, 10000));
        QFile::remove(c.path);
    }
    EXPECT_EQ(app.ExitInstance(0), 0);
}

// A WAV the reader's rules refuse goes through the decoder, and its headers
// measure it as the decoder makes it: music exactly as long as a clip may
// hold opens, one frame more is refused before a sample is decoded (no
// sample store is made for it, even for a moment), and a file that states
// more than it holds opens with what it holds.
TEST(OpenTooLong, AWaveTheReaderRefusesIsMeasuredAsItDecodes)
{
    using namespace OpenFixtures;
    LimitedBrevanta brevanta;
    ASSERT_TRUE(brevanta.Start());
    const uint64_t limit = LimitedBrevanta::kLimit;
    struct Row
    {
        const char* name;
        HandRecord record;
        Form form;
    };
    const Row rows[] = {
        {"24-bit PCM, plain tag", {kWaveFormatPcm, 1, 8000, 24, 3}, Form::kRiff},
        {"32-bit PCM, plain tag", {kWaveFormatPcm, 1, 8000, 32, 4}, Form::kRiff},
        {"16-bit PCM whose byte rate is off by 2",
         {kWaveFormatPcm, 1, 8000, 16, 2, 2},
         Form::kRiff},
        {"24-bit RF64, plain tag", {kWaveFormatPcm, 1, 8000, 24, 3}, Form::kRf64},
    };
    const QString path = PathOf("refused.wav");
    const uint64_t frames = limit / 2;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const uint64_t frame = row.record.blockAlign;
        ASSERT_TRUE(WriteSparseWave(path, HandWrittenHeader(row.record, row.form, frames * frame),
                                    frames * frame));
        Decoded ffmpeg;
        ASSERT_TRUE(DecodeAsKept(path, ffmpeg));
        ASSERT_EQ(static_cast<uint64_t>(ffmpeg.samples.size()), limit) << "ffmpeg's decoding";
        bool opened = false;
        EXPECT_EQ(brevanta.Open(path, &opened), QStringList()) << "at the limit";
        EXPECT_TRUE(opened);

        ASSERT_TRUE(WriteSparseWave(path,
                                    HandWrittenHeader(row.record, row.form, (frames + 1) * frame),
                                    (frames + 1) * frame));
        FolderCreations stores(CMappedTempFile::StoreFolder());
        ASSERT_TRUE(stores.IsWatching());
        EXPECT_EQ(brevanta.Open(path, &opened), QStringList{brevanta.tooLong}) << "one frame past the limit";
        EXPECT_FALSE(opened);
        EXPECT_EQ(stores.Take(), QStringList()) << "no sample store was made";
    }

    // A quarter second of samples behind a ds64 chunk that states more.
    for (const uint64_t stated : {uint64_t{1} << 32, uint64_t{1} << 62}) {
        SCOPED_TRACE(stated);
        ASSERT_TRUE(WriteSparseWave(
            path, HandWrittenHeader({kWaveFormatPcm, 1, 8000, 16, 2}, Form::kRf64, stated), 4000));
        bool opened = false;
        EXPECT_EQ(brevanta.Open(path, &opened), QStringList());
        EXPECT_TRUE(opened);
    }
    QFile::remove(path);
    EXPECT_EQ(brevanta.app.ExitInstance(0), 0);
}

// A WAV whose odd chunk before the data has its pad byte: the reader, which
// steps over chunks by their sizes alone, finds no samples, and the decoder
// reads them all. Measured from the headers as the decoder reads it: music
// exactly as long as a clip may hold opens with every frame, one frame more
// is refused with the limit's message (never as an unsupported file) before
// a sample store is made. Without its pad byte the reader reads it as ever.
TEST(OpenTooLong, AWaveBehindAPaddedChunkIsMeasuredAsItDecodes)
{
    using namespace OpenFixtures;
    LimitedBrevanta brevanta;
    ASSERT_TRUE(brevanta.Start());
    CWaveCtrl* ctrl = brevanta.ctrl;
    const uint64_t limit = LimitedBrevanta::kLimit;
    // The samples of the last track's clip.
    const auto lastClip = [&] {
        const CWaveDoc* clip = ctrl->GetTrack(ctrl->GetTrackCount() - 1)->GetClip(0);
        QByteArray samples(static_cast<qsizetype>(clip->GetDataSize()), '\0');
        if (clip->GetStore())
            clip->GetStore()->ReadAt(0, samples.data(), clip->GetDataSize());
        return samples;
    };
    struct Row
    {
        const char* name;
        HandRecord record;
        bool streamed; // the data size 0xFFFFFFFF, else the bytes there
    };
    const Row rows[] = {
        {"16-bit, streamed", {kWaveFormatPcm, 1, 8000, 16, 2}, true},
        {"16-bit, its size stated", {kWaveFormatPcm, 1, 8000, 16, 2}, false},
        {"8-bit, streamed", {kWaveFormatPcm, 1, 8000, 8, 1}, true},
        {"A-law, streamed", {kWaveFormatAlaw, 1, 8000, 8, 1}, true},
    };
    const QString path = PathOf("padded.wav");
    const uint64_t frames = limit / 2;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const uint64_t frame = row.record.blockAlign;
        const auto write = [&](uint64_t bytes) {
            return WriteSparseWave(
                path,
                HandWrittenHeader(row.record, Form::kRiffPaddedList,
                                  row.streamed ? UINT32_MAX : bytes),
                bytes);
        };
        ASSERT_TRUE(write(frames * frame));
        Decoded ffmpeg;
        ASSERT_TRUE(DecodeAsKept(path, ffmpeg));
        ASSERT_EQ(static_cast<uint64_t>(ffmpeg.samples.size()), limit) << "ffmpeg's decoding";
        bool opened = false;
        EXPECT_EQ(brevanta.Open(path, &opened), QStringList()) << "at the limit";
        ASSERT_TRUE(opened);
        EXPECT_TRUE(lastClip() == ffmpeg.samples) << "every frame, as ffmpeg decodes it";

        ASSERT_TRUE(write((frames + 1) * frame));
        FolderCreations stores(CMappedTempFile::StoreFolder());
        ASSERT_TRUE(stores.IsWatching());
        EXPECT_EQ(brevanta.Open(path, &opened), QStringList{brevanta.tooLong}) << "one frame past the limit";
        EXPECT_FALSE(opened);
        EXPECT_EQ(stores.Take(), QStringList()) << "no sample store was made";
    }

    // IMA ADPCM, whose frames the headers do not give: the decoder stops at
    // the limit, and that is what the user is told.
    {
        ASSERT_TRUE(WriteSparseWave(
            path, HandWrittenHeader({0x11, 1, 8000, 4, 256}, Form::kRiffPaddedList, UINT32_MAX),
            256 * 2000));
        Decoded ffmpeg;
        ASSERT_TRUE(DecodeAsKept(path, ffmpeg));
        ASSERT_GT(static_cast<uint64_t>(ffmpeg.samples.size()), limit) << "ffmpeg's decoding";
        bool opened = false;
        EXPECT_EQ(brevanta.Open(path, &opened), QStringList{brevanta.tooLong}) << "ADPCM past the limit";
        EXPECT_FALSE(opened);
    }

    // The same chunk without its pad byte, as some writers leave it: the
    // reader takes the samples behind it (ffmpeg, padding, finds none).
    QByteArray header =
        HandWrittenHeader({kWaveFormatPcm, 1, 8000, 16, 2}, Form::kRiffPaddedList, 4000);
    header.remove(header.indexOf("data") - 1, 1);
    QByteArray samples(4000, '\0');
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = char(i * 7);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(header + samples), header.size() + samples.size());
    file.close();
    bool opened = false;
    EXPECT_EQ(brevanta.Open(path, &opened), QStringList());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(lastClip() == samples);
    QFile::remove(path);
    EXPECT_EQ(brevanta.app.ExitInstance(0), 0);
}

// Two format and data pairs: the last wins, only it is measured and only it
// is read, as in Kelvo and in ffmpeg. The first pair's samples are a hole
// of the file; as A-law they would expand past what a clip holds at all.
TEST(OpenTooLong, OnlyTheLastOfTwoPairsIsMeasuredAndRead)
{
    using namespace OpenFixtures;
    LimitedBrevanta brevanta;
    ASSERT_TRUE(brevanta.Start());
    CWaveCtrl* ctrl = brevanta.ctrl;
    struct Row
    {
        const char* name;
        HandRecord record;
        uint64_t limit;
        uint64_t pastTheLimit; // bytes of the long pair
        const char* message;   // for the long pair last
        int stores;            // that reading the short pair makes (G.711 expands into a second)
    };
    const Row rows[] = {
        {"16-bit stereo, past Kelvo's limit",
         {kWaveFormatPcm, 2, 44100, 16, 4},
         uint64_t{1} << 30,
         (uint64_t{1} << 30) + 4,
         "音乐太长，编辑器无法打开！这种格式的音乐最长约101分钟。",
         1},
        {"A-law that expands past what a clip holds",
         {kWaveFormatAlaw, 1, 8000, 8, 1},
         AudioFileLoader::kMaxDecodedBytes,
         2200000000,
         "音乐太长，编辑器无法打开！这种格式的音乐最长约4473分钟。",
         2},
    };
    const QString path = PathOf("pairs.wav");
    const uint64_t quarterSecond = 2000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ctrl->SetDecodeLimit(row.limit);
        ASSERT_TRUE(WriteSparsePairs(path, row.record, {row.pastTheLimit, quarterSecond}));
        const double seconds = double(quarterSecond) / row.record.blockAlign / row.record.rate;
        EXPECT_NEAR(ProbedSeconds(path), seconds, 0.001) << "ffprobe reads the last pair";
        FolderCreations stores(CMappedTempFile::StoreFolder());
        ASSERT_TRUE(stores.IsWatching());
        int tracks = ctrl->GetTrackCount();
        bool opened = false;
        EXPECT_EQ(brevanta.Open(path, &opened), QStringList());
        ASSERT_EQ(ctrl->GetTrackCount(), tracks + 1);
        const CWaveDoc* clip = ctrl->GetTrack(tracks)->GetClip(0);
        EXPECT_NEAR(clip->GetDataSize() / double(clip->GetFormat().avgBytesPerSec), seconds,
                    0.001);
        EXPECT_EQ(stores.Take().size(), row.stores) << "stores for the last pair alone";

        ASSERT_TRUE(WriteSparsePairs(path, row.record, {quarterSecond, row.pastTheLimit}));
        tracks = ctrl->GetTrackCount();
        EXPECT_EQ(brevanta.Open(path, &opened), QStringList{QString::fromUtf8(row.message)});
        EXPECT_FALSE(opened);
        EXPECT_EQ(ctrl->GetTrackCount(), tracks);
        EXPECT_EQ(stores.Take(), QStringList()) << "refused before a sample store was made";
    }
    QFile::remove(path);
    EXPECT_EQ(brevanta.app.ExitInstance(0), 0);
}

} // namespace
