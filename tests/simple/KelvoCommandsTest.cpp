// The main dialog's commands as the program wires them: the login before the
// ring library, the web pages, the selection fields, the open dialogs, the
// lyrics and the song information.
#include "tests/simple/KelvoFixture.h"

#include "publish/BrowserDlg.h"
#include "publish/LoginDialog.h"
#include "publish/ServiceProtocol.h"
#include "simple/SelectionFields.h"
#include "skin/SkinWin.h"
#include "tests/publish/RingServiceFixture.h"
#include "tests/support/FakeCapture.h"
#include "tests/support/FakeTicks.h"
#include "tests/publish/ServiceTestSupport.h"
#include "voice/Brevanta.h"
#include "voice/LyricsShow.h"
#include "voice/SongInfoShow.h"
#include "voice/TimerShow.h"
#include "voice/WaveShow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QMimeData>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

namespace {

// One number for every login, used both to type in and to look up its code in the service.
const QString kMobile = QStringLiteral("13800138000");

QString MakeWav(const QString& name, const char* seconds, const QStringList& format)
{
    const QString path = TestEnvironment::Home() + '/' + name;
    QProcess sox;
    // "-n" gives sox no input file. The format arguments come before the output path, then
    // "seconds" of a 440 Hz sine. The path is returned even if sox failed; the expectations flag
    // that.
    sox.start("sox",
              QStringList{"-n"} + format + QStringList{path, "synth", seconds, "sine", "440"});
    EXPECT_TRUE(sox.waitForFinished(20000));
    EXPECT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
    return path;
}

struct KelvoCommands : KelvoFixture
{
    void StartKelvo()
    {
        ASSERT_TRUE(service.IsRunning()) << service.StartError().toStdString();
        ASSERT_EQ(Start(), CKelvoApp::Start::Run);
        // Every modal dialog the program runs goes to Answer instead of a user, and each file
        // chooser records its filter and returns what chosen holds at that moment.
        Dlg()->SetDialogRunner([this](QDialog& dialog) { return Answer(dialog); });
        Dlg()->SetFileChooser([this](QWidget*, const QString& filter) {
            filters << filter;
            return chosen;
        });
    }
    // With the real players on the sound driver of the environment (dummy).
    void StartWithSound()
    {
        // The app is built directly and started. Unlike StartKelvo, the service is not checked and
        // no dialog runner is installed.
        app = std::make_unique<CKelvoApp>(messages, questions, urls);
        ASSERT_EQ(app->InitInstance({}), CKelvoApp::Start::Run);
        Dlg()->SetFileChooser([this](QWidget*, const QString& filter) {
            filters << filter;
            return chosen;
        });
    }
    bool Answer(QDialog& dialog)
    {
        // Every dialog asked for is recorded by class name, whatever the answer.
        dialogs << QString::fromLatin1(dialog.metaObject()->className());
        auto* login = qobject_cast<CLoginDialog*>(&dialog);
        // Only a login dialog, and only while logIn is set, is answered; anything else is
        // cancelled.
        if (!login || !logIn)
            return false;
        loginSkinned = CSkinWin::Of(login) != nullptr;
        loginHasGroup = login->findChild<QGroupBox*>() != nullptr;
        login->show();
        login->findChild<QLineEdit*>("mobileEdit")->setText(kMobile);
        login->OnGetValCode();
        if (!TestEnvironment::WaitFor([&] { return !login->IsBusy(); }, 20000))
            return false;
        // Drops the notice of a sent code, so a test can still demand that no message was shown.
        messages.messages.removeAll(QString::fromUtf8("验证码发送成功，请注意查收！"));
        login->findChild<QLineEdit*>("codeEdit")->setText(service.CodeFor(kMobile));
        KeepScreenshot(*login, "kelvo-login");
        login->OnOK();
        return TestEnvironment::WaitFor([&] { return !login->IsBusy(); }, 20000) &&
               login->result() == QDialog::Accepted;
    }
    void Click(int id)
    {
        // Asserts the control is a push button before clicking. A failed assertion returns only
        // from this helper.
        auto* button = qobject_cast<QPushButton*>(Dlg()->Control(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    QLineEdit* Field(int id) const { return qobject_cast<QLineEdit*>(Dlg()->Control(id)); }
    int Requests(const QString& path) const
    {
        int count = 0;
        for (const QJsonObject& entry : service.Log())
            count += entry.value("path").toString() == path;
        return count;
    }
    // Loads music and waits until the dialog has taken the loaded notice.
    void Load(const QString& path)
    {
        Dlg()->LoadMusicFile(path);
        // Waits for the dialog's own loaded path as well as the editor's opening to end, so the
        // dialog has taken the notice.
        ASSERT_TRUE(TestEnvironment::WaitFor(
            [&] { return Dlg()->LoadedMusicPath() == path && !Dlg()->Editor()->IsOpening(); },
            20000));
    }

    RingServiceFixture service;
    // Declared after service, and members are built in declaration order, so service exists when
    // its host and port are read here.
    ScopedServiceHost host{service.HostPort()};
    QStringList dialogs;
    QStringList filters;
    QString chosen;
    bool logIn = true;
    bool loginSkinned = false;
    // Starts true so that a false value proves Answer saw the login dialog and found no group box.
    bool loginHasGroup = true;
};

TEST_F(KelvoCommands, RingManagementLogsInOnceWithTheSkinnedDialogThenShowsTheLibrary)
{
    StartKelvo();
    // Cancelled: still logged out, no page.
    logIn = false;
    Click(1041);
    EXPECT_EQ(dialogs, QStringList{"CLoginDialog"});
    EXPECT_FALSE(Dlg()->IsLoggedIn());
    EXPECT_FALSE(Dlg()->Browser()->isVisible());

    logIn = true;
    Click(1041);
    EXPECT_EQ(dialogs, (QStringList{"CLoginDialog", "CLoginDialog"}));
    EXPECT_TRUE(loginSkinned);
    EXPECT_FALSE(loginHasGroup);
    EXPECT_TRUE(Dlg()->IsLoggedIn());
    EXPECT_EQ(Dlg()->LoginId(), kMobile);
    EXPECT_TRUE(Dlg()->Browser()->isVisible());
    // The web view asks for the page with the session the login made.
    const QString library = "/zuvo/person/client.me";
    // Exactly one request for the library page, carrying the session user of the login.
    ASSERT_TRUE(TestEnvironment::WaitFor([&] { return Requests(library) == 1; }, 30000));
    EXPECT_EQ(service.LastRequest(library).value("session_user").toString(), kMobile);

    // Logged in: the page again without asking.
    Click(1041);
    // Already logged in: the count of dialogs stays at 2, and the page is asked for a second time.
    EXPECT_EQ(dialogs.size(), 2);
    ASSERT_TRUE(TestEnvironment::WaitFor([&] { return Requests(library) == 2; }, 30000));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();
}

TEST_F(KelvoCommands, WebMaterialsShowTheSongList)
{
    StartKelvo();
    Click(1006);
    // The materials page needs no login, so no dialog is run.
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_TRUE(Dlg()->Browser()->isVisible());
    ASSERT_TRUE(
        TestEnvironment::WaitFor([&] { return Requests("/zuvo/pub/songlist.me") == 1; }, 30000));
}

// A field's text that was typed but not applied yet is applied before a
// command reads the selection, and Enter applies it without closing.
TEST_F(KelvoCommands, TheFocusedFieldIsAppliedFirstAndEnterKeepsTheDialog)
{
    StartKelvo();
    // 12 s of 44.1 kHz stereo gives room for the selections below.
    Load(MakeWav("twelve.wav", "12", {"-r", "44100", "-c", "2", "-b", "16"}));
    CBrevanta* editor = Dlg()->Editor();
    QLineEdit* start = Field(1015);
    QLineEdit* end = Field(1031);
    QLineEdit* length = Field(1030);
    const int64_t total = editor->GetMusicLength();
    const QString totalText = SelectionFields::FormatMs(total);

    // Enter in the start field: [2, 6] s.
    start->setFocus();
    // As the selection checks show, "00:02:00" is 2000 ms. A start of 2 s and a length of 4 s give
    // an end of 6 s.
    start->setText("00:02:00");
    length->setText("00:04:00");
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_TRUE(Dlg()->isVisible());
    EXPECT_FALSE(Dlg()->IsClosed());
    EXPECT_EQ(end->text(), "00:06:00");
    EXPECT_EQ(editor->GetSelectionStart(), editor->MsToX(2000));
    EXPECT_EQ(editor->GetSelectionEnd(), editor->MsToX(6000));

    // A length past the music typed into the focused field, then a command:
    // the length is cut to what is left, the selection ends at the music's end.
    length->setFocus();
    length->setText("00:40:00");
    Click(108); // 到起始点 reads no field, yet applies it first
    // The 40 s length is cut to what is left after the 2 s start: total - 2000.
    EXPECT_EQ(length->text(), SelectionFields::FormatMs(total - 2000));
    EXPECT_EQ(end->text(), totalText);

    // What the ring commands call before they read the length.
    end->setFocus();
    end->setText("00:30:00");
    // The end past the music is clamped to the total, and the start moves so the length holds.
    // With a length of total - 2000, the start lands at 2000 ms.
    Dlg()->ApplyFocusedEdit();
    EXPECT_EQ(end->text(), totalText);
    EXPECT_EQ(start->text(),
              SelectionFields::FormatMs(total - SelectionFields::ParseMs(length->text())));
    EXPECT_EQ(editor->GetSelectionEnd(), editor->MsToX(total));
    EXPECT_LE(editor->GetSelectionStart(), editor->GetSelectionEnd());
}

TEST_F(KelvoCommands, AThreeFileDropLoadsTheFirstAndTheSongInformationFollows)
{
    // The first name holds non-ASCII text and a space. The song information shows it without its
    // extension.
    const QStringList paths = {
        MakeWav("测试 歌曲.wav", "12", {"-r", "44100", "-c", "2", "-b", "16"}),
        MakeWav("second.wav", "1", {"-r", "8000", "-c", "1", "-b", "16"}),
        MakeWav("third.wav", "1", {"-r", "8000", "-c", "1", "-b", "16"})};
    StartKelvo();
    // Before any music the selection fields are read-only.
    EXPECT_TRUE(Field(1015)->isReadOnly());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1]),
                  QUrl::fromLocalFile(paths[2])});
    QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Dlg(), &enter);
    QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Dlg(), &drop);
    ASSERT_TRUE(TestEnvironment::WaitFor(
        [&] { return !Dlg()->LoadedMusicPath().isEmpty() && !Dlg()->Editor()->IsOpening(); },
        20000));
    // A short wait for the song information to follow the load.
    QTest::qWait(100);
    EXPECT_EQ(Dlg()->LoadedMusicPath(), paths[0]);
    EXPECT_EQ(Dlg()->Editor()->GetMusicPath(), paths[0]);
    for (int id : {1015, 1031, 1030})
        EXPECT_FALSE(Field(id)->isReadOnly()) << id;
    const QStringList lines = Dlg()->SongInfo()->GetLines();
    EXPECT_TRUE(lines.contains(QString::fromUtf8("文件名：测试 歌曲"))) << lines.join('|');
    EXPECT_TRUE(lines.contains(QString::fromUtf8("长度：00:12"))) << lines.join('|');
    EXPECT_TRUE(lines.contains(QString::fromUtf8("格式：声道数:2\r\n采样率:44100")))
        << lines.join('|');
    EXPECT_TRUE(Dlg()->SongInfo()->IsShowing());

    // Clearing the music leaves nothing of the song behind: the information
    // is that of the six minutes of silence the editor holds now.
    Click(116);
    QTest::qWait(100);
    EXPECT_TRUE(Dlg()->LoadedMusicPath().isEmpty());
    EXPECT_TRUE(Dlg()->SongInfo()->IsShowing());
    EXPECT_EQ(Dlg()->SongInfo()->GetLines(),
              (QStringList{QString::fromUtf8("文件名：未知"), QString::fromUtf8("标题：未知"),
                           QString::fromUtf8("艺术家：未知"), QString::fromUtf8("专辑：未知"),
                           QString::fromUtf8("长度：06:00"),
                           QString::fromUtf8("格式：声道数:1\r\n采样率:8000")}));
    for (int id : {1015, 1031, 1030})
        EXPECT_FALSE(Field(id)->isReadOnly()) << id;
}

