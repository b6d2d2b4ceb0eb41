// Plays a two-track timeline through the sound library's disk driver, which
// writes the mixed device stream (44100 Hz, 16-bit stereo) to a file in real
// time. Its own executable: the driver is chosen when the process first opens
// the device.
#include "editor/WaveCtrl.h"
#include "platform/AudioOutput.h"
#include "tests/support/FakeTicks.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// A 44100 Hz stereo clip holding one constant value: easy to find in a mix.
std::unique_ptr<CWaveDoc> Constant(int16_t value, uint32_t lengthMs, uint32_t startMs)
{
    auto clip = std::make_unique<CWaveDoc>();
    clip->SetFormat(kProjectFormat);
    clip->SetStart(startMs);
    const uint32_t frames = lengthMs * 441 / 10;
    if (!clip->CreateStore(frames * 4))
        return nullptr;
    CMappedView view = clip->GetStore()->MapView(0, frames * 4);
    auto* samples = reinterpret_cast<int16_t*>(view.data());
    std::fill(samples, samples + frames * 2, value);
    return clip;
}

TEST(TimelineDisk, TwoTracksPlayMixed)
{
    QTemporaryDir streamDir(QDir::tempPath() + "/zuvo-disk-XXXXXX");
    const QString stream = streamDir.filePath("stream.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(stream));

    // As the program does at start-up: the first play then starts at once.
    ASSERT_TRUE(AudioOutput::Shared().Open());
    CWaveCtrl ctrl;
    ctrl.resize(600, 300);
    // The play clock moved by hand: a clip starts on the first tick that
    // reaches it, however late the machine lets the tick come.
    FakeTicks ticks;
    ctrl.SetTickSource(ticks.Source());
    auto first = Constant(1000, 400, 0);
    auto second = Constant(2000, 200, 100);
    std::vector<CWaveDoc*> clips = {first.get(), second.get()};
    ctrl.AddNewTrack()->AddClip(std::move(first));
    ctrl.AddNewTrack()->AddClip(std::move(second));
    // Silence far behind, so the clock can stand past both clips while
    // they play out and the project is not over.
    ctrl.AddNewTrack()->AddClip(Constant(0, 100, 900));
    ctrl.PlayFromStart();
    ticks.now += 1;
    ctrl.TickPlayClock();
    ticks.now += 100;
    ctrl.TickPlayClock();
    ASSERT_TRUE(clips[0]->IsPlaying() && clips[1]->IsPlaying());
    ticks.now += 349;
    ASSERT_TRUE(TestEnvironment::WaitFor(
        [&] { return !clips[0]->IsPlaying() && !clips[1]->IsPlaying(); }));
    // 200 ms of the stream (176400 bytes a second) after them.
    EXPECT_TRUE(TestEnvironment::WaitForGrowth(stream, 35280));
    ticks.now += 550;
    ctrl.TickPlayClock();
    EXPECT_FALSE(ctrl.IsPlaying());

    QFile file(stream);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::map<int, int> framesOf; // left value -> frames heard
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
        int16_t left = 0, right = 0;
        std::memcpy(&left, bytes.constData() + i, 2);
        std::memcpy(&right, bytes.constData() + i + 2, 2);
        ASSERT_EQ(left, right);
        ++framesOf[left];
    }
    // Only silence, the first track alone, and both summed: mixed, not
    // interleaved. Each plays from 1 ms in, where the clock found it.
    for (const auto& [value, frames] : framesOf)
        EXPECT_TRUE(value == 0 || value == 1000 || value == 3000) << value << " x " << frames;
    const auto ms = [&](int value) { return framesOf[value] * 10 / 441; };
    EXPECT_GT(framesOf[3000], 0) << "the second track over the first";
    EXPECT_LE(ms(3000), 199);
    EXPECT_GE(ms(1000) + ms(3000), 398) << "the first track throughout";
    EXPECT_LE(ms(1000) + ms(3000), 399);
}

} // namespace
