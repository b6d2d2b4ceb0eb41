#include "platform/DlgCtrlId.h"
#include "skin/ListCtrlSkin.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinSliderCtrl.h"
#include "skin/SkinTabCtrl.h"
#include "skin/SkinWin.h"
#include "skin/SubclassWndMap.h"
#include "skin/TabCtrl.h"
#include "skin/ThemeImageCache.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An 8K screen: the largest image a theme may hold.
constexpr int kWidth = 7680, kHeight = 4320;
constexpr qint64 kScreen = qint64(kWidth) * kHeight;

const char* const kListKeys[] = {"ListColumnHeaderSpan",
                                 "ListColumnHeaderStart",
                                 "ListColumnHeaderEnd",
                                 "ListVerticleScrollbarTop",
                                 "ListVerticleScrollBarUpArrow",
                                 "ListVerticleScrollBarThumb",
                                 "ListVerticleScrollBarSpan",
                                 "ListVerticleScrollBarDownArrow",
                                 "ListVerticleScrollbarBottom",
                                 "ListHorizontalScrollBarThumb",
                                 "ListHorizontalScrollBarSpan",
                                 "ListHorizontalScrollBarRightArrow",
                                 "ListHorizontalScrollBarLeftArrow"};

// A theme folder written at test time.
struct Theme
{
    QTemporaryDir dir;

    QString Path() const { return dir.filePath(QStringLiteral("theme.ini")); }

    // A 1-bit PNG of an 8K screen: a few KiB on disk, 133 MB as 32-bit pixels.
    void ScreenSized(const QString& name, int shade) const
    {
        QImage image(kWidth, kHeight, QImage::Format_Mono);
        image.setColorTable({qRgb(shade, shade, shade), qRgb(255, 0, 255)});
        image.fill(0);
        image.setPixel(1, 1, 1);
        const QString path = dir.filePath(name);
        ASSERT_TRUE(image.save(path, "PNG"));
        ASSERT_LT(QFileInfo(path).size(), 64 * 1024);
    }

    // The sections of the slider, the tab control and the list, naming the
    // given images (every one of the list's thirteen keys names list).
    void Ini(const QString& slider, const QString& tab, const QString& list) const
    {
        QByteArray ini = "[SliderCtrl_1017]\nImage=" + slider.toUtf8() +
                         "\nTrans=1\nBarWidth=100\nBarHeight=10\nPointWidth=10\n"
                         "PointHeight=10\n[TabCtrl_1043]\nTabButtonImage=" +
                         tab.toUtf8() + "\nButtonWidth=60\nButtonHeight=20\n[ListCtrl_1009]\n";
        for (const char* key : kListKeys)
            ini += QByteArray(key) + '=' + list.toUtf8() + '\n';
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }

    qint64 PixelsHeld() const { return ThemeImageCache::PixelsHeld(dir.path()); }
};

template <typename T> T* SkinOf(QWidget* widget)
{
    return dynamic_cast<T*>(CSubclassWndMap::Lookup(widget));
}

// A dialog with a slider, a tab control and a list, skinned from the theme as
// the programs skin their dialogs.
struct SkinnedDialog
{
    QDialog dialog;
    QSlider* slider = new QSlider(Qt::Horizontal, &dialog);
    CTabCtrl* tab = new CTabCtrl(&dialog);
    QTreeWidget* list = new QTreeWidget(&dialog);

    explicit SkinnedDialog(const QString& theme)
    {
        dialog.resize(400, 300);
        slider->setGeometry(10, 250, 120, 14);
        tab->setGeometry(0, 0, 380, 200);
        tab->InsertItem(-1, QStringLiteral("a"));
        tab->InsertItem(-1, QStringLiteral("b"));
        list->setGeometry(10, 40, 200, 120);
        new QTreeWidgetItem(list, {QStringLiteral("row")});
        SetDlgCtrlID(slider, 1017);
        SetDlgCtrlID(tab, 1043);
        SetDlgCtrlID(list, 1009);
        ApplySkin(theme, &dialog);
    }

    CSkinSliderCtrl* Slider() { return SkinOf<CSkinSliderCtrl>(slider); }
    CSkinTabCtrl* Tab() { return SkinOf<CSkinTabCtrl>(tab); }
    CSkinListCtrl* List() { return SkinOf<CSkinListCtrl>(list); }
    bool Skinned() { return Slider()->IsLoaded() && Tab()->IsLoaded() && List()->Skin().loaded; }
};

std::vector<const CMyBitmap*> ListImages(const ListCtrlSkin& skin)
{
    return {&skin.headerSpan,  &skin.headerStart, &skin.headerEnd, &skin.verTop,
            &skin.verUpArrow,  &skin.verThumb,    &skin.verSpan,   &skin.verDownArrow,
            &skin.verBottom,   &skin.horThumb,    &skin.horSpan,   &skin.horRightArrow,
            &skin.horLeftArrow};
}