TEST_F(KelvoCommands, TheOpenDialogsOfferBothCasesOfEachPattern)
{
    // An upper-case extension. The filter must list both cases of each pattern.
    const QString song = MakeWav("song.WAV", "2", {"-r", "8000", "-c", "1", "-b", "16"});
    StartKelvo();
    chosen = song;
    Click(1007);
    ASSERT_EQ(filters.size(), 1);
    const QString music = filters[0];
    EXPECT_TRUE(music.startsWith(QString::fromUtf8("所有文件 (*);;"))) << music.toStdString();
    for (const char* pattern : {"mp3", "kox", "wma", "asf", "wav"}) {
        const QString lower = QString::fromLatin1(pattern);
        EXPECT_TRUE(music.contains("*." + lower)) << pattern;
        EXPECT_TRUE(music.contains("*." + lower.toUpper())) << pattern;
    }
    ASSERT_TRUE(TestEnvironment::WaitFor(
        [&] { return Dlg()->LoadedMusicPath() == song && !Dlg()->Editor()->IsOpening(); }, 20000));

    // While a job holds the busy flag the music command asks nothing.
    Dlg()->BusyFlag() = true;
    Click(1007);
    Dlg()->BusyFlag() = false;
    EXPECT_EQ(filters.size(), 1);

    // An empty choice leaves the lyrics unloaded; only the filter text is checked.
    chosen.clear();
    Click(111);
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[1], QString::fromUtf8("LRC歌词文件 (*.LRC *.lrc)"));
}

