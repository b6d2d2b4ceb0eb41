/*
 * Wraps every kind of control a dialog uses with each shipped theme. For both themes one dialog is
 * built, with the theme's dialog.png as its background and a control ID on each control. Each
 * direct child except one line edit then goes through SkinWrap::Wrap with a shared ButtonSkin. The
 * left-out edit is skinned by CSkinMaskEdit instead. The test counts the wrapped controls and
 * shows the dialog, saving its picture when ZUVO_SCREENSHOT_DIR is set.
 */
#include "skin/ButtonSkin.h"
#include "platform/DlgCtrlId.h"
#include "skin/SkinMaskEdit.h"
#include "skin/SkinWrap.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A dialog with every control of the first half, wrapped with one of our
// themes; with ZUVO_SCREENSHOT_DIR set it is saved there as <theme>.png.
TEST(SkinWrapX11, OurThemesSkinEveryControlOfADialog)
{
    // Control IDs for one theme; the bitmap button and radio IDs are the same in both themes.
    struct Theme
    {
        const char* name;
        int bmp, check, radio, edit;
    };
    for (const Theme& t :
         {Theme{"neostyle", 102, 1048, 1042, 1015}, Theme{"dlgstyle", 102, 1045, 1042, 1013}}) {
        const QString path = QStringLiteral(KELVO_SKIN_DIR "/%1/theme.ini").arg(t.name);
        // Streaming the name labels the failure with the theme it came from.
        ASSERT_TRUE(QFile::exists(path)) << t.name;
        QDialog dialog;
        dialog.setWindowTitle(QString::fromLatin1(t.name));
        dialog.resize(300, 330);
        // The Window brush is a tiled image loaded from the theme folder.
        QPalette palette = dialog.palette();
        palette.setBrush(
            QPalette::Window,
            QBrush(QImage(QStringLiteral(KELVO_SKIN_DIR "/%1/dialog.png").arg(t.name))));
        dialog.setPalette(palette);
        // Sets a control's place and ID, and returns it so a call can be chained.
        const auto place = [&](QWidget* w, int id, QRect where) {
            w->setGeometry(where);
            SetDlgCtrlID(w, id);
            return w;
        };
        auto* group = new QGroupBox(QStringLiteral("录音选项"), &dialog);
        // The group box gets ID -1 and the label ID 0, rather than a theme ID.
        place(group, -1, QRect(10, 10, 280, 150));
        place(new QLabel(QStringLiteral("文件名 & 位置:"), &dialog), 0, QRect(20, 30, 100, 20));
        place(new QLineEdit(QStringLiteral("我的铃声"), &dialog), t.edit, QRect(120, 30, 150, 22));
        auto* mask = new QLineEdit(&dialog);
        // The masked edit shares the ordinary edit's ID; it is kept out of the Wrap loop below.
        place(mask, t.edit, QRect(120, 60, 70, 22));
        auto* check = new QCheckBox(QStringLiteral("循环播放"), &dialog);
        // Checked through the property system, which has the same effect as setChecked(true).
        place(check, t.check, QRect(20, 90, 120, 20))->setProperty("checked", true);
        place(new QCheckBox(QStringLiteral("淡入"), &dialog), t.check, QRect(150, 90, 120, 20));
        auto* radio = new QRadioButton(QStringLiteral("单声道"), &dialog);
        place(radio, t.radio, QRect(20, 120, 120, 20));
        radio->setChecked(true);
        auto* stereo = new QRadioButton(QStringLiteral("立体声"), &dialog);
        place(stereo, t.radio, QRect(150, 120, 120, 20))->setEnabled(false);
        place(new QPushButton(QStringLiteral("确定(&O)"), &dialog), 1, QRect(20, 180, 80, 26));
        auto* disabled = new QPushButton(QStringLiteral("取消"), &dialog);
        place(disabled, 2, QRect(110, 180, 80, 26))->setEnabled(false);
        auto* bmp = new QPushButton(&dialog);
        place(bmp, t.bmp, QRect(200, 180, 30, 28));
        // Marked before the loop, so Wrap treats this button as a bitmap button.
        SkinWrap::MarkBmpButton(bmp);

        ButtonSkin buttonSkin;
        EXPECT_TRUE(buttonSkin.Load(path)) << t.name;
        int wrapped = 0;
        // Every control was created with the dialog as parent, so the 11 direct children are all
        // of them; skipping the masked edit leaves 10.
        for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child == mask)
                continue;
            EXPECT_NE(SkinWrap::Wrap(child, path, &buttonSkin), nullptr)
                << t.name << " " << child->metaObject()->className();
            ++wrapped;
        }
        auto* maskSkin = new CSkinMaskEdit(mask);
        // The mask, prompt, text and default strings are passed to SetMask before the skin is
        // loaded.
        maskSkin->SetMask(QStringLiteral("88:88:88"), QStringLiteral("__:__:__"),
                          QStringLiteral("01:23:45"), QStringLiteral("00:00:00"));
        maskSkin->LoadSkin(path);
        EXPECT_EQ(wrapped, 10);

        dialog.show();
        // Only exposure is awaited; activation does not matter for a grab.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
        const QByteArray shots = qgetenv("ZUVO_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(shots));
            // grab() paints the widget itself, so the picture holds the client area without the
            // window frame.
            dialog.grab().save(QString::fromLocal8Bit(shots) + "/" + t.name + ".png");
        }
    }
}

} // namespace
