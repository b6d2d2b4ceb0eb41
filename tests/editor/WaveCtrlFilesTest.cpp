/*
 * Drives CWaveCtrl's file operations through a fixture that wires in an edit history, a track
 * clipboard and a sink that records every message the control shows. Opens and saves run in the
 * background: a test starts one, then polls the clip count or waits on the saveFinished signal,
 * and checks IsBusy while the work holds the timeline. The file and save dialogs are replaced by
 * chooser callbacks that return a fixed path or fill in SaveOptions. The fixture waits for the
 * workers before it clears the history, so any open or save still running ends first.
 */
#include "audio/EditHistory.h"
#include "audio/SaveOptions.h"
#include "audio/TrackClipboard.h"
#include "editor/WaveCtrl.h"
#include "platform/IMessageSink.h"
#include "tests/support/ClipFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps every shown text in order, so a test can compare the whole list and a second, unexpected
// message fails it.
class RecordingSink : public IMessageSink
{
public:
    void ShowMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

struct Files : testing::Test
{
    // The data folder is created under DataHome before the control exists; the control is shown,
    // which gives it a real on-screen size for the context-menu positions the tests use.
    Files()
    {
        QDir().mkpath(TestEnvironment::DataHome() + "/VazoZedu");
        ctrl.resize(800, 400);
        ctrl.SetEditContext(&history, &clipboard);
        ctrl.SetMessageSink(&sink);
        ctrl.show();
    }
    ~Files() override
    {
        // The workers are waited for before the history is cleared, so an open or save still in
        // flight cannot add an edit after the clear.
        ctrl.WaitForWorkers();
        history.Clear();
    }
    // A 1-second WAV written by the engine, checked by nothing here.
    QString Wav(const QString& name)
    {
        const QString path = TestEnvironment::Home() + "/" + name;
        // The WAV is written by the engine itself from a 44100-frame indexed clip, which is one
        // second at the project rate.
        EXPECT_TRUE(IndexedClip(44100)->WriteWaveFile(path));
        return path;
    }
    bool WaitForClips(int count)
    {
        // Polls for up to 10 s, because clips are added by a background open and not at once.
        return TestEnvironment::WaitFor([&] { return ctrl.GetClipCount() == count; }, 10000);
    }

    RecordingSink sink;
    EditHistory history;
    CTrackClipboard clipboard;
    // The control is declared last, so it is destroyed first and never outlives the sink, history
    // and clipboard it holds pointers to.
    CWaveCtrl ctrl;
};

TEST_F(Files, OpenAtAPositionOnATrack)
{
    CAudioTrack* track = ctrl.AddNewTrack();
    const QString song = Wav("song.wav");
    ctrl.SetFileChooser([&](QWidget*) { return song; });
    // The menu prepared at this point fixes where the open will put the clip; the 4000 ms start is
    // asserted once the clip arrives.
    std::unique_ptr<QMenu> menu = ctrl.PrepareContextMenu(40, 90); // level 2: 4000 ms
    ASSERT_TRUE(menu);
    // The chooser stands in for the file dialog and returns song.wav; the open itself then runs in
    // the background.
    ctrl.OnOpenAudioAtPosition();
    EXPECT_TRUE(ctrl.IsBusy()) << "an open from the file dialog holds the timeline";
    ASSERT_TRUE(WaitForClips(1));
    EXPECT_FALSE(ctrl.IsBusy());
    ASSERT_EQ(track->GetClipCount(), 1);
    EXPECT_EQ(track->GetClip(0)->GetStart(), 4000u);
    EXPECT_EQ(FrameAt(*track->GetClip(0), 400), 100u) << "the samples came through unchanged";
    ASSERT_EQ(history.GetUndoCount(), 1);
    // The edit is recorded under its own name, and there is exactly one undo step for the whole
    // open.
    EXPECT_EQ(history.GetUndoEdit(0)->GetName(), QStringLiteral("添加音频"));
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(Files, OpenToANewTrackIsOneUndoStep)
{
    // Counts clipAdded emissions: a single open emits it exactly once.
    QSignalSpy added(&ctrl, &CWaveCtrl::clipAdded);
    ctrl.OpenAudioToNewTrack(Wav("a.wav"));
    ASSERT_TRUE(WaitForClips(1));
    EXPECT_EQ(ctrl.GetTrackCount(), 1);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(history.GetUndoEdit(0)->GetName(), QStringLiteral("添加音轨"));
    // One undo removes the new track together with its clip, bringing the count back to zero.
    history.Undo();
    EXPECT_EQ(ctrl.GetTrackCount(), 0);
}

TEST_F(Files, UnreadableFilesAreReported)
{
    const QString text = TestEnvironment::Home() + "/notes.wav";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Text bytes under a .wav name: the reader has to reject them by their content, not by the
    // extension.
    file.write("not audio at all");
    file.close();
    ctrl.OpenAudioToNewTrack(text);
    ASSERT_TRUE(TestEnvironment::WaitFor([&] { return !sink.messages.isEmpty(); }, 10000));
    // The whole list is compared, so this must be the only message and no track may have been
    // created.
    EXPECT_EQ(sink.messages, QStringList{QStringLiteral("不支持的文件类型！")});
    EXPECT_EQ(ctrl.GetTrackCount(), 0);
}

TEST_F(Files, SaveWritesTheMixAndHoldsEditsMeanwhile)
{
    ctrl.OpenAudioToNewTrack(Wav("a.wav"));
    ASSERT_TRUE(WaitForClips(1));
    const QString out = TestEnvironment::Home() + "/mix";
    // The chooser receives the project length (1000 ms for the one-second clip) and asks for a
    // ring WAV at out; returning true lets the save go ahead.
    ctrl.SetSaveChooser([&](QWidget*, uint32_t, uint32_t projectMs, SaveOptions* options) {
        EXPECT_EQ(projectMs, 1000u);
        options->saveType = SaveOptions::kRingWav;
        options->outputPath = out;
        return true;
    });
    QSignalSpy finished(&ctrl, &CWaveCtrl::saveFinished);
    ctrl.SaveAs();
    EXPECT_TRUE(ctrl.IsBusy());
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(ctrl.IsBusy());
    QProcess probe;
    // ffprobe has to be on PATH; the save adds ".wav" to the path given, and the ring WAV is
    // expected as 8000 Hz mono lasting one second.
    probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=sample_rate,channels:format=duration",
                            "-of", "default=nw=1", out + ".wav"});
    ASSERT_TRUE(probe.waitForFinished(10000));
    const QByteArray facts = probe.readAllStandardOutput();
    EXPECT_TRUE(facts.contains("sample_rate=8000")) << facts;
    EXPECT_TRUE(facts.contains("channels=1")) << facts;
    EXPECT_TRUE(facts.contains("duration=1.0")) << facts;
}