// Lyrics go with the music that is loaded, not with a file that failed to
// open after it.
TEST_F(KelvoCommands, ALyricsFileMustNameTheMusicActuallyLoaded)
{
    const QString song = MakeWav("song.wav", "3", {"-r", "8000", "-c", "1", "-b", "16"});
    const QString broken = TestEnvironment::Home() + "/broken.wav";
    // song.lrc names the loaded song, and broken.lrc names the file that fails to open. Song.lrc
    // differs only in case and must be refused too.
    for (const QString& name : {QString("song.lrc"), QString("broken.lrc"), QString("Song.lrc")}) {
        QFile lrc(TestEnvironment::Home() + '/' + name);
        ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
        lrc.write("[00:00.50]" + name.toUtf8() + "\n[00:02.00]end\n");
    }
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not audio at all");
    junk.close();
    StartKelvo();
    Load(song);
    // The failed load is done once the editor stops opening and a message is shown; the loaded
    // path stays the earlier song.
    Dlg()->LoadMusicFile(broken);
    ASSERT_TRUE(TestEnvironment::WaitFor(
        [&] { return !Dlg()->Editor()->IsOpening() && !messages.messages.isEmpty(); }, 20000));
    EXPECT_EQ(Dlg()->LoadedMusicPath(), song);

    CLyricsShow* lyrics = Dlg()->findChild<CLyricsShow*>();
    ASSERT_NE(lyrics, nullptr);
    for (const char* other : {"broken.lrc", "Song.lrc"}) {
        Dlg()->OnLyricsFile(TestEnvironment::Home() + '/' + other);
        EXPECT_FALSE(lyrics->IsLoaded()) << other;
    }
    Dlg()->OnLyricsFile(TestEnvironment::Home() + "/song.lrc");
    EXPECT_TRUE(lyrics->IsLoaded());
}

