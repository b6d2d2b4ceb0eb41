// The selection and voice-block mouse rules, driven through Qt's events.
#include "tests/support/ClipFixtures.h"
#include "voice/Brevanta.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The fixture shows a 600x200 editor; Move builds its own event because the move must report the
// left button as held.
class BrevantaMouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.resize(600, 200); // 360000 ms over 598 px: about 602 ms a pixel
        editor.show();
    }
    void Press(int x, int y) { QTest::mousePress(&editor, Qt::LeftButton, {}, QPoint(x, y)); }
    void Move(int x, int y)
    {
        // No button changed but Qt::LeftButton is held, as in a real drag's move.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), editor.mapToGlobal(QPointF(x, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&editor, &move);
    }
    void Release(int x, int y) { QTest::mouseRelease(&editor, Qt::LeftButton, {}, QPoint(x, y)); }

    PlayerLog players;
    // players is declared first, so it is built before the editor and destroyed after it.
    CBrevanta editor{nullptr, nullptr, nullptr, nullptr, RecordingPlayers(players)};
};

TEST_F(BrevantaMouse, NewSelectionAndClick)
{
    QSignalSpy changed(&editor, &CBrevanta::SELECTION_CHANGED);
    QSignalSpy position(&editor, &CBrevanta::PLAY_POSITION);
    Press(200, 100);
    Move(230, 100);
    Move(250, 100);
    EXPECT_EQ(changed.count(), 2);
    Release(250, 100);
    EXPECT_EQ(changed.count(), 2); // a release tells nothing new
    EXPECT_EQ(position.count(), 1);
    EXPECT_EQ(editor.GetSelectionStart(), 200);
    EXPECT_EQ(editor.GetSelectionEnd(), 250);
    EXPECT_EQ(editor.GetEditCursor(), 200);
    EXPECT_TRUE(editor.IsSelectionMarked());
    // The play end is the time of the end pixel: 249*360000//598 = 149899 ms.
    EXPECT_EQ(editor.GetPlayEnd(), editor.XToMs(250));

    // A click moves the edit cursor and hides the band; the edges stay.
    Press(400, 100);
    Release(400, 100);
    EXPECT_EQ(editor.GetEditCursor(), 400);
    EXPECT_FALSE(editor.IsSelectionMarked());
    EXPECT_EQ(editor.GetSelectionStart(), 200);
    EXPECT_EQ(editor.GetSelectionEnd(), 250);
}

TEST_F(BrevantaMouse, NewSelectionIsCappedAtFiftySeconds)
{
    Press(100, 100);
    Move(300, 100);
    // Pixel 300 holds 299*360000//598 = 180000 ms; 50 s earlier is 130000 ms, which maps to
    // 598*130000/360000+1 = 216.9, so the start lands on pixel 216.
    const int expected = editor.MsToX(editor.XToMs(300) - 50000);
    EXPECT_EQ(editor.GetSelectionStart(), expected);
    Release(300, 100);
    EXPECT_EQ(editor.GetSelectionStart(), expected);
    EXPECT_EQ(editor.GetSelectionEnd(), 300);
    // Pixel rounding may add up to one pixel, about 602 ms, over the cap.
    EXPECT_LE(editor.XToMs(300) - editor.XToMs(expected), 50000 + 602);

    // 500 lies outside the 216..300 band, so this starts a new selection anchored at 500, and
    // dragging left makes the cap pull the end to 50 s after the start.
    Press(500, 100); // to the left: the end follows
    Move(200, 100);
    EXPECT_EQ(editor.GetSelectionEnd(), editor.MsToX(editor.XToMs(200) + 50000));
}

TEST_F(BrevantaMouse, EdgesSwapWhenDraggedAcross)
{
    editor.SetSelectionStart(100);
    editor.SetSelectionEnd(150);
    // Pixel 101 is next to the start edge at 100, so the press grabs that edge.
    Press(101, 100);
    EXPECT_EQ(editor.GetDragMode(), CBrevanta::kStartEdge);
    // Passing the end at 150 swaps roles: the old end becomes the start and the dragged edge
    // becomes the end.
    Move(170, 100);
    EXPECT_EQ(editor.GetDragMode(), CBrevanta::kEndEdge);
    EXPECT_EQ(editor.GetSelectionStart(), 150);
    EXPECT_EQ(editor.GetSelectionEnd(), 170);
    Move(120, 100); // back below the new start: swaps again
    EXPECT_EQ(editor.GetDragMode(), CBrevanta::kStartEdge);
    EXPECT_EQ(editor.GetSelectionStart(), 120);
    EXPECT_EQ(editor.GetSelectionEnd(), 150);
    Release(120, 100);
    // The release puts the edit cursor on the final start pixel.
    EXPECT_EQ(editor.GetEditCursor(), 120);
}

