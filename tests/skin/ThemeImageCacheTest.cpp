#include "platform/DlgCtrlId.h"
#include "skin/ListCtrlSkin.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinSliderCtrl.h"
#include "skin/SkinTabCtrl.h"
#include "skin/SkinWin.h"
#include "skin/SubclassWndMap.h"
#include "skin/TabCtrl.h"
#include "skin/ThemeImageCache.h"

#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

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

// The cache's clock held at a time while it lives.
struct ClockAt
{
    explicit ClockAt(qint64 ns) { ThemeImageCache::SetClock([ns] { return ns; }); }
    ~ClockAt() { ThemeImageCache::SetClock({}); }
    ClockAt(const ClockAt&) = delete;
    ClockAt& operator=(const ClockAt&) = delete;
};

qint64 Nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1000 * 1000 * 1000 + time.tv_nsec;
}

// The later of the file's modification and change times, in ns since the
// epoch: the clock is set from them, never from the machine's clock, so that
// a case means the same however long the machine took to get to it.
qint64 LatestTime(const QString& path)
{
    struct stat info = {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    return std::max(Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim));
}

constexpr qint64 kMillisecond = 1000 * 1000;
constexpr qint64 kHour = qint64(3600) * 1000 * kMillisecond;

// A clock an hour past the file's times: the stamps the cache takes of it
// vouch for its bytes.
struct SettledClock : ClockAt
{
    explicit SettledClock(const QString& path) : ClockAt(LatestTime(path) + kHour) {}
};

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

