// Music longer than the timeline's clips may hold, opened as the program
// opens a file from its file list or a drop: refused with the longest music
// of its format that fits, and nothing of it left on disk. The limit is made
// small (two minutes of 8-kHz mono) so that the files stay tiny.
#include "audio/MappedTempFile.h"
#include "editor/BrevantaApp.h"
#include "editor/MainFrame.h"
#include "editor/WaveCtrl.h"
#include "platform/WorkingFolder.h"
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

struct Case
{
    const char* name;
    std::function<QString()> make;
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

} // namespace
