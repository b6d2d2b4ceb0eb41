// Kelvo's rings of a voice recorded through the sound library's disk driver
// (SDL_DISKAUDIOFILEIN, read in real time): a voice-only ring made without
// loading any song, and where the voice lies in a ring of a long song against
// where playback plays it. The rings are saved or uploaded to the stand-in
// service and decoded by ffmpeg and sox.
// The driver is chosen when the process first uses audio, hence this
// executable of its own.
#include "tests/simple/KelvoFixture.h"

#include "platform/DlgCtrlId.h"
#include "publish/LoginDialog.h"
#include "publish/MonthOrderDialog.h"
#include "publish/RingContentSaveToDialog.h"
#include "publish/ServiceProtocol.h"
#include "simple/RingContentDialog.h"
#include "tests/publish/RingServiceFixture.h"
#include "tests/publish/ServiceTestSupport.h"
#include "tests/support/DecodedSamples.h"
#include "tests/support/TestEnvironment.h"
#include "voice/Brevanta.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

// What the voice says: 4 s of a 1 kHz tone, then the driver reads silence.
constexpr int kVoiceSeconds = 4;
constexpr int kToneHz = 1000;

QString InputFile()
{
    return TestEnvironment::ProcessFolder() + "/voice-in.raw";
}

using TestEnvironment::RunTool;

// The level of the voice's tone in what ffmpeg decodes from path, per
// quarter second (numpy's FFT).
QList<double> ToneLevels(const QString& path)
{
    QByteArray pcm;
    if (!RunTool("ffmpeg",
                 {"-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", "16000", "-"},
                 &pcm))
        return {};
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", QStringLiteral("import sys, json, numpy as np\n"
                                       "s = np.frombuffer(sys.stdin.buffer.read(), "
                                       "dtype='<i2').astype(float)\n"
                                       "n = 4000\n"
                                       "b = %1 * n // 16000\n"
                                       "print(json.dumps([float((np.abs(np.fft.rfft("
                                       "s[i*n:(i+1)*n])) * 2 / n)[b-2:b+3].max()) "
                                       "for i in range(len(s) // n)]))\n")
                            .arg(kToneHz)});
    python.write(pcm);
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    QList<double> levels;
    for (const QJsonValue& v : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        levels << v.toDouble();
    return levels;
}

// Writes seconds of what the disk capture driver records (the recording
// format: 22050 Hz, stereo, 16 bits) to path: a 1 kHz tone at each frame
// index toneAt takes, silence elsewhere.
bool WriteVoiceInput(const QString& path, int seconds, const std::function<bool(int)>& toneAt)
{
    QByteArray frames(seconds * 22050 * 4, '\0');
    auto* samples = reinterpret_cast<int16_t*>(frames.data());
    for (int i = 0; i < seconds * 22050; ++i) {
        if (!toneAt(i))
            continue;
        const auto value = static_cast<int16_t>(9000 * std::sin(2 * M_PI * kToneHz * i / 22050));
        samples[2 * i] = value;
        samples[2 * i + 1] = value;
    }
    QFile input(path);
    return input.open(QIODevice::WriteOnly) && input.write(frames) == frames.size();
}

// The voice of the placement test: 10 s with two half seconds of a 1 kHz
// burst, from 2.0 and from 6.0 s of the voice on.
const int kBurstsAt[] = {2000, 6000};
constexpr int kBurstsVoiceSeconds = 10;

QString BurstsInputFile()
{
    return TestEnvironment::ProcessFolder() + "/voice-bursts.raw";
}

