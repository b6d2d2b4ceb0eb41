/*
 * Checks the skinned window frame on a real X server. The parameterised test builds a small
 * dialog, applies a shipped theme with ApplySkin, and follows the CSkinWin attached to it through
 * activation, deactivation, maximising and restoring. It reads the skin's state, the window mask
 * and screen pixels at each step. The second test writes a theme whose strips are a black and
 * magenta checker, using the StripsTheme helpers. It then checks that the mask stays the whole
 * rectangle while the title buttons maximise, restore and close the dialog. Shot grabs each state
 * from the screen and saves it only when ZUVO_SCREENSHOT_DIR is set.
 */
#include "platform/DlgCtrlId.h"
#include "skin/SkinWin.h"
#include "skin/ThemeSize.h"
#include "tests/skin/StripsTheme.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One test parameter: the skin folder name and the control IDs that this theme's check box and
// edit get.
struct Ids
{
    const char* theme;
    int check, edit;
};

// A dialog skinned with each shipped theme, on a real X server: active and
// inactive, normal and maximised, as the screen shows it (the caption's cut
// corners included). Set ZUVO_SCREENSHOT_DIR to keep the pictures.
class SkinWinX11 : public testing::TestWithParam<Ids>
{
};

// Grabs from the screen rather than from the widget, so the caption and border the skin draws are
// in the picture.
QImage Shot(QWidget& dialog, const char* name)
{
    // Pending events are handled and 50 ms allowed to pass, so the last state change is painted
    // before the grab.
    QCoreApplication::processEvents();
    QTest::qWait(50);
    // frameGeometry, not geometry, so the grab covers the whole frame in screen coordinates.
    const QRect g = dialog.frameGeometry();
    const QImage shot =
        dialog.screen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
    if (const QString folder = qEnvironmentVariable("ZUVO_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        // A failed save is a non-fatal failure; the image is still returned for the caller's
        // comparisons.
        EXPECT_TRUE(shot.save(folder + "/skin-frame-" + name + ".png"));
    }
    return shot;
}

TEST_P(SkinWinX11, ShowsTheFrameInEveryState)
{
    const Ids ids = GetParam();
    // KELVO_SKIN_DIR is pasted as a string literal at compile time, and %1 takes the theme folder.
    const QString themePath = QStringLiteral(KELVO_SKIN_DIR "/%1/theme.ini").arg(ids.theme);
    QDialog dialog;
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    dialog.setWindowTitle(QStringLiteral("铃声录制 - 皮肤测试 %1").arg(ids.theme));
    QPixmap icon(16, 16);
    icon.fill(QColor(0x2a, 0x7a, 0xd0));
    dialog.setWindowIcon(QIcon(icon));
    dialog.resize(420, 260);
    auto* label = new QLabel(QStringLiteral("铃声名称:"), &dialog);
    label->setGeometry(16, 20, 80, 22);
    auto* edit = new QLineEdit(QStringLiteral("我的铃声"), &dialog);
    edit->setGeometry(100, 20, 200, 22);
    // The IDs are set before ApplySkin runs, so they are in place when the skin is applied.
    SetDlgCtrlID(edit, ids.edit);
    auto* check = new QCheckBox(QStringLiteral("保存到铃音库"), &dialog);
    check->setGeometry(16, 60, 160, 22);
    SetDlgCtrlID(check, ids.check);
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setGeometry(220, 180, 80, 26);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setGeometry(310, 180, 80, 26);

    ApplySkin(themePath, &dialog);
    CSkinWin* skin = CSkinWin::Of(&dialog);
    // Fatal checks: without an attached skin or loaded frame images, every later step would be
    // meaningless.
    ASSERT_NE(skin, nullptr);
    ASSERT_TRUE(skin->Frame().IsLoaded());
    dialog.move(60, 60);
    dialog.show();
    dialog.activateWindow();
    // Activation goes through the window manager, so the test waits up to 30 s for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 30000));
    EXPECT_TRUE(skin->IsActive());
    // The caption's corners are cut out of the window.
    EXPECT_FALSE(dialog.mask().isEmpty());
    EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(200, 100)));
    // Kept so its caption pixels can be compared with the inactive shot.
    const QImage active = Shot(dialog, QByteArray(ids.theme) + "-active-normal");

    // A second top-level window takes activation away from the dialog.
    QWidget other;
    other.setGeometry(600, 500, 200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 30000));
    // The skin learns of the deactivation asynchronously, so the test polls until IsActive turns
    // false.
    ASSERT_TRUE(TestEnvironment::WaitFor([&] { return !skin->IsActive(); }));
    const QImage inactive = Shot(dialog, QByteArray(ids.theme) + "-inactive-normal");
    // The active caption carries its accent line; the inactive one does not.
    EXPECT_NE(active.pixel(210, 0), inactive.pixel(210, 0));

    dialog.showMaximized();
    dialog.activateWindow();
    ASSERT_TRUE(TestEnvironment::WaitFor([&] { return dialog.isMaximized(); }));
    // The skin must report kMaximised once the window system has maximised the dialog.
    EXPECT_EQ(skin->CurrentState(), CSkinWin::kMaximised);
    Shot(dialog, QByteArray(ids.theme) + "-active-maximised");
    // A title too long for the caption ends in "..." before the buttons.
    dialog.setWindowTitle(dialog.windowTitle() +
                          QStringLiteral(" 一个很长的标题 that runs on and on past the buttons"));
    // Deactivating while maximised gives the fourth picture, with the lengthened title.
    other.activateWindow();
    ASSERT_TRUE(TestEnvironment::WaitFor([&] { return !skin->IsActive(); }));
    Shot(dialog, QByteArray(ids.theme) + "-inactive-maximised");
    dialog.showNormal();
    ASSERT_TRUE(TestEnvironment::WaitFor([&] { return !dialog.isMaximized(); }));
    // Restoring must bring the skin back to kNormal.
    EXPECT_EQ(skin->CurrentState(), CSkinWin::kNormal);
}