TEST_F(Files, ClipsOpenedDuringASaveWaitForIt)
{
    ctrl.OpenAudioToNewTrack(Wav("a.wav"));
    ASSERT_TRUE(WaitForClips(1));
    // An encoder that takes its time keeps the save's worker reading the tracks.
    const QString bin = TestEnvironment::Home() + "/bin";
    QDir().mkpath(bin);
    QFile lame(bin + "/lame");
    ASSERT_TRUE(lame.open(QIODevice::WriteOnly));
    // The fake encoder sleeps for 1 s and then exits 1, which keeps the save busy long enough and
    // makes it end with the MP3 failure message.
    lame.write("#!/bin/sh\nsleep 1\nexit 1\n");
    lame.close();
    lame.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Putting bin in front of PATH makes this lame the one that is found first.
    qputenv("PATH", (bin + ":" + path).toLocal8Bit());
    ctrl.SetSaveChooser([&](QWidget*, uint32_t, uint32_t, SaveOptions* options) {
        options->saveType = SaveOptions::kMp3;
        options->outputPath = TestEnvironment::Home() + "/slow";
        return true;
    });
    QSignalSpy finished(&ctrl, &CWaveCtrl::saveFinished);
    // The tracks as the save ends, before anything that waited for it.
    int tracksAtEnd = 0;
    // The direct connection runs while saveFinished is emitted, so it sees the track count before
    // anything that was waiting for the save is applied.
    QObject::connect(&ctrl, &CWaveCtrl::saveFinished,
                     [&] { tracksAtEnd = ctrl.GetTrackCount(); });
    ctrl.SaveAs();
    // While the save is reading the tracks, recording may not add a track and returns 0.
    EXPECT_EQ(ctrl.StartRecording(), 0) << "no new track while the save reads them";
    ctrl.OpenAudioToNewTrack(Wav("b.wav"));
    QTest::qWait(500); // time for the open to be ready before the save ends
    ASSERT_TRUE(TestEnvironment::WaitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(tracksAtEnd, 1) << "the opened clip waits for the save";
    // PATH is restored only after the save has ended, since the encoder is looked up during the
    // save.
    qputenv("PATH", path);
    EXPECT_TRUE(WaitForClips(2));
    EXPECT_EQ(ctrl.GetTrackCount(), 2);
    // The failed encoder is reported once, and the open that waited still goes through afterwards.
    EXPECT_EQ(sink.messages, QStringList{QStringLiteral("转换MP3时失败！")});
}

} // namespace