// Where 1 kHz bursts begin in mono samples at rate (ms from the first
// sample): the level of 1 kHz over 10 ms windows, stepped 1 ms, rises past
// 4000 with the window centred on the burst's start.
std::vector<double> BurstOnsetsMs(const std::vector<int16_t>& samples, int rate)
{
    const int n = rate / 100;
    const int hop = std::max(rate / 1000, 1);
    std::vector<std::complex<double>> wave(n);
    for (int k = 0; k < n; ++k)
        wave[k] = std::polar(1.0, -2 * M_PI * kToneHz * k / rate);
    std::vector<double> onsets;
    bool inBurst = false;
    for (size_t i = 0; i + n <= samples.size(); i += hop) {
        std::complex<double> sum;
        for (int k = 0; k < n; ++k)
            sum += wave[k] * double(samples[i + k]);
        const double level = std::abs(sum) * 2 / n;
        if (!inBurst && level > 4000)
            onsets.push_back((i + n / 2.0) * 1000 / rate);
        inBurst = level > (inBurst ? 2000 : 4000);
    }
    return onsets;
}

std::vector<int16_t> Samples(const QByteArray& pcm)
{
    std::vector<int16_t> samples(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.constData(), samples.size() * 2);
    return samples;
}

// The bursts in a ring file, decoded by ffmpeg at 16 kHz mono.
std::vector<double> RingBursts(const QString& path)
{
    QByteArray pcm;
    if (!RunTool("ffmpeg",
                 {"-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", "16000", "-"},
                 &pcm))
        return {};
    return BurstOnsetsMs(Samples(pcm), 16000);
}

// The bursts in a VOX file, decoded by sox at its 8 kHz.
std::vector<double> VoxBursts(const QString& path)
{
    QByteArray pcm;
    if (!RunTool("sox",
                 {"-t", "vox", "-r", "8000", "-c", "1", path, "-t", "raw", "-e", "signed-integer",
                  "-b", "16", "-"},
                 &pcm))
        return {};
    return BurstOnsetsMs(Samples(pcm), 8000);
}

// The MD5 of a file's bytes in hex, empty when it cannot be read.
QByteArray Md5(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex()
               : QByteArray();
}

std::string Ms(const std::vector<double>& times)
{
    std::string text;
    for (double t : times)
        text += (text.empty() ? "" : " ") + std::to_string(int(std::lround(t)));
    return "[" + text + "]";
}