// Played past a late lyric and stopped, then played again from the start or
// recorded from the start: the lyrics begin at their first line and follow
// the song from there. The lyrics run on a hand clock.
TEST_F(KelvoCommands, LyricsFollowAReplayAndARecordingFromTheStart)
{
    const QString song = MakeWav("song.wav", "60", {"-r", "8000", "-c", "1", "-b", "16"});
    QFile lrc(TestEnvironment::Home() + "/song.lrc");
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    // Lyric lines at 5, 13, 20, 45 and 53 s.
    lrc.write("[00:05.00]one\n[00:13.00]two\n[00:20.00]three\n[00:45.00]four\n"
              "[00:53.00]five\n");
    lrc.close();
    StartWithSound();
    CBrevanta* editor = Dlg()->Editor();
    auto* lyrics = Dlg()->findChild<CLyricsShow*>();
    ASSERT_NE(lyrics, nullptr);
    FakeTicks ticks;
    // The lyrics read time from the hand-driven ticks instead of a real clock.
    lyrics->SetClock(ticks.Source());
    Load(song);
    chosen = lrc.fileName();
    Click(111);
    ASSERT_TRUE(lyrics->IsLoaded());

    // The tick value at which the current play began. follow sets the clock to zero + t and fires
    // the lyrics' timer every 50 ms.
    uint32_t zero = 0;
    // The lyrics' timer from one play time to another, 50 ms apart.
    const auto follow = [&](int from, int to) {
        for (int t = from; t <= to; t += 50) {
            ticks.now = zero + uint32_t(t);
            lyrics->OnTimer();
        }
    };
    const auto playPastALateLineAndStop = [&] {
        zero = ticks.now;
        Click(104);
        ASSERT_TRUE(editor->IsPlaying());
        follow(0, 50000);
        // At 50 s the line is the one from 45 s, as the next line starts at 53 s. The text carries
        // a trailing space.
        ASSERT_EQ(lyrics->GetCurrentText(), QStringLiteral("four "));
        Click(107);
        ASSERT_FALSE(editor->IsPlaying());
    };
    const std::pair<int, const char*> expected[] = {
        {0, "one "},       {6000, "one "},    {10000, "one "},  {14000, "two "},
        {21000, "three "}, {44000, "three "}, {46000, "four "}, {54000, "five "}};
    const auto followFromTheStart = [&](const char* how) {
        int from = 0;
        for (const auto& [t, text] : expected) {
            follow(from, t);
            EXPECT_EQ(lyrics->GetCurrentText(), QString::fromUtf8(text))
                << how << ", " << t << " ms";
            from = t;
        }
    };

    playPastALateLineAndStop();
    // The tick base is reset before play, so the elapsed time starts at 0.
    zero = ticks.now;
    Click(104);
    ASSERT_TRUE(editor->IsPlaying());
    EXPECT_EQ(lyrics->GetElapsed(), 0);
    followFromTheStart("played from the start");
    Click(107);

    playPastALateLineAndStop();
    // Moves the edit cursor back to 0 so the recording starts at the song's start.
    Click(108);
    ASSERT_EQ(editor->XToMs(editor->GetEditCursor()), 0);
    FakeCaptureState input;
    editor->SetCaptureFactory(FakeCaptures(input));
    zero = ticks.now;
    Click(102);
    ASSERT_TRUE(editor->IsRecording());
    EXPECT_TRUE(lyrics->IsPlaying());
    followFromTheStart("recorded from the start");
    // The second click on the record button stops the recording.
    Click(102);
    EXPECT_FALSE(editor->IsRecording());
}