// Fifteen keys name one file: it is read and decoded once, and loading the
// theme anew neither reads nor decodes it again.
TEST(ThemeImageCacheTest, AFileNamedByEveryKeyIsReadAndDecodedOnce)
{
    Theme theme;
    theme.ScreenSized("screen.png", 40);
    theme.Ini("screen.png", "screen.png", "screen.png");
    const SettledClock clock(theme.dir.filePath("screen.png"));
    const qint64 reads = ThemeImageCache::ReadCount();
    const qint64 decodes = ThemeImageCache::DecodeCount();
    {
        SkinnedDialog skinned(theme.Path());
        ASSERT_TRUE(skinned.Skinned());
        EXPECT_EQ(ThemeImageCache::ReadCount() - reads, 1);
        EXPECT_EQ(ThemeImageCache::DecodeCount() - decodes, 1);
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
        EXPECT_EQ(ThemeImageCache::ReadCount() - reads, 1);
        EXPECT_EQ(ThemeImageCache::DecodeCount() - decodes, 1);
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

// A 64 x 64 PNG of one shade: PNGs of two shades have the same size.
QByteArray ShadePng(int shade)
{
    QImage image(64, 64, QImage::Format_Mono);
    image.setColorTable({qRgb(shade, shade, shade), qRgb(255, 0, 255)});
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

struct ChangeCase
{
    const char* name;
    // Whether the cache's clock lies far past the file's times (else within
    // the moments after it was written).
    bool settled;
    // Changes the file at path, or leaves it; whether it changed.
    std::function<bool(const QString& path)> change;
};

// The case's name, so that the test's listed name stays the same from build
// to build.
void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Puts the modification time of path back to modified (to the nanosecond).
void SetModified(const QString& path, const timespec& modified)
{
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

timespec Modified(const QString& path)
{
    struct stat info = {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mtim;
}

class AFileLoadedAgain : public testing::TestWithParam<ChangeCase>
{
};

// A file loaded twice is read again unless its stamp vouches that it holds
// what was read: a change that keeps its size and modification time shows,
// and so does a file just written, whose stamp a write in the same tick of the
// file system's clock would leave as it was.
TEST_P(AFileLoadedAgain, IsReadAgainWhenItMayHaveChanged)
{
    const ChangeCase& c = GetParam();
    Theme theme;
    const QString path = theme.dir.filePath("shade.png");
    ASSERT_EQ(ShadePng(40).size(), ShadePng(90).size());
    ASSERT_TRUE(WriteBytes(path, ShadePng(40)));
    // Settled: an hour after the file was written. Else a millisecond after.
    const ClockAt clock(LatestTime(path) + (c.settled ? kHour : kMillisecond));

    const qint64 reads = ThemeImageCache::ReadCount();
    const qint64 decodes = ThemeImageCache::DecodeCount();
    CMyBitmap first, second;
    ASSERT_TRUE(first.LoadImage(path, 0));
    const bool changed = c.change(path);
    ASSERT_TRUE(second.LoadImage(path, 0));

    EXPECT_EQ(first.Image().pixelColor(0, 0), QColor(40, 40, 40));
    const int shade = changed ? 90 : 40;
    EXPECT_EQ(second.Image().pixelColor(0, 0), QColor(shade, shade, shade));
    EXPECT_EQ(second.Image().cacheKey() == first.Image().cacheKey(), !changed);
    EXPECT_EQ(ThemeImageCache::ReadCount() - reads, c.settled && !changed ? 1 : 2);
    EXPECT_EQ(ThemeImageCache::DecodeCount() - decodes, changed ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AFileLoadedAgain,
    testing::Values(
        ChangeCase{"Unchanged", true, [](const QString&) { return false; }},
        ChangeCase{"RewrittenWithItsSizeAndModificationTimeKept", true,
                   [](const QString& path) {
                       const timespec modified = Modified(path);
                       const qint64 latest = LatestTime(path);
                       // A write after a settled stamp lands in a later tick
                       // of the file system's clock than the stamp's times;
                       // a fast machine can still be in the same one.
                       do {
                           EXPECT_TRUE(WriteBytes(path, ShadePng(90)));
                           SetModified(path, modified);
                       } while (LatestTime(path) == latest);
                       return true;
                   }},
        ChangeCase{"ReplacedByAFileOfTheSameSizeAndModificationTime", true,
                   [](const QString& path) {
                       const timespec modified = Modified(path);
                       const QString other = path + ".new";
                       EXPECT_TRUE(WriteBytes(other, ShadePng(90)));
                       SetModified(other, modified);
                       EXPECT_EQ(rename(QFile::encodeName(other).constData(),
                                        QFile::encodeName(path).constData()),
                                 0);
                       return true;
                   }},
        ChangeCase{"JustWrittenUnchanged", false, [](const QString&) { return false; }},
        ChangeCase{"JustWrittenAndRewrittenAtOnce", false,
                   [](const QString& path) {
                       const timespec modified = Modified(path);
                       EXPECT_TRUE(WriteBytes(path, ShadePng(90)));
                       SetModified(path, modified);
                       return true;
                   }}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// A refused file is remembered as a decoded one is: a GIF that declares an 8K
// screen and whose pixels are refused at once (an LZW code size past the
// format's 12 bits), which the decoder clears whole before it fails, is read
// and decoded once however many keys name it and however often the theme is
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

    const SettledClock clock(theme.dir.filePath("screen.gif"));
    const qint64 before = ThemeImageCache::DecodeCount();
    const qint64 reads = ThemeImageCache::ReadCount();
    {
        SkinnedDialog skinned(theme.Path());
        EXPECT_FALSE(skinned.Slider()->IsLoaded());
        EXPECT_FALSE(skinned.Tab()->IsLoaded());
        EXPECT_FALSE(skinned.List()->Skin().loaded);
        ApplySkin(theme.Path(), &skinned.dialog);
        (void)skinned.dialog.grab();
    }
    EXPECT_EQ(ThemeImageCache::DecodeCount() - before, 1);
    EXPECT_EQ(ThemeImageCache::ReadCount() - reads, 1);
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

// A progressive JPEG of width x height whose scans hold no data: each scan
// codes the DC of all components (one pass over each component's blocks), as
// a file made to cost decoding work does.
QByteArray EmptyScansJpeg(int width, int height, int components, int scans)
{
    const auto segment = [](char marker, const QByteArray& body) {
        const int length = int(body.size()) + 2;
        return QByteArray("\xff") + marker + char(length >> 8) + char(length & 0xFF) + body;
    };
    QByteArray frame("\x08", 1);
    frame += char(height >> 8);
    frame += char(height & 0xFF);
    frame += char(width >> 8);
    frame += char(width & 0xFF);
    frame += char(components);
    QByteArray scan(1, char(components));
    for (int c = 1; c <= components; ++c) {
        frame += QByteArray(1, char(c)) + '\x11' + '\0'; // 1 x 1 sampling, table 0
        scan += QByteArray(1, char(c)) + '\0';           // DC table 0
    }
    scan += QByteArray(3, '\0'); // DC, first pass
    QByteArray dc(17, '\0');
    dc[1] = 1; // one code of length 1, for category 0
    QByteArray jpeg("\xff\xd8");
    jpeg += segment('\xdb', QByteArray(1, '\0') + QByteArray(64, '\1'));
    jpeg += segment('\xc2', frame);
    jpeg += segment('\xc4', dc + QByteArray(1, '\0'));
    for (int i = 0; i < scans; ++i)
        jpeg += segment('\xda', scan);
    return jpeg + "\xff\xd9";
}

// A progressive JPEG as the platform's encoder writes one.
QByteArray EncodedJpeg(QImage::Format format)
{
    QImage image(320, 200, format);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    EXPECT_TRUE(bytes.contains("\xff\xc2")) << "not progressive";
    return bytes;
}

// A PNG of texts long enough that the encoder compresses each.
QByteArray PngOfTexts(int texts)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (int i = 0; i < texts; ++i)
        image.setText(QStringLiteral("key%1").arg(i), QString(200, QLatin1Char('a' + i % 26)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    EXPECT_EQ(bytes.count("zTXt"), texts);
    return bytes;
}

// An icon file whose one image is the PNG.
QByteArray IconOf(const QByteArray& png)
{
    QByteArray icon("\0\0\1\0\1\0", 6);
    const char entry[] = {4, 4, 0, 0, 1, 0, 32, 0};
    icon.append(entry, sizeof entry);
    for (const quint32 value : {quint32(png.size()), quint32(22)}) {
        for (int shift = 0; shift < 32; shift += 8)
            icon += char((value >> shift) & 0xFF);
    }
    return icon + png;
}

// A file whose decoding would cost far more than its pixels is refused before
// it is decoded, as an image past the size limit is: a grey 8K screen of 1000
// empty JPEG scans (10 KiB) named by every key of a dialog is never decoded,
// nor is a PNG, alone or in an icon, with more compressed texts than encoders
// write. What encoders write still loads.
TEST(ThemeImageCacheTest, ImagesThatCostFarMoreToDecodeThanTheirPixelsAreRefusedUndecoded)
{
    const int most = ThemeImageCache::kMostJpegPasses;
    const int texts = ThemeImageCache::kMostPngCompressedTexts;
    struct Case
    {
        const char* name;
        std::function<QByteArray()> bytes;
        bool loads;
    };
    const Case cases[] = {
        {"an encoder's colour", [] { return EncodedJpeg(QImage::Format_RGB32); }, true},
        {"an encoder's grey", [] { return EncodedJpeg(QImage::Format_Grayscale8); }, true},
        {"1000 empty scans of an 8K screen",
         [] { return EmptyScansJpeg(kWidth, kHeight, 1, 1000); }, false},
        {"as many passes as allowed", [=] { return EmptyScansJpeg(64, 48, 1, most); }, true},
        {"one pass more", [=] { return EmptyScansJpeg(64, 48, 1, most + 1); }, false},
        {"colour scans, three passes each, as many as allowed",
         [=] { return EmptyScansJpeg(64, 48, 3, most / 3); }, true},
        {"colour scans, one more", [=] { return EmptyScansJpeg(64, 48, 3, most / 3 + 1); }, false},
        {"a PNG of as many compressed texts as allowed", [=] { return PngOfTexts(texts); }, true},
        {"a PNG of one more", [=] { return PngOfTexts(texts + 1); }, false},
        {"that PNG as an icon", [=] { return IconOf(PngOfTexts(texts)); }, true},
        {"the PNG of one more as an icon", [=] { return IconOf(PngOfTexts(texts + 1)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Theme theme;
        QFile file(theme.dir.filePath("image.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes());
        file.close();
        theme.Ini("image.bin", "image.bin", "image.bin");

        const qint64 before = ThemeImageCache::DecodeCount();
        SkinnedDialog skinned(theme.Path());
        EXPECT_EQ(skinned.Slider()->IsLoaded(), c.loads);
        EXPECT_EQ(skinned.Tab()->IsLoaded(), c.loads);
        EXPECT_EQ(skinned.List()->Skin().loaded, c.loads);
        EXPECT_EQ(ThemeImageCache::DecodeCount() - before, c.loads ? 1 : 0);
    }
}

} // namespace