TEST(ThemeImageCacheTest, AFileNamedByEveryKeyIsDecodedOnce)
{
    Theme theme;
    theme.ScreenSized("screen.png", 40);
    theme.Ini("screen.png", "screen.png", "screen.png");
    {
        SkinnedDialog skinned(theme.Path());
        ASSERT_TRUE(skinned.Skinned());
        // Fifteen keys, one image in memory.
        EXPECT_EQ(theme.PixelsHeld(), kScreen);
        const qint64 key = skinned.List()->Skin().headerSpan.Image().cacheKey();
        for (const CMyBitmap* bitmap : ListImages(skinned.List()->Skin())) {
            EXPECT_EQ(bitmap->GetWidth(), kWidth);
            EXPECT_EQ(bitmap->Image().cacheKey(), key);
        }
        (void)skinned.dialog.grab();
        // The theme loaded anew replaces the images without holding two of each.
        ApplySkin(theme.Path(), &skinned.dialog);
        EXPECT_TRUE(skinned.Skinned());
        EXPECT_EQ(theme.PixelsHeld(), kScreen);
    }
    // Nothing outlives the controls that held it.
    EXPECT_EQ(theme.PixelsHeld(), 0);
}

TEST(ThemeImageCacheTest, AFileWrittenAnewIsDecodedAnew)
{
    Theme theme;
    theme.ScreenSized("screen.png", 40);
    CMyBitmap first, second;
    ASSERT_TRUE(first.LoadImage(theme.dir.filePath("screen.png"), 0));
    theme.ScreenSized("screen.png", 90);
    ASSERT_TRUE(second.LoadImage(theme.dir.filePath("screen.png"), 0));
    EXPECT_EQ(first.Image().pixelColor(0, 0), QColor(40, 40, 40));
    EXPECT_EQ(second.Image().pixelColor(0, 0), QColor(90, 90, 90));
    EXPECT_EQ(theme.PixelsHeld(), 2 * kScreen);
}

// A refused file is remembered as a decoded one is: a GIF that declares an 8K
// screen and whose pixels are refused at once (an LZW code size past the
// format's 12 bits), which the decoder clears whole before it fails, is
// decoded once however many keys name it and however often the theme is
// applied; the same name holding a picture later loads.
TEST(ThemeImageCacheTest, ARefusedFileIsDecodedOnceUntilItChanges)
{
    Theme theme;
    QFile gif(theme.dir.filePath("screen.gif"));
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.write(QByteArray("GIF89a\x00\x1e\xe0\x10\x00\x00\x00"
                         ",\x00\x00\x00\x00\x00\x1e\xe0\x10\x00\x0f",
                         24));
    gif.close();
    theme.Ini("screen.gif", "screen.gif", "screen.gif");

    const qint64 before = ThemeImageCache::DecodeCount();
    {
        SkinnedDialog skinned(theme.Path());
        EXPECT_FALSE(skinned.Slider()->IsLoaded());
        EXPECT_FALSE(skinned.Tab()->IsLoaded());
        EXPECT_FALSE(skinned.List()->Skin().loaded);
        ApplySkin(theme.Path(), &skinned.dialog);
        (void)skinned.dialog.grab();
    }
    EXPECT_EQ(ThemeImageCache::DecodeCount() - before, 1);
    EXPECT_EQ(theme.PixelsHeld(), 0);

    theme.ScreenSized("screen.gif", 40);
    SkinnedDialog skinned(theme.Path());
    EXPECT_TRUE(skinned.Skinned());
    EXPECT_EQ(ThemeImageCache::DecodeCount() - before, 2);
    EXPECT_EQ(theme.PixelsHeld(), kScreen);
}

// Three images of an 8K screen each pass the budget of one theme: the one
// that would pass it is refused as an unreadable image is, and the control
// naming it keeps its standard look; the others stay.
TEST(ThemeImageCacheTest, ImagesPastTheThemesBudgetAreRefusedAsUnreadable)
{
    ASSERT_GE(ThemeImageCache::kPixelBudget, 2 * kScreen);
    ASSERT_LT(ThemeImageCache::kPixelBudget, 3 * kScreen);
    struct Case
    {
        const char* name;
        const char* listImage;
    };
    for (const Case& c : {Case{"past the budget", "c.png"}, Case{"unreadable", "bad.png"}}) {
        SCOPED_TRACE(c.name);
        Theme theme;
        theme.ScreenSized("a.png", 10);
        theme.ScreenSized("b.png", 20);
        theme.ScreenSized("c.png", 30);
        QFile bad(theme.dir.filePath("bad.png"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("\x89PNG\r\n\x1a\n not a picture");
        bad.close();
        theme.Ini("a.png", "b.png", QLatin1String(c.listImage));

        SkinnedDialog skinned(theme.Path());
        EXPECT_TRUE(skinned.Slider()->IsSkinned());
        EXPECT_TRUE(skinned.Tab()->IsLoaded());
        EXPECT_FALSE(skinned.List()->Skin().loaded);
        EXPECT_FALSE(skinned.List()->Skin().headerSpan.IsLoaded());
        EXPECT_EQ(theme.PixelsHeld(), 2 * kScreen);
        (void)skinned.dialog.grab();

        // The refusal is of what the theme holds at once: alone, the image loads.
        CMyBitmap alone;
        EXPECT_FALSE(alone.LoadImage(theme.dir.filePath(c.listImage), 0));
        delete skinned.slider; // lets a.png go
        EXPECT_EQ(theme.PixelsHeld(), kScreen);
        EXPECT_EQ(alone.LoadImage(theme.dir.filePath(c.listImage), 0),
                  QLatin1String(c.listImage) == QLatin1String("c.png"));
    }
}

} // namespace