TEST_F(BrevantaMouse, HandleBandMovesTheSelectionUpToTheEdges)
{
    editor.SetSelectionStart(100);
    editor.SetSelectionEnd(150);
    // y 8 lies in the top handle band and x 125 inside the selection, so the press takes the whole
    // selection.
    Press(125, 8);
    EXPECT_EQ(editor.GetDragMode(), CBrevanta::kMoveSelection);
    Move(145, 8);
    EXPECT_EQ(editor.GetSelectionStart(), 120);
    EXPECT_EQ(editor.GetSelectionEnd(), 170);
    // A move that would push an edge past the window is refused whole rather than clamped, so the
    // 50 px width is kept.
    Move(-400, 8); // would pass the left edge: nothing moves
    EXPECT_EQ(editor.GetSelectionStart(), 120);
    Move(1000, 8);
    EXPECT_EQ(editor.GetSelectionEnd(), 170);
    QSignalSpy position(&editor, &CBrevanta::PLAY_POSITION);
    Release(1000, 8);
    EXPECT_EQ(position.count(), 0); // moving the selection keeps the cursor
}

TEST_F(BrevantaMouse, DragsPastBothEdgesClamp)
{
    Press(300, 100);
    // The start clamps to pixel 1, whose time is 0, and the 50 s cap then sets the end at
    // 598*50000/360000+1 = 84.
    Move(-200, 100);
    EXPECT_EQ(editor.GetSelectionStart(), 1);
    EXPECT_EQ(editor.GetSelectionEnd(), editor.MsToX(editor.XToMs(1) + 50000));
    Release(-200, 100);
    EXPECT_EQ(editor.GetEditCursor(), 1);

    editor.SetSelectionStart(560);
    editor.SetSelectionEnd(580);
    Press(580, 100); // end edge
    Move(5000, 100);
    // 598 is the last inner column (W-2) of a 600 px window.
    EXPECT_LE(editor.GetSelectionEnd(), 598);
    EXPECT_LE(editor.GetSelectionStart(), editor.GetSelectionEnd());
    Release(5000, 100);
    EXPECT_LE(editor.GetSelectionEnd(), 598);

    editor.SetSelectionStart(10);
    editor.SetSelectionEnd(20);
    // Pixel 10 grabs the start edge; after it crosses the end and returns far left, the edges must
    // still be ordered and the start not below 1.
    Press(10, 100); // start edge to far right, then far left
    Move(5000, 100);
    Move(-5000, 100);
    EXPECT_LE(editor.GetSelectionStart(), editor.GetSelectionEnd());
    EXPECT_GE(editor.GetSelectionStart(), 1);
}