// Each theme becomes one test instance.
INSTANTIATE_TEST_SUITE_P(Themes, SkinWinX11,
                         testing::Values(Ids{"neostyle", 1048, 1015},
                                         Ids{"dlgstyle", 1045, 1013}),
                         [](const testing::TestParamInfo<Ids>& info) {
                             // The generator names each instance after its theme, so a failure
                             // reads as .../neostyle or .../dlgstyle.
                             return std::string(info.param.theme);
                         });

// Frame strips whose pixels alternate the key colour and black would cut the
// caption into a rectangle a pixel, three million of them, more than the X
// server takes in one request (the connection broke): the window keeps its whole caption instead,
// and is shown, maximised, restored, sized and closed through its title buttons.
TEST(SkinWinX11Keyed, ACheckerFrameLeavesAUsableWindow)
{
    // The folder and everything written to it are deleted when the test ends.
    QTemporaryDir dir;
    const QString skin = QStringLiteral(KELVO_SKIN_DIR "/dlgstyle/");
    // The written theme names these button images by bare file name, so they are copied next to
    // it.
    for (const char* name : {"close.png", "maximise.png", "restore.png", "minimise.png"})
        ASSERT_TRUE(QFile::copy(skin + name, dir.filePath(name)));
    // A 2048 by 2048 checker fills all four strips; the extra keys give three buttons, and
    // maximise and restore share an action and a place.
    const QString theme = WriteStripsTheme(
        dir.path(), KeyChecker(2048, 2048),
        "ButtonCount=3\nTextShift=1100\n"
        "[Button0]\nButtonImage=close.png\nAction=0\nXCoord=5672\nYCoord=200\n"
        "[Button1]\nButtonImage=maximise.png\nAction=1\nXCoord=5712\nYCoord=200\n"
        "[Button2]\nButtonImage=restore.png\nAction=1\nXCoord=5712\nYCoord=200\n");
    // An empty path means the image or theme.ini could not be written.
    ASSERT_FALSE(theme.isEmpty());

    QDialog dialog;
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint);
    dialog.setWindowTitle(QStringLiteral("棋盘 checker"));
    ApplySkin(theme, &dialog);
    CSkinWin* frame = CSkinWin::Of(&dialog);
    ASSERT_TRUE(frame && frame->Frame().IsLoaded());
    dialog.move(0, 0);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 30000));
    // Recomputed on each call, because the dialog's size changes between checks.
    const auto whole = [&] { return QRegion(dialog.rect()); };
    // The fallback: the mask is the dialog's full rectangle, with no corners cut.
    EXPECT_EQ(dialog.mask(), whole());
    Shot(dialog, "checker-normal");

    // Finds the button's rectangle for the current width and state, confirms the skin's hit test
    // names that button, then clicks its centre. A failed ASSERT here returns only from the
    // lambda.
    const auto click = [&](int hit) {
        const QRect place = frame->Frame().ButtonRect(
            hit == SkinFrame::HTCLOSE ? SkinFrame::kClose : SkinFrame::kMaximise, dialog.width(),
            frame->CurrentState() == CSkinWin::kMaximised);
        ASSERT_EQ(frame->HitTest(place.center()), hit);
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, place.center());
    };
    click(SkinFrame::HTMAXBUTTON);
    ASSERT_TRUE(TestEnvironment::WaitFor([&] { return dialog.isMaximized(); }));
    EXPECT_EQ(dialog.mask(), whole());
    Shot(dialog, "checker-maximised");
    // The same hit code again, now over the restore button, because the state is maximised.
    click(SkinFrame::HTMAXBUTTON);
    ASSERT_TRUE(TestEnvironment::WaitFor([&] { return !dialog.isMaximized(); }));
    const QSize normal = dialog.size();
    // Resizing must also leave the whole-rectangle mask in place.
    dialog.resize(normal + QSize(100, 50));
    ASSERT_TRUE(TestEnvironment::WaitFor([&] { return dialog.size() != normal; }));
    EXPECT_EQ(dialog.mask(), whole());
    // The close button must hide the dialog.
    click(SkinFrame::HTCLOSE);
    ASSERT_TRUE(TestEnvironment::WaitFor([&] { return !dialog.isVisible(); }));
}

} // namespace
