/*
 * Checks that a middle-click paste of the X11 selection into a masked line edit goes through the
 * mask like typing: accepted digits fill the fields, and each rejected character beeps.
 */
#include "skin/SkinMaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The X11 selection pasted with the middle button obeys the mask as typing does.
TEST(SkinMaskEditX11Test, MiddleButtonPasteGoesThroughTheMask)
{
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    edit->setGeometry(10, 10, 120, 22);
    auto* skin = new CSkinMaskEdit(edit);
    int beeps = 0;
    skin->SetBeeper([&] { ++beeps; });
    skin->SetMask(QStringLiteral("88:88:88"), QStringLiteral("__:__:__"),
                  QStringLiteral("00:00:00"), QStringLiteral("00:00:00"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    QClipboard* clipboard = QApplication::clipboard();
    // Without primary-selection support a middle click pastes nothing, so the cases could not be
    // checked.
    ASSERT_TRUE(clipboard->supportsSelection());
    struct Case
    {
        const char* selection;
        const char* text;
        int beeps;
    };
    // In "9x", 9 fills the first digit and x is refused with one beep, leaving the rest of the
    // preset text.
    const Case cases[] = {{"1234", "12:34:00", 0}, {"9x", "90:00:00", 1}};
    for (const Case& c : cases) {
        // Resetting the text and the count keeps one case's paste from affecting the next.
        skin->SetMaskedText(QStringLiteral("00:00:00"));
        beeps = 0;
        clipboard->setText(QString::fromUtf8(c.selection), QClipboard::Selection);
        // Clicking at x=1, at mid-height, places the paste at the first field.
        QTest::mouseClick(edit, Qt::MiddleButton, {}, QPoint(1, edit->height() / 2));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text)) << c.selection;
        EXPECT_EQ(beeps, c.beeps) << c.selection;
    }
}

} // namespace
