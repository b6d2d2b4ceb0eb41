/*
 * Checks the shipped theme files against what the dialogs read from them. Themes() pairs each
 * theme with the control uses listed in ThemeKeys, and ThemePath finds its theme.ini. The tests
 * check, in turn, that every listed key has a value and that every image key loads. They also
 * check that ThemeImageCache counts each distinct file once within its budget, that the file is
 * GBK text, and that the image sizes match the geometry numbers in the ini.
 */
#include "skin/MyBitmap.h"
#include "skin/ProfileFile.h"
#include "skin/SkinHelpers.h"
#include "skin/ThemeImageCache.h"

#include "tests/skin/ThemeKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace {

const QString kSkin = QStringLiteral(KELVO_SKIN_DIR);

// A theme folder and the control uses its dialog reads.
struct ThemeCase
{
    const char* name;
    std::vector<ThemeKeys::Use> uses;
};

std::vector<ThemeCase> Themes()
{
    return {{"neostyle", ThemeKeys::MainDialogUses()},
            {"dlgstyle", ThemeKeys::SecondaryDialogUses()}};
}

QString ThemePath(const char* name)
{
    return kSkin + "/" + name + "/theme.ini";
}

// Each use expands to one or more section names, and every key of its kind must have a non-empty
// value in each of them.
TEST(ThemeFilesTest, EveryKeyTheDialogsReadIsThere)
{
    for (const ThemeCase& theme : Themes()) {
        const QString path = ThemePath(theme.name);
        ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        const CProfileFile file = CProfileFile::Load(path);
        for (const ThemeKeys::Use& use : theme.uses) {
            for (const QString& section : ThemeKeys::SectionNames(use)) {
                for (const ThemeKeys::Key& key : use.kind->keys) {
                    EXPECT_FALSE(file.GetBytes(section, key.name).isEmpty())
                        << theme.name << " [" << section.toStdString() << "] " << key.name;
                }
            }
        }
        // Both themes must declare four title buttons.
        EXPECT_EQ(file.GetInt("Personality", "ButtonCount", 0), 4) << theme.name;
        // The key colour is read with a default of 0, so a missing key fails too.
        EXPECT_EQ(ReadProfileColor("Colours", "TransColor", path, 0), 0xFF00FFu);
    }
}

// Every image of a theme loads while all of them are held, as the dialogs
// hold them: the themes keep far within the budget of a theme's images, each
// file decoded once however many keys name it.
TEST(ThemeFilesTest, EveryImageValueResolvesAndLoads)
{
    for (const ThemeCase& theme : Themes()) {
        const QString path = ThemePath(theme.name);
        // A deque keeps references to earlier bitmaps valid as more are added, and holds every
        // image at once, as the dialogs do.
        std::deque<CMyBitmap> bitmaps;
        // Keyed by canonical path, so a file named by several keys is counted once.
        std::map<QString, qint64> files; // path: pixels
        for (const ThemeKeys::Use& use : theme.uses) {
            for (const QString& section : ThemeKeys::SectionNames(use)) {
                for (const ThemeKeys::Key& key : use.kind->keys) {
                    if (key.kind != ThemeKeys::Kind::Image)
                        continue;
                    CMyBitmap& bitmap = bitmaps.emplace_back();
                    EXPECT_TRUE(LoadThemeImage(bitmap, section, key.name, path))
                        << theme.name << " [" << section.toStdString() << "] " << key.name;
                    EXPECT_GT(bitmap.GetWidth(), 0);
                    const QString file =
                        ThemeImagePath(path, ReadProfileString(section, key.name, path));
                    // A file named again simply overwrites its own entry with the same pixel
                    // count.
                    files[QFileInfo(file).canonicalFilePath()] =
                        qint64(bitmap.GetWidth()) * bitmap.GetHeight();
                }
            }
        }
        // Guards against the key lists coming back nearly empty.
        EXPECT_GT(bitmaps.size(), 10u) << theme.name;
        qint64 pixels = 0;
        for (const auto& [file, filePixels] : files)
            pixels += filePixels;
        const QString folder = QFileInfo(path).path();
        // The cache must hold exactly the pixels of the distinct files: one decode per file.
        EXPECT_EQ(ThemeImageCache::PixelsHeld(folder), pixels) << theme.name;
        // The images must use less than a hundredth of kPixelBudget.
        EXPECT_LT(pixels * 100, ThemeImageCache::kPixelBudget) << theme.name;
    }
}