// Times the owner sets for the edges it has just set are the selection's
// bounds (length label, loop end, ring) instead of the ms their pixels hold,
// while the edges stay: a click leaves them, a drag, a resize or music of
// another length puts the pixels first again.
TEST_F(BrevantaMouse, TimesSetForTheEdgesHoldWhileTheEdgesStay)
{
    // Resets to the default music at 600 px, puts the edges on the pixels of 60 s and 65 s, then
    // sets those exact times.
    const auto setTimes = [&] {
        editor.resize(600, 200);
        ASSERT_TRUE(editor.ClearMusic());
        editor.SetSelectionStart(editor.MsToX(60000));
        editor.SetSelectionEnd(editor.MsToX(65000));
        editor.SetSelectionTimes(60000, 65000);
    };
    setTimes();
    // 5 s of the six minutes land on pixels 100 and 108, which hold 4816 ms.
    ASSERT_EQ(editor.GetSelectionStart(), 100);
    ASSERT_EQ(editor.GetSelectionEnd(), 108);
    EXPECT_EQ(editor.GetSelectionStartMs(), 60000);
    EXPECT_EQ(editor.GetSelectionEndMs(), 65000);
    EXPECT_EQ(editor.GetSelectionLengthText(), QStringLiteral("截取长度:05.00秒"));
    EXPECT_EQ(editor.GetPlayEnd(), 65000);
    const RingSnapshot snapshot = editor.TakeRingSnapshot(CBrevanta::kRingMix);
    EXPECT_EQ(snapshot.selectionStartMs, 60000);
    EXPECT_EQ(snapshot.selectionEndMs, 65000);
    ASSERT_NE(snapshot.music, nullptr);
    // The ring's music cut is sized from the set times, not from the 4816 ms the pixels hold.
    EXPECT_EQ(snapshot.music->size, CBrevanta::MsToBytes(65000, snapshot.musicFormat) -
                                        CBrevanta::MsToBytes(60000, snapshot.musicFormat));
    Press(300, 100);
    Release(300, 100);
    EXPECT_EQ(editor.GetSelectionEndMs(), 65000) << "a click moves no edge";

    const struct
    {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a new selection",
         [&] {
             Press(300, 100);
             Move(330, 100);
             Release(330, 100);
         }},
        {"the selection moved",
         [&] {
             // Pixel 104 at y 8 is inside the 100..108 band, so this drags the whole selection.
             Press(104, 8);
             Move(110, 8);
             Release(110, 8);
         }},
        {"the end dragged",
         [&] {
             Press(108, 100);
             Move(112, 100);
             Release(112, 100);
         }},
        {"a resize", [&] { editor.resize(700, 200); }},
        {"other music",
         [&] {
             auto music = std::make_unique<WaveData>();
             music->SetFormat(MakePcmFormat(1, 8000, 8));
             // 120 s of 8000 Hz 8-bit music, a length other than the default's.
             music->SetBuffer(std::make_unique<WaveBuffer>(120000 * 8));
             ASSERT_TRUE(editor.SetMusic(std::move(music)));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setTimes();
        c.change();
        // After any of these changes, the times come back from the edge pixels.
        const int start = editor.XToMs(editor.GetSelectionStart());
        const int end = editor.XToMs(editor.GetSelectionEnd());
        EXPECT_EQ(editor.GetSelectionStartMs(), start);
        EXPECT_EQ(editor.GetSelectionEndMs(), end);
        // The label shows whole seconds and hundredths with two digits each: 4816 ms gives 04 and
        // 81.
        EXPECT_EQ(editor.GetSelectionLengthText(),
                  QStringLiteral("截取长度:%1.%2秒")
                      .arg((end - start) / 1000, 2, 10, QLatin1Char('0'))
                      .arg((end - start) / 10 % 100, 2, 10, QLatin1Char('0')));
        const RingSnapshot taken = editor.TakeRingSnapshot(CBrevanta::kRingMix);
        EXPECT_EQ(taken.selectionStartMs, start);
        EXPECT_EQ(taken.selectionEndMs, end);
    }
}

TEST_F(BrevantaMouse, VoiceBlockDragsOnlyWhileStopped)
{
    // 30 s at 88200 bytes a second gives 30000*598/360000+1 = 50.8, so 50 px.
    editor.GetVoice().SetBuffer(std::make_unique<WaveBuffer>(88200 * 30)); // 30 s: 50 px
    editor.SetVoiceBlockX(100);
    const int width = editor.GetVoiceBlockWidth();
    ASSERT_GT(width, 40);
    // y lies in the bottom row, where the voice block is.
    const int y = editor.height() - 10;
    Press(110, y);
    EXPECT_EQ(editor.GetDragMode(), CBrevanta::kVoiceBlock);
    Move(160, y);
    // The block keeps the 10 px grab offset: pressed at 110 on a block at 100 and moved to 160, it
    // sits at 150.
    EXPECT_EQ(editor.GetVoiceBlockX(), 150);
    Move(-100, y); // the block stays inside the window
    EXPECT_EQ(editor.GetVoiceBlockX(), 150);
    Release(-100, y);
    EXPECT_EQ(editor.GetEditCursor(), 1); // untouched by a block drag

    // Once playing, the same press and move leave the block where it is.
    ASSERT_EQ(editor.PlayFromStart(), 1);
    Press(160, y);
    Move(200, y);
    EXPECT_EQ(editor.GetVoiceBlockX(), 150);
    Release(200, y);
}

} // namespace