struct KelvoVoiceRing : KelvoFixture
{
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(WriteVoiceInput(InputFile(), kVoiceSeconds, [](int) { return true; }));
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILEIN", QFile::encodeName(InputFile()));
        qputenv("SDL_DISKAUDIOFILE",
                QFile::encodeName(TestEnvironment::ProcessFolder() + "/voice-out.raw"));
    }

    void SetUp() override
    {
        ASSERT_TRUE(service.IsRunning()) << service.StartError().toStdString();
        ASSERT_EQ(Start(), CKelvoApp::Start::Run);
        dlg = Dlg();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg, 30000));
        editor = dlg->Editor();
        dlg->SetDialogRunner([this](QDialog& dialog) { return Answer(dialog); });
    }
    void TearDown() override
    {
        if (dlg)
            dlg->WaitForRingJob();
    }

    bool Answer(QDialog& dialog)
    {
        if (auto* login = qobject_cast<CLoginDialog*>(&dialog)) {
            const bool ok = LogInThroughDialog(*login, service, QStringLiteral("13800138000"));
            messages.messages.removeAll(QString::fromUtf8(ServiceText::kValCodeSent));
            return ok;
        }
        if (auto* offer = qobject_cast<CMonthOrderDialog*>(&dialog)) {
            offer->findChild<QRadioButton*>("perUseRadio")->setChecked(true);
            offer->accept();
            return offer->result() == QDialog::Accepted;
        }
        if (auto* named = qobject_cast<CRingContentSaveToDialog*>(&dialog)) {
            named->NameEdit()->setText(ringName);
            // The content choice by its control ids: 1043 is 录音数据.
            for (QRadioButton* radio : named->findChildren<QRadioButton*>())
                if (GetDlgCtrlID(radio) == 1042 + content)
                    radio->setChecked(true);
            if (auto* upload = qobject_cast<Kelvo::CRingContentDialog*>(&dialog))
                upload->AddToLibraryBox()->setChecked(true);
            named->accept();
            return named->result() == QDialog::Accepted;
        }
        return false;
    }
    void Click(int id)
    {
        auto* button = qobject_cast<QPushButton*>(dlg->Control(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // 录音, and 录音 again once the driver has delivered seconds of voice.
    // The window stays live meanwhile, as it does for the user.
    void Record(int seconds)
    {
        Click(102);
        ASSERT_TRUE(editor->IsRecording()) << messages.messages.join('|').toStdString();
        ASSERT_TRUE(TestEnvironment::WaitFor(
            [&] { return editor->GetRecordFill() >= uint32_t(seconds) * 88200; }, 60000));
        Click(102);
        ASSERT_FALSE(editor->IsRecording());
        QCoreApplication::processEvents();
        ASSERT_TRUE(editor->GetVoice().HasData());
    }
    // The left button from one point of the editor to another, as a drag.
    void DragMouse(QPoint from, QPoint to)
    {
        QTest::mousePress(editor, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), editor->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &move);
        QTest::mouseRelease(editor, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents(); // the fields hear of it through a post
    }
    // The voice block taken by its left end and dropped at x.
    void DragVoiceBlockTo(int x)
    {
        const int y = editor->height() - 10;
        const int m = editor->GetVoiceBlockX();
        DragMouse(QPoint(m + 1, y), QPoint(x + 1, y));
        ASSERT_EQ(editor->GetVoiceBlockX(), x);
    }
    // A new selection dragged over the waveform, off the fields (which a
    // command would apply again).
    void DragSelection(int fromX, int toX)
    {
        if (QWidget* focused = dlg->focusWidget())
            focused->clearFocus();
        const int y = editor->height() / 2;
        DragMouse(QPoint(fromX, y), QPoint(toX, y));
    }
    RingServiceFixture service;
    ScopedServiceHost host{service.HostPort()};
    CKelvoDlg* dlg = nullptr;
    CBrevanta* editor = nullptr;
    QString ringName = QStringLiteral("语音 问候");
    int content = CBrevanta::kRingVoice;
};

// The first take, about 2 s, makes a ring shorter than 5 s: refused as a
// selection of that length would be, with nothing written or sent. The
// second, about 6 s, is kept in the ring library and uploaded.
TEST_F(KelvoVoiceRing, AVoiceOverTheGeneratedSilenceIsUploadedAloneOnceLongEnough)
{
    ASSERT_TRUE(editor->GetMusic().IsSilentDefault());
    ASSERT_TRUE(dlg->LoadedMusicPath().isEmpty());
    const QString work = TestEnvironment::Home() + "/work/";
    ASSERT_TRUE(QDir().mkpath(work));
    dlg->SetRingWorkFolder(work);
    const QString library = TestEnvironment::DataHome() + "/VazoZedu/MyRing/";
    const QString kept = library + QStringLiteral("语音 问候.kox");

    // Ten seconds from the start of the silence, as a drag would select them.
    const auto selectTenSeconds = [&] {
        editor->SetSelectionStart(editor->MsToX(0));
        editor->SetSelectionEnd(editor->MsToX(10000));
        dlg->UpdateTimeEdits();
    };
    const auto voiceInSelection = [&] {
        uint32_t offset = 0;
        uint32_t length = 0;
        editor->GetVoiceRange(&offset, &length);
        return length / 88200.0;
    };

    Record(2);
    selectTenSeconds();
    const double shortSeconds = voiceInSelection();
    ASSERT_LT(shortSeconds, 5.0);
    Click(1019); // 上传铃音
    dlg->WaitForRingJob();
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral(
                                     "彩铃的长度必须控制在 5 - 50秒之内，请重新选择铃音范围。")});
    // The service heard only the update check every start runs.
    for (const QJsonObject& entry : service.Log())
        EXPECT_TRUE(entry["path"].toString().startsWith("/update/"))
            << entry["path"].toString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_TRUE(QDir(library).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(work).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(dlg->BusyFlag().load());

    messages.messages.clear();
    Record(6);
    selectTenSeconds();
    const double voiceSeconds = voiceInSelection();
    ASSERT_GT(voiceSeconds, 5.0);
    Click(1019);
    dlg->WaitForRingJob();
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral("彩铃上传成功！")});

    const QList<QJsonObject> uploads = service.RequestsTo("/zuvo/person/add_ringLibZuvo.me");
    ASSERT_EQ(uploads.size(), 1);
    PrintRequests(uploads);
    const QString ring = service.SavedPart("/zuvo/person/add_ringLibZuvo.me", "upload");
    const QString vox = service.SavedPart("/zuvo/person/add_ringLibZuvo.me", "vox");
    // Kept in the library as it went up.
    EXPECT_FALSE(Md5(kept).isEmpty());
    EXPECT_EQ(Md5(kept), Md5(ring));
    QByteArray probe;
    ASSERT_TRUE(RunTool("ffprobe",
                        {"-v", "error", "-show_entries",
                         "format=format_name,duration:stream=codec_name,sample_rate,channels",
                         "-of", "compact", ring},
                        &probe));
    std::cout << "[ ffprobe ] " << probe.toStdString();
    const double ringSeconds = DecodedSamples(ring) / 22050.0; // the voice's rate, mono
    std::cout << "[ ffprobe ] decoded " << ringSeconds << " s; voice in the selection "
              << voiceSeconds << " s\n";
    EXPECT_NEAR(ringSeconds, voiceSeconds, 2048.0 / 22050 + 0.01);

    // What the service keeps is the voice: its tone from the start, nothing
    // of the (silent) music mixed in after it; the ring format file too.
    const QList<double> levels = ToneLevels(ring);
    std::cout << "[ ffmpeg ] tone level per quarter second:";
    for (double level : levels)
        std::cout << ' ' << int(level);
    std::cout << '\n';
    ASSERT_GE(levels.size(), 12);
    for (int i = 1; i < 12; ++i)
        EXPECT_GT(levels[i], 3000) << "quarter " << i;
    QByteArray decodedVox;
    ASSERT_TRUE(RunTool("sox",
                        {"-t", "vox", "-r", "8000", "-c", "1", vox, "-t", "raw", "-e",
                         "signed-integer", "-b", "16", "-"},
                        &decodedVox));
    EXPECT_NEAR(decodedVox.size() / 2 / 8000.0, voiceSeconds, 0.01);
    // The voice is in an uploaded ring: closing does not ask.
    EXPECT_TRUE(dlg->QueryClose());
}