TEST_F(KelvoCommands, HelpAndTheTwoSitesGoToTheDesktopsBrowser)
{
    StartKelvo();
    Dlg()->OnHelp();
    ASSERT_EQ(urls.opened.size(), 1);
    const QUrl help = urls.opened[0];
    // Help opens an absolute path to an existing file as a file URL, and shows no message.
    EXPECT_EQ(help.scheme(), "file");
    EXPECT_TRUE(QFileInfo(help.toLocalFile()).isAbsolute());
    EXPECT_TRUE(QFileInfo(help.toLocalFile()).isFile()) << help.toString().toStdString();
    EXPECT_TRUE(messages.messages.isEmpty());

    Click(1061);
    Click(1063);
    ASSERT_EQ(urls.opened.size(), 3);
    // Both sites derive from the service's host and port.
    const QString base = QString::fromStdString("http://" + service.HostPort());
    EXPECT_EQ(urls.opened[1].toString(), base + "/zuvo/");
    EXPECT_EQ(urls.opened[2].toString(), base + "/portal/");
    // The stand-in serves both pages.
    for (const QByteArray& page : {QByteArray("/zuvo/"), QByteArray("/portal/")})
        EXPECT_EQ(service.Get(page).status, 200) << page.toStdString();

    // A page that is not there is told, not handed on.
    Dlg()->SetHelpPage(TestEnvironment::Home() + "/help/index.html");
    // A help page that does not exist opens nothing and shows one message naming its path.
    Dlg()->OnHelp();
    EXPECT_EQ(urls.opened.size(), 3);
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].contains(TestEnvironment::Home() + "/help/index.html"));
}