TEST(ThemeFilesTest, ThemeFilesAreGbkText)
{
    QFile file(ThemePath("neostyle"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The source literal is UTF-8, so finding its bytes would mean the file was saved as UTF-8.
    EXPECT_FALSE(bytes.contains(QByteArray("宋体"))); // not UTF-8
    QProcess iconv;
    // Uses the iconv program on the PATH; a nonzero exit means some bytes are not valid GBK.
    iconv.start("iconv", {"-f", "GBK", "-t", "UTF-8"});
    ASSERT_TRUE(iconv.waitForStarted());
    iconv.write(bytes);
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    EXPECT_EQ(iconv.exitCode(), 0);
    EXPECT_TRUE(iconv.readAllStandardOutput().contains(QByteArray("FontName=宋体")));
    // ReadProfileString must decode the GBK value into the same text.
    EXPECT_EQ(ReadProfileString("ListCtrl_1009", "FontName", ThemePath("neostyle")),
              QString::fromUtf8("宋体"));
}

// The pieces the frame and the controls cut from the images fit them.
TEST(ThemeFilesTest, ImagesMatchTheGeometryTheThemesGive)
{
    const QString neo = ThemePath("neostyle");
    CMyBitmap tabs, digits, buttons, top, left;
    const CProfileFile file = CProfileFile::Load(neo);
    const std::vector<ThemeKeys::Use> uses = ThemeKeys::MainDialogUses();
    // uses[4] is indexed below, so it is first confirmed to be the bitmap button use.
    ASSERT_EQ(uses[4].kind, &ThemeKeys::kBmpButton);
    for (const int id : uses[4].ids) {
        const QString s = QString("BmpButton_%1").arg(id);
        CMyBitmap strip;
        ASSERT_TRUE(LoadThemeImage(strip, s, "Bitmap", neo));
        // The bottom edge of the fifth frame, with frames stacked downward from Top: for Top 0,
        // Height 20 and Space 2, it is 0 + 4*22 + 20 = 108.
        const int bottom = file.GetInt(s, "Top", 0) +
                           4 * (file.GetInt(s, "Height", 0) + file.GetInt(s, "Space", 0)) +
                           file.GetInt(s, "Height", 0);
        EXPECT_LE(file.GetInt(s, "Left", 0) + file.GetInt(s, "Width", 0), strip.GetWidth()) << id;
        EXPECT_LE(bottom, strip.GetHeight()) << id;
    }
    ASSERT_TRUE(LoadThemeImage(tabs, "TabCtrl_1043", "TabButtonImage", neo));
    // The tab image is one button wide; its height is the last tab's down offset plus one button's
    // height.
    EXPECT_EQ(tabs.GetWidth(), file.GetInt("TabCtrl_1043", "ButtonWidth", 0));
    EXPECT_EQ(tabs.GetHeight(), file.GetInt("TabCtrl_1043", "LastTabDownY", 0) +
                                    file.GetInt("TabCtrl_1043", "ButtonHeight", 0));
    ASSERT_TRUE(LoadThemeImage(digits, "ClockDigitalNumber", "NumberImage", neo));
    // The digit strip must divide into 12 equal cells, and the button strip below into 5.
    EXPECT_EQ(digits.GetWidth() % 12, 0);
    ASSERT_TRUE(LoadThemeImage(buttons, "Buttons", "Bitmap", neo));
    EXPECT_EQ(buttons.GetWidth() % 5, 0);
    ASSERT_TRUE(LoadThemeImage(top, "Personality", "Top", neo));
    ASSERT_TRUE(LoadThemeImage(left, "Personality", "Left", neo));
    // Integer division, so a top strip 60 or 61 pixels tall passes.
    EXPECT_EQ(top.GetHeight() / 2, 30);
    EXPECT_GT(left.GetHeight(), file.GetInt("Personality", "LeftTopHeight", 0) +
                                    file.GetInt("Personality", "LeftBotHeight", 0));
    // The caption's rounded corners are cut out with the key colour.
    EXPECT_FALSE(left.CreateRegion(0xFF00FF).contains(QPoint(0, 0)));
    // A point inside the strip, below the cut corner, stays in the region.
    EXPECT_TRUE(left.CreateRegion(0xFF00FF).contains(QPoint(2, 10)));
}

} // namespace