// The voice lies in a ring where playback plays it: a burst at voice time t
// of a voice starting at V (the block's time, where playback joins it) is at
// music time V + t, so at V + t - S in a mix of a selection from S, and at
// V + t - max(S, V) in a ring of the voice alone (which starts with the
// voice when the voice starts inside the selection). In a 4-min song one
// pixel is 346 ms: a voice range taken from pixel distances is that far off.
// The times are checked in the ring file, saved or uploaded, and in the
// uploaded VOX; a saved ring has none.
TEST_F(KelvoVoiceRing, TheVoiceInARingIsWherePlaybackPlaysIt)
{
    ASSERT_TRUE(WriteVoiceInput(BurstsInputFile(), kBurstsVoiceSeconds, [](int i) {
        const int ms = static_cast<int>(int64_t{i} * 1000 / 22050);
        return std::any_of(std::begin(kBurstsAt), std::end(kBurstsAt),
                           [ms](int at) { return ms >= at && ms < at + 500; });
    }));
    LoadToneMusic(TestEnvironment::Home() + "/song.wav", 240, 16000, "0.1");
    ASSERT_EQ(editor->width(), 696);
    const QString work = TestEnvironment::Home() + "/work/";
    ASSERT_TRUE(QDir().mkpath(work));
    dlg->SetRingWorkFolder(work);
    // Recorded from the start of the song: the block at x 1, time 0.
    editor->MoveCursorToStart();
    qputenv("SDL_DISKAUDIOFILEIN", QFile::encodeName(BurstsInputFile()));
    Record(kBurstsVoiceSeconds);
    qputenv("SDL_DISKAUDIOFILEIN", QFile::encodeName(InputFile()));
    ASSERT_EQ(editor->GetVoiceBlockX(), 1);

    const struct
    {
        const char* what;
        int blockX;
        int from; // typed: ms; dragged: x
        int to;   // typed: ms; dragged: x
        bool typed;
        int content;
        int command;
    } cases[] = {
        {"录音数据, typed 5-10 s, voice before, saved", 1, 5000, 10000, true,
         CBrevanta::kRingVoice, 114},
        {"录音数据, dragged, voice before, uploaded", 1, 5, 40, false, CBrevanta::kRingVoice,
         1019},
        {"铃音合成, typed 0-30 s, voice 30 px in, uploaded", 31, 0, 30000, true,
         CBrevanta::kRingMix, 1019},
        {"录音数据, typed 10-25 s, voice inside, saved", 31, 10000, 25000, true,
         CBrevanta::kRingVoice, 114},
        {"铃音合成, dragged, voice inside, saved", 61, 50, 90, false, CBrevanta::kRingMix, 114},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (editor->GetVoiceBlockX() != c.blockX)
            DragVoiceBlockTo(c.blockX);
        if (c.typed)
            TypeSelection(c.from, c.to - c.from);
        else
            DragSelection(c.from, c.to);
        const int s = editor->GetSelectionStartMs();
        const int e = editor->GetSelectionEndMs();
        const int v = editor->XToMs(editor->GetVoiceBlockX());
        const int ringStart = c.content == CBrevanta::kRingMix ? s : std::max(s, v);
        // The whole bursts the ring holds, in music time.
        std::vector<double> music;
        for (const int at : kBurstsAt)
            if (v + at >= ringStart && v + at + 500 <= e)
                music.push_back(v + at);
        ASSERT_FALSE(music.empty());

        std::vector<double> expected;
        for (const double at : music)
            expected.push_back(at - ringStart);

        content = c.content;
        ringName = QString::fromUtf8(c.what);
        messages.messages.clear();
        Click(c.command);
        dlg->WaitForRingJob();
        const bool upload = c.command == 1019;
        EXPECT_EQ(messages.messages,
                  upload ? QStringList{QStringLiteral("彩铃上传成功！")} : QStringList{})
            << messages.messages.join('|').toStdString();
        const QString ring =
            upload ? service.SavedPart("/zuvo/person/add_ringLibZuvo.me", "upload")
                   : TestEnvironment::DataHome() + "/VazoZedu/MyRing/" + ringName + ".kox";
        const std::vector<double> inRing = RingBursts(ring);
        // Only an upload makes a VOX; a save leaves none behind, not even
        // the one of the upload before it.
        const QString workVox = work + "~URING.vox";
        std::vector<double> inVox;
        if (upload) {
            const QString sentVox = service.SavedPart("/zuvo/person/add_ringLibZuvo.me", "vox");
            EXPECT_FALSE(Md5(workVox).isEmpty());
            EXPECT_EQ(Md5(sentVox), Md5(workVox)) << "the VOX sent is the one written";
            inVox = VoxBursts(sentVox);
        } else {
            EXPECT_FALSE(QFileInfo::exists(workVox)) << "a saved ring left a VOX";
        }
        std::cout << "[ ring ] " << c.what << ": selection " << s << "-" << e << " ms, voice at "
                  << v << " ms; expected " << Ms(expected) << ", ring " << Ms(inRing)
                  << (upload ? ", vox " + Ms(inVox) : std::string()) << " ms\n";
        ASSERT_EQ(inRing.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(inRing[i], expected[i], 5) << "in the ring file";
        if (!upload)
            continue;
        ASSERT_EQ(inVox.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(inVox[i], expected[i], 5) << "in the VOX";
    }
}

} // namespace