TEST(KelvoSites, DeploymentAddressesFollowTheEnvironment)
{
    // Sets the variables directly and unsets all three at the end, so later tests do not see them.
    // With only the host set, both addresses derive from it; set explicitly, each full address is
    // used as given.
    qputenv("ZUVO_SERVICE_HOST", "ring.example:81");
    qunsetenv("ZUVO_SERVICE_HOME");
    qunsetenv("ZUVO_MUSIC_PORTAL");
    EXPECT_EQ(ServiceHomePageUrl(), "http://ring.example:81/zuvo/");
    EXPECT_EQ(MusicPortalUrl(), "http://ring.example:81/portal/");
    qputenv("ZUVO_SERVICE_HOME", "https://home.example/");
    qputenv("ZUVO_MUSIC_PORTAL", "https://music.example/index.html");
    EXPECT_EQ(ServiceHomePageUrl(), "https://home.example/");
    EXPECT_EQ(MusicPortalUrl(), "https://music.example/index.html");
    for (const char* name : {"ZUVO_SERVICE_HOST", "ZUVO_SERVICE_HOME", "ZUVO_MUSIC_PORTAL"})
        qunsetenv(name);
}

TEST_F(KelvoCommands, TransportRecordAndDeleteWithTheDummyDriver)
{
    const QString song = MakeWav("song.wav", "12", {"-r", "44100", "-c", "2", "-b", "16"});
    QFile lrc(TestEnvironment::Home() + "/song.lrc");
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    lrc.write("[00:00.00]first line\n[00:01.00]second line\n[00:20.00]end\n");
    lrc.close();
    StartWithSound();
    CBrevanta* editor = Dlg()->Editor();
    auto* clock = Dlg()->findChild<CTimerShow*>();
    auto* lyrics = Dlg()->findChild<CLyricsShow*>();
    auto* spectrum = Dlg()->findChild<CWaveShow*>();
    auto* record = qobject_cast<QPushButton*>(Dlg()->Control(102));

    // Before a song the editor holds its generated silence, which is music
    // enough to record over.
    ASSERT_TRUE(editor->GetMusic().IsSilentDefault());
    Click(102);
    EXPECT_TRUE(editor->IsRecording());
    EXPECT_TRUE(record->isChecked());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('|').toStdString();
    Click(102);
    EXPECT_FALSE(editor->IsRecording());

    // Only a music track without any data asks for music first, and the
    // button springs back.
    ASSERT_TRUE(editor->SetMusic(std::make_unique<WaveData>()));
    Click(102);
    EXPECT_FALSE(editor->IsRecording());
    EXPECT_FALSE(record->isChecked());
    EXPECT_EQ(messages.messages, QStringList{QString::fromUtf8("请加载音乐后再进行录音！")});
    messages.messages.clear();

    Load(song);
    chosen = lrc.fileName();
    Click(111);
    EXPECT_TRUE(lyrics->IsLoaded());

    Click(104);
    ASSERT_TRUE(editor->IsPlaying());
    EXPECT_TRUE(clock->IsRunning());
    EXPECT_TRUE(lyrics->IsPlaying());
    EXPECT_TRUE(spectrum->IsRunning());
    // Right after play from the start, the lyrics' elapsed time is still under 200 ms.
    EXPECT_LT(lyrics->GetElapsed(), 200);
    // The play cursor moved on, however long the machine takes for it.
    ASSERT_TRUE(
        TestEnvironment::WaitFor([&] { return editor->XToMs(editor->GetPlayX()) > 0; }));
    Click(106);
    EXPECT_FALSE(editor->IsPlaying());
    EXPECT_FALSE(clock->IsRunning());
    EXPECT_FALSE(lyrics->IsPlaying());
    EXPECT_FALSE(spectrum->IsRunning());
    // The pause leaves the edit cursor past 0, and the clock must come to show that cursor's time.
    const uint32_t cursor = uint32_t(editor->XToMs(editor->GetEditCursor()));
    EXPECT_GT(cursor, 0u);
    EXPECT_TRUE(TestEnvironment::WaitFor(
        [&] { return clock->GetText() == CTimerShow::FormatTime(cursor); }))
        << clock->GetText().toStdString();

    // A recording from the cursor: the clock and lyrics start there.
    FakeCaptureState input;
    editor->SetCaptureFactory(FakeCaptures(input));
    Click(102);
    ASSERT_TRUE(editor->IsRecording());
    EXPECT_TRUE(record->isChecked());
    EXPECT_TRUE(clock->IsRunning());
    // Recording from the cursor: the lyrics' elapsed time starts at the cursor or later.
    EXPECT_GE(lyrics->GetElapsed(), int(cursor));
    Click(113);
    // Deleting the recording is refused while recording, with exactly this one message.
    EXPECT_EQ(messages.messages,
              QStringList{QString::fromUtf8("当前正在录音，请停止录音后再执行操作！")});
    // One record chunk of a fill byte, fed through the fake sink, so the voice has data when the
    // recording stops.
    const std::vector<uint8_t> chunk(editor->GetRecordChunkBytes(), 0x40);
    ASSERT_NE(input.sink, nullptr);
    input.sink->OnCaptured(chunk.data(), chunk.size());
    Click(102); // off: stops
    EXPECT_FALSE(editor->IsRecording());
    EXPECT_FALSE(editor->IsPlaying());
    ASSERT_TRUE(editor->GetVoice().HasData());
    // The record button's uncheck is waited for, not checked at once.
    EXPECT_TRUE(TestEnvironment::WaitFor([&] { return !record->isChecked(); }));

    // While playing the voice stays; Cancel keeps it, OK deletes it.
    messages.messages.clear();
    Click(105);
    ASSERT_TRUE(editor->IsPlaying());
    Click(113);
    // Delete is refused while playing, with no question asked and the voice kept.
    EXPECT_EQ(messages.messages,
              QStringList{QString::fromUtf8("当前正在播放，请停止播放后再执行操作！")});
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_TRUE(editor->GetVoice().HasData());
    Click(107);
    EXPECT_FALSE(editor->IsPlaying());
    // The first question is answered Cancel, which keeps the voice, and the second OK, which
    // deletes it.
    questions.okAnswers = {false, true};
    Click(113);
    EXPECT_TRUE(editor->GetVoice().HasData());
    Click(113);
    EXPECT_EQ(questions.asked, (QStringList{QString::fromUtf8("您确定要删除当前录音数据吗？"),
                                            QString::fromUtf8("您确定要删除当前录音数据吗？")}));
    EXPECT_FALSE(editor->GetVoice().HasData());
    // Nothing left to delete: nothing asked.
    Click(113);
    EXPECT_EQ(questions.asked.size(), 2);
}

// The loop button turned off while a selection loops: the music plays on
// past the selection and does not start over.
TEST_F(KelvoCommands, LoopOffDuringALoopPlaysOnWithTheDummyDriver)
{
    StartWithSound();
    Load(MakeWav("song.wav", "6", {"-r", "44100", "-c", "2", "-b", "16"}));
    CBrevanta* editor = Dlg()->Editor();
    QSignalSpy restarted(editor, &CBrevanta::LOOP_RESTARTED);
    // The loop covers 0 to 400 ms of the 6 s song.
    editor->SetSelectionStart(editor->MsToX(0));
    editor->SetSelectionEnd(editor->MsToX(400));
    Click(103);
    Click(105);
    ASSERT_TRUE(editor->IsLoopPlaying());
    // At least one restart proves the loop ran before it is turned off.
    ASSERT_TRUE(restarted.wait(30000));
    Click(103);
    EXPECT_FALSE(editor->IsLoopPlaying());
    const int restarts = restarted.count();
    // Past the selection's end (400 ms), where a loop would have started over.
    EXPECT_TRUE(TestEnvironment::WaitFor([&] { return editor->GetPlayPosition() > 900; }))
        << editor->GetPlayPosition();
    // No restart after the loop went off, even past 900 ms.
    EXPECT_EQ(restarted.count(), restarts);
    EXPECT_TRUE(editor->IsPlaying());
    Click(107);
}

// A dropped FIFO, device or folder is refused before anything reads it.
TEST_F(KelvoCommands, ADroppedFileThatIsNoRegularFileIsRefusedAtOnce)
{
    const QString fifo = TestEnvironment::Home() + "/pipe.wav";
    // A FIFO with a music extension; /dev/zero and the home folder follow as a device and a
    // folder.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    StartKelvo();
    for (const QString& path : {fifo, QString("/dev/zero"), TestEnvironment::Home()}) {
        messages.messages.clear();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(Dlg(), &enter);
        QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Dlg(), &drop);
        // Each path must be refused with a message once opening is over. The loaded path stays
        // empty, and the editor keeps its silence.
        EXPECT_TRUE(TestEnvironment::WaitFor(
            [&] { return !Dlg()->Editor()->IsOpening() && !messages.messages.isEmpty(); }))
            << path.toStdString();
        EXPECT_TRUE(Dlg()->LoadedMusicPath().isEmpty()) << path.toStdString();
        EXPECT_TRUE(Dlg()->Editor()->GetMusic().IsSilentDefault());
    }
}

} // namespace
