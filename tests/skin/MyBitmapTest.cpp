/*
 * Checks how CMyBitmap loads theme images and draws them, and how ImageRegion and SetWidgetRegion
 * turn key-coloured pixels into widget shapes. Every case first builds a small image from rows of
 * colours, or from raw bytes for files Qt's writers would not produce. It saves that image under
 * TestEnvironment::Home() and loads it back through LoadImage, so the whole file path is
 * exercised. Drawing tests paint onto a Paper image filled with kPaper, which makes any pixel the
 * call left alone easy to tell from one it drew. Region tests compare results with an XOR, so both
 * missing and extra pixels show up.
 */
#include "skin/MyBitmap.h"
#include "skin/ThemeSize.h"
#include "skin/WidgetRegion.h"

#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// kKey is the transparent colour that every keyed draw and region in this file uses, and kKeyRef
// is that same magenta as a ColorRef for the calls that take one.
const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kKey(255, 0, 255);
const QColor kPaper(10, 20, 30); // what the destination holds before drawing
const ColorRef kKeyRef = MakeColorRef(255, 0, 255);

// A null format lets Qt choose the format from the file suffix. The path is returned even when
// saving fails, so the test goes on and reports the EXPECT failure.
QString Save(const QImage& image, const char* name, const char* format = nullptr)
{
    const QString path = TestEnvironment::Home() + "/" + name;
    EXPECT_TRUE(image.save(path, format)) << name;
    return path;
}

// Writes the bytes unchanged, so hand-built headers, cut-off files and non-image text reach
// LoadImage exactly as given.
QString SaveBytes(const QByteArray& bytes, const char* name)
{
    const QString path = TestEnvironment::Home() + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Rows of colours into an image.
QImage Pixels(const std::vector<std::vector<QColor>>& rows)
{
    // The width comes from the first row, so rows must not be empty and every row must be at least
    // that long.
    QImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                 QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, rows[y][x]);
    return image;
}

// Every call overwrites the same fixture.png. A background of 0 means transparent pixels come out
// black, as CompositesTransparencyOntoTheBackground shows.
void Load(CMyBitmap& bitmap, const QImage& image)
{
    ASSERT_TRUE(bitmap.LoadImage(Save(image, "fixture.png"), 0));
}

// A colour no test image uses, so kPaper at a pixel means nothing was drawn there.
QImage Paper(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kPaper);
    return image;
}

QColor At(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// --- loading ---------------------------------------------------------------

TEST(MyBitmapTest, LoadsEveryThemeFormat)
{
    // The same 2 x 2 image goes through each format, and the corners pin both the size and the row
    // order, so a flipped BMP would fail.
    const QImage image = Pixels({{kRed, kGreen}, {kBlue, Qt::white}});
    for (const char* format : {"BMP", "PNG", "ICO"}) {
        CMyBitmap bitmap;
        const QString name = QString("f.") + QString(format).toLower();
        ASSERT_TRUE(bitmap.LoadImage(Save(image, name.toLatin1(), format), 0)) << format;
        EXPECT_EQ(bitmap.GetWidth(), 2);
        EXPECT_EQ(bitmap.GetHeight(), 2);
        EXPECT_EQ(bitmap.Image().pixelColor(0, 0), kRed) << format;
        EXPECT_EQ(bitmap.Image().pixelColor(0, 1), kBlue) << format;
    }
    // JPEG is lossy, so a flat 16 x 16 block is loaded and only its middle is checked to be
    // roughly blue.
    CMyBitmap jpeg;
    QImage big(16, 16, QImage::Format_RGB32);
    big.fill(kBlue);
    ASSERT_TRUE(jpeg.LoadImage(Save(big, "f.jpg", "JPEG"), 0));
    const QColor c = jpeg.Image().pixelColor(8, 8);
    EXPECT_TRUE(c.blue() > 200 && c.red() < 40) << c.name().toStdString();

    // One transparent pixel (GIF89a with a transparent colour index).
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    // With background 0 the transparent GIF pixel is flattened to black. With kNoBackground the
    // loaded image keeps alpha 0 there.
    CMyBitmap onBlack;
    ASSERT_TRUE(onBlack.LoadImage(SaveBytes(gif, "t.gif"), 0));
    EXPECT_EQ(onBlack.Image().pixelColor(0, 0), QColor(Qt::black));
    CMyBitmap kept;
    ASSERT_TRUE(kept.LoadImage(SaveBytes(gif, "t.gif"), CEnBitmap::kNoBackground));
    EXPECT_EQ(kept.Image().pixelColor(0, 0).alpha(), 0);

    // A cursor: the icon's layout with type 2 and a hot spot (1, 1) where an
    // icon has its planes and bits; 2 x 2, 32-bit, red, green over blue, white.
    const QByteArray cursor = QByteArray::fromHex(
        "00000200010002020000010001004000000016000000"
        "2800000002000000040000000100200000000000180000000000000000000000000000000000"
        "0000ff0000ffffffffff0000ffff00ff00ff" // rows bottom up, BGRA
        "0000000000000000");                   // mask
    CMyBitmap cur;
    ASSERT_TRUE(cur.LoadImage(SaveBytes(cursor, "f.cur"), 0));
    EXPECT_EQ(cur.GetWidth(), 2);
    EXPECT_EQ(cur.Image().pixelColor(0, 0), kRed);
    EXPECT_EQ(cur.Image().pixelColor(0, 1), kBlue);
}

TEST(MyBitmapTest, CompositesTransparencyOntoTheBackground)
{
    // The left pixel is fully transparent red and the right one opaque blue, so flattening must
    // drop the red entirely rather than blend it.
    QImage alpha(2, 1, QImage::Format_ARGB32);
    alpha.setPixelColor(0, 0, QColor(255, 0, 0, 0));
    alpha.setPixelColor(1, 0, QColor(0, 0, 255, 255));
    const QString path = Save(alpha, "alpha.png");
    CMyBitmap black, kept;
    ASSERT_TRUE(black.LoadImage(path, 0));
    EXPECT_EQ(black.Image().pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(black.Image().pixelColor(1, 0), kBlue);
    ASSERT_TRUE(kept.LoadImage(path, CEnBitmap::kNoBackground));
    EXPECT_EQ(kept.Image().pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(kept.Image().pixelColor(1, 0), kBlue);
}

// An 8-bit BMP, 4 x 1, whose palette holds red and blue only, with pixel
// indices 0, 1, 2 and 255.
QByteArray ShortPaletteBmp()
{
    // Later tests patch this header in place at fixed byte offsets, so the order and size of the
    // fields must stay as they are.
    QByteArray bmp = QByteArray::fromHex("424d"
                                         "42000000"
                                         "00000000"
                                         "3e000000" // file header
                                         "28000000"
                                         "04000000"
                                         "01000000"
                                         "0100"
                                         "0800"
                                         "00000000"
                                         "04000000"
                                         "130b0000"
                                         "130b0000"
                                         "02000000"
                                         "02000000"); // 2 colours used
    bmp += QByteArray::fromHex("0000ff00"
                               "ff000000"); // BGRx: red, blue
    bmp += QByteArray::fromHex("000102ff");
    return bmp;
}

TEST(MyBitmapTest, IndicesPastAShortPaletteReadBlack)
{
    const QString path = SaveBytes(ShortPaletteBmp(), "short-palette.bmp");
    // The file has no alpha, so every background, including kNoBackground, must give the same
    // opaque RGB32 result.
    for (ColorRef background : {ColorRef(0), MakeColorRef(0, 255, 0), CEnBitmap::kNoBackground}) {
        CMyBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadImage(path, background));
        const QImage& image = bitmap.Image();
        ASSERT_EQ(image.size(), QSize(4, 1));
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_EQ(At(image, 0, 0), kRed);
        EXPECT_EQ(At(image, 1, 0), kBlue);
        EXPECT_EQ(At(image, 2, 0), QColor(Qt::black));
        EXPECT_EQ(At(image, 3, 0), QColor(Qt::black));
        // Drawn stretched and keyed, as the skinned controls draw it.
        QImage paper = Paper(40, 10);
        QPainter painter(&paper);
        // Stretched from 4 to 40 pixels wide, paper x 35 maps to source x 3 (35 * 4 / 40 = 3.5,
        // rounded down), which is index 255 and so black. The keyed draw only touches x 0 to 3 of
        // row 0, so it leaves (35, 5) as the stretch painted it.
        bitmap.StretchDraw(&painter, QRect(0, 0, 40, 10), nullptr);
        bitmap.DrawTrans(&painter, 0, 0, QRect(0, 0, 4, 1), kKeyRef, true);
        painter.end();
        EXPECT_EQ(At(paper, 35, 5), QColor(Qt::black));
    }
}

TEST(MyBitmapTest, RefusesImagesLargerThanAScreen)
{
    // A strip exactly kThemeSizeLimit wide loads, and one more pixel in either direction is
    // refused.
    QImage strip(kThemeSizeLimit, 1, QImage::Format_RGB32);
    strip.fill(kRed);
    CMyBitmap widest;
    EXPECT_TRUE(widest.LoadImage(Save(strip, "widest.png"), 0));
    for (const QSize size : {QSize(kThemeSizeLimit + 1, 1), QSize(1, kThemeSizeLimit + 1)}) {
        CMyBitmap larger;
        EXPECT_FALSE(larger.LoadImage(Save(QImage(size, QImage::Format_RGB32), "larger.png"), 0))
            << size.width() << "x" << size.height();
    }
    // 66 bytes of run-length BMP that declare 6000 x 6000 pixels: refused
    // before anything is decoded.
    QByteArray rle = ShortPaletteBmp();
    rle.replace(18, 8, QByteArray::fromHex("7017000070170000"));
    rle.replace(30, 4, QByteArray::fromHex("01000000")); // BI_RLE8
    rle.replace(62, 4, QByteArray::fromHex("00010000")); // end of line, end of bitmap
    // The declared size alone must make the load fail, and the bitmap must be left holding
    // nothing.
    CMyBitmap huge;
    EXPECT_FALSE(huge.LoadImage(SaveBytes(rle, "huge-rle.bmp"), 0));
    EXPECT_FALSE(huge.IsLoaded());
}

TEST(MyBitmapTest, RefusesWhatIsNotAThemeImageAndKeepsAHeldOne)
{
    CMyBitmap bitmap;
    Load(bitmap, Pixels({{kRed}}));
    const QString other = Save(Pixels({{kBlue, kBlue}}), "other.png");
    // LoadImage on a bitmap that already holds an image fails and keeps the old pixels. Only
    // ReloadImage replaces them.
    EXPECT_FALSE(bitmap.LoadImage(other, 0));
    EXPECT_EQ(bitmap.GetWidth(), 1);
    EXPECT_EQ(bitmap.Image().pixelColor(0, 0), kRed);
    EXPECT_TRUE(bitmap.ReloadImage(other));
    EXPECT_EQ(bitmap.GetWidth(), 2);

    // Missing file, folder, empty file, text, a PNG signature cut short, and a decodable format
    // that is not a theme format: each one must leave the bitmap empty.
    const QString bad[] = {
        TestEnvironment::Home() + "/missing.png",
        TestEnvironment::Home(), // a folder
        SaveBytes("", "empty.png"),
        SaveBytes("not an image at all", "text.png"),
        SaveBytes(QByteArray::fromHex("89504e470d0a1a0a0000"), "cut.png"),
        SaveBytes("P3\n1 1\n255\n255 0 0\n", "red.ppm"), // decodable, but no theme format
    };
    for (const QString& path : bad) {
        CMyBitmap empty;
        EXPECT_FALSE(empty.LoadImage(path, 0)) << path.toStdString();
        EXPECT_FALSE(empty.IsLoaded());
        EXPECT_EQ(empty.GetWidth(), 0);
        QImage paper = Paper(2, 2);
        QPainter painter(&paper);
        // Drawing an empty bitmap still returns true but paints nothing, so the paper keeps
        // kPaper.
        EXPECT_TRUE(empty.Draw(&painter, 0, 0));
        painter.end();
        EXPECT_EQ(At(paper, 0, 0), kPaper);
    }
}

// --- drawing -----------------------------------------------------------------

TEST(MyBitmapTest, DrawsExactPixelsWhereAsked)
{
    CMyBitmap bitmap;
    Load(bitmap, Pixels({{kRed, kGreen, kBlue}, {kBlue, kRed, kGreen}}));
    QImage paper = Paper(6, 4);
    QPainter painter(&paper);
    // The source part (1,0,2,2) drawn at (2,1) gives paper (2,1) = source (1,0) = green, (3,1) =
    // blue, (2,2) = red and (3,2) = green. BlitFrom then copies the 2 x 1 area at (0,3) from
    // source point (1,1), giving red and green.
    const QRect source(1, 0, 2, 2);
    EXPECT_TRUE(bitmap.Draw(&painter, 2, 1, &source));
    EXPECT_TRUE(bitmap.BlitFrom(&painter, QRect(0, 3, 2, 1), QPoint(1, 1)));
    painter.end();
    EXPECT_EQ(At(paper, 1, 1), kPaper);
    EXPECT_EQ(At(paper, 2, 1), kGreen);
    EXPECT_EQ(At(paper, 3, 1), kBlue);
    EXPECT_EQ(At(paper, 2, 2), kRed);
    EXPECT_EQ(At(paper, 3, 2), kGreen);
    EXPECT_EQ(At(paper, 4, 1), kPaper);
    EXPECT_EQ(At(paper, 0, 3), kRed);
    EXPECT_EQ(At(paper, 1, 3), kGreen);
}

TEST(MyBitmapTest, TransparentDrawLeavesTheKeyColourOut)
{
    CMyBitmap bitmap;
    Load(bitmap, Pixels({{kKey, kRed}, {kBlue, kKey}}));
    QImage paper = Paper(2, 2);
    QPainter painter(&paper);
    painter.setPen(kGreen);
    // The pen is set green beforehand, so the checks below show that DrawTrans sets the pen to
    // black and the background to white rather than leaving them as they were.
    EXPECT_TRUE(bitmap.DrawTrans(&painter, 0, 0, QRect(0, 0, 2, 2), kKeyRef, true));
    // Text drawn next without setting colours comes out black on white.
    EXPECT_EQ(painter.pen().color(), QColor(Qt::black));
    EXPECT_EQ(painter.background().color(), QColor(Qt::white));
    painter.end();
    EXPECT_EQ(At(paper, 0, 0), kPaper);
    EXPECT_EQ(At(paper, 1, 0), kRed);
    EXPECT_EQ(At(paper, 0, 1), kBlue);
    EXPECT_EQ(At(paper, 1, 1), kPaper);

    QImage opaque = Paper(2, 2);
    QPainter again(&opaque);
    // With false the key is copied like any other colour, so magenta lands on the paper.
    bitmap.DrawTrans(&again, 0, 0, QRect(0, 0, 2, 2), kKeyRef, false);
    again.end();
    EXPECT_EQ(At(opaque, 0, 0), kKey);
}

TEST(MyBitmapTest, StretchesWithoutSmoothing)
{
    CMyBitmap bitmap;
    Load(bitmap, Pixels({{kRed, kBlue}}));
    QImage paper = Paper(8, 3);
    QPainter painter(&paper);
    // The smoothing hint is turned on on purpose. Each of the 2 source pixels must still become a
    // solid block 4 pixels wide, with no blended column between them.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    EXPECT_TRUE(bitmap.StretchDrawWhole(&painter, QRect(0, 0, 8, 3)));
    painter.end();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(paper, x, y), x < 4 ? kRed : kBlue) << x << "," << y;
    }
    // A null painter makes StretchDraw return false rather than draw anything.
    EXPECT_FALSE(bitmap.StretchDraw(nullptr, QRect(0, 0, 2, 2)));
}

TEST(MyBitmapTest, HugeDestinationsDrawOnlyWhatShows)
{
    // A destination of 10^10 pixels around a 16 x 16 paper: the middle of the
    // stretch lands on the paper's left column; a 1-pixel tile covers it.
    CMyBitmap bitmap;
    Load(bitmap, Pixels({{kRed, kBlue}}));
    QImage paper = Paper(16, 16);
    QPainter painter(&paper);
    // Each source pixel covers 50000 destination columns. Red covers -50000 to -1 and blue starts
    // at 0, so the whole paper is blue. Shifting the destination by one to -49999 moves red onto x
    // 0.
    EXPECT_TRUE(bitmap.StretchDraw(&painter, QRect(-50000, -50000, 100000, 100000)));
    EXPECT_EQ(At(paper, 0, 0), kBlue);
    EXPECT_EQ(At(paper, 15, 15), kBlue);
    EXPECT_TRUE(bitmap.StretchDraw(&painter, QRect(-49999, 0, 100000, 100000)));
    EXPECT_EQ(At(paper, 0, 0), kRed);
    EXPECT_EQ(At(paper, 1, 0), kBlue);
    const QRect cell(0, 0, 1, 1);
    painter.setClipRect(QRect(4, 4, 4, 4));
    // The 1-pixel cell is source (0,0), which is red. Only the clip 4..7 is painted, so (12,12)
    // keeps the blue from the stretch before.
    EXPECT_TRUE(bitmap.TileDraw(&painter, QRect(-50001, -50001, 100000, 100000), cell, 0, false));
    painter.end();
    EXPECT_EQ(At(paper, 5, 5), kRed);
    EXPECT_EQ(At(paper, 12, 12), kBlue) << "outside the clip";
}

TEST(MyBitmapTest, TilesInPiecesCutAtTheEdges)
{
    // A 10 x 1 cell whose first column is red: each piece starts with red.
    std::vector<QColor> row(12, kGreen);
    // Only the first column of the cell is red, so every red pixel on the paper marks where a
    // piece starts.
    row[0] = kRed;
    row[10] = row[11] = kBlue; // outside the cell
    CMyBitmap bitmap;
    Load(bitmap, Pixels({row, row}));
    QImage paper = Paper(30, 3);
    QPainter painter(&paper);
    // The 25 pixels starting at x 2 take pieces at 2, 12 and 22. The last piece is cut to 5 pixels
    // and never reaches the blue columns 10 and 11 that lie outside the cell.
    EXPECT_TRUE(bitmap.TileDraw(&painter, QRect(2, 0, 25, 2), QRect(0, 0, 10, 1), 0, false));
    painter.end();
    for (int x = 0; x < 30; ++x) {
        const QColor expected = x < 2 || x >= 27 ? kPaper : (x - 2) % 10 == 0 ? kRed : kGreen;
        EXPECT_EQ(At(paper, x, 0), expected) << x;
        EXPECT_EQ(At(paper, x, 1), expected) << x;
        EXPECT_EQ(At(paper, x, 2), kPaper) << x;
    }

    QImage untouched = Paper(30, 3);
    QPainter none(&untouched);
    // A cell of zero width or zero height draws nothing and the call must return; the paper stays
    // identical.
    bitmap.TileDraw(&none, QRect(0, 0, 30, 3), QRect(0, 0, 0, 1), 0, false);
    bitmap.TileDraw(&none, QRect(0, 0, 30, 3), QRect(0, 0, 10, 0), 0, false);
    none.end();
    EXPECT_EQ(untouched, Paper(30, 3));
}

TEST(MyBitmapTest, TransparentTilesLeaveTheKeyOut)
{
    CMyBitmap bitmap;
    Load(bitmap, Pixels({{kKey, kRed}}));
    QImage paper = Paper(5, 1);
    QPainter painter(&paper);
    // Copies of the 2 x 1 cell land at 0, 2 and 4, and the last one is cut to its key pixel. So
    // only x 1 and 3 turn red.
    bitmap.TileDraw(&painter, QRect(0, 0, 5, 1), QRect(0, 0, 2, 1), kKeyRef, true);
    painter.end();
    const QColor expected[] = {kPaper, kRed, kPaper, kRed, kPaper};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(At(paper, x, 0), expected[x]) << x;
}

// Only the pixels that show are keyed: a part reaching past the image, the
// painter's clip or the paper draws what the whole part would there.
TEST(MyBitmapTest, TransparentPartsDrawWhatShows)
{
    // 4 x 4: the key on the diagonal, red left of it, blue right of it.
    std::vector<std::vector<QColor>> rows(4, std::vector<QColor>(4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            rows[y][x] = x == y ? kKey : x < y ? kRed : kBlue;
    const QImage image = Pixels(rows);
    CMyBitmap bitmap;
    Load(bitmap, image);
    // Maps each paper pixel back to the source through the given mapping. A pixel counts as drawn
    // only if it is inside the clip, inside the 4 x 4 image and not the key.
    const auto expect = [&](const QImage& paper, const QRect& clip, auto source) {
        for (int y = 0; y < paper.height(); ++y) {
            for (int x = 0; x < paper.width(); ++x) {
                const QPoint from = source(x, y);
                const bool drawn = clip.contains(x, y) && image.rect().contains(from) &&
                                   image.pixelColor(from) != kKey;
                EXPECT_EQ(At(paper, x, y), drawn ? image.pixelColor(from) : kPaper)
                    << x << "," << y;
            }
        }
    };

    const QRect clip(2, 2, 4, 4);
    QImage paper = Paper(10, 10);
    QPainter painter(&paper);
    painter.setClipRect(clip);
    // The part's origin (-2,-1) is placed at (1,1), so paper (x,y) shows source (x - 3, y - 2).
    // The part reaches past the image, and those pixels must stay kPaper.
    bitmap.DrawTrans(&painter, 1, 1, QRect(-2, -1, 8, 6), kKeyRef, true);
    painter.end();
    expect(paper, clip, [](int x, int y) { return QPoint(x - 3, y - 2); });

    // A cell larger than what shows (keyed piece by piece) and one smaller
    // (keyed once), tiled from (-1, 0) past the paper's edges.
    for (const QRect& tileClip : {QRect(1, 1, 2, 2), QRect(0, 0, 10, 10)}) {
        QImage tiles = Paper(10, 10);
        QPainter tiler(&tiles);
        tiler.setClipRect(tileClip);
        // Tiling starts at x -1, so paper x shows cell column (x + 1) % 4 and row y % 4. The small
        // clip takes part of one cell, and the full clip takes several whole cells cut at the
        // paper's edge.
        bitmap.TileDraw(&tiler, QRect(-1, 0, 20, 20), QRect(0, 0, 4, 4), kKeyRef, true);
        tiler.end();
        expect(tiles, tileClip, [](int x, int y) { return QPoint((x + 1) % 4, y % 4); });
    }
}

// --- regions -----------------------------------------------------------------

TEST(MyBitmapTest, RegionsHoldEveryPixelThatIsNotTheColour)
{
    const QColor k = kKey, r = kRed;
    struct Case
    {
        const char* name;
        QImage image;
        QRegion region;
    };
    const Case cases[] = {
        {"all key", Pixels({{k, k}, {k, k}}), QRegion()},
        {"no key", Pixels({{r, r, r}, {r, r, r}}), QRegion(0, 0, 3, 2)},
        {"cut corner", Pixels({{k, r, r}, {r, r, r}, {r, r, r}}),
         QRegion(1, 0, 2, 1) + QRegion(0, 1, 3, 2)},
        {"hole", Pixels({{r, r, r}, {r, k, r}}),
         QRegion(0, 0, 3, 1) + QRegion(0, 1, 1, 1) + QRegion(2, 1, 1, 1)},
    };
    for (const Case& c : cases) {
        CMyBitmap bitmap;
        Load(bitmap, c.image);
        const QRegion region = bitmap.CreateRegion(kKeyRef);
        // An empty XOR means the region holds exactly the expected pixels. The isEmpty check also
        // covers the all-key case, where the result must be an empty region.
        EXPECT_TRUE((region ^ c.region).isEmpty()) << c.name;
        EXPECT_EQ(region.isEmpty(), c.region.isEmpty()) << c.name;
        // Asked again (as on every paint) it gives the same.
        EXPECT_TRUE((bitmap.CreateRegion(kKeyRef) ^ c.region).isEmpty()) << c.name;
    }
    // A red key cuts the red pixels instead; a new image gives a new region.
    CMyBitmap bitmap;
    Load(bitmap, Pixels({{k, r}}));
    // With red as the key only the magenta pixel at (0,0) is left. The image just reloaded then
    // gives the opposite pixel.
    EXPECT_TRUE((bitmap.CreateRegion(MakeColorRef(255, 0, 0)) ^ QRegion(0, 0, 1, 1)).isEmpty());
    ASSERT_TRUE(bitmap.ReloadImage(Save(Pixels({{r, k}}), "swapped.png")));
    EXPECT_TRUE((bitmap.CreateRegion(kKeyRef) ^ QRegion(0, 0, 1, 1)).isEmpty());
}

// Rows as wide as a word of pixels and wider: key pixels on both sides of the
// 64-pixel edges, at the row's ends, rows all key and rows without any, in an
// opaque image and one with alpha, against a region built pixel by pixel.
TEST(MyBitmapTest, RegionsOfWideRowsHoldEveryPixelThatIsNotTheColour)
{
    // The widths cover one pixel, just below, at and just past 64, and more than two words of 64.
    for (const int width : {1, 63, 64, 65, 130, 200}) {
        QImage image(width, 7, QImage::Format_RGB32);
        QRegion expected;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < width; ++x) {
                const int edge = x % 64;
                // Row 3 is all key and row 4 has none. Row 0 adds key pixels at the start and end
                // of each 64-pixel word and at the row's end, and row 5 one pixel inside them. The
                // other rows get a diagonal pattern.
                const bool key = y == 3 || (y != 4 && (x + y) % 7 == 0) ||
                                 (y == 0 && (edge == 0 || edge == 63 || x == width - 1)) ||
                                 (y == 5 && (edge == 62 || edge == 1));
                image.setPixelColor(x, y, key ? kKey : kRed);
                if (!key)
                    expected += QRect(x, y, 1, 1);
            }
        }
        for (const QImage::Format format :
             {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            // Converting the image to each format checks that alpha is ignored and only RGB is
            // compared with the key.
            const QRegion region = ImageRegion(image.convertToFormat(format), kKeyRef);
            EXPECT_TRUE((region ^ expected).isEmpty()) << width << " format " << format;
        }
    }
}

// A checker board of the key colour takes a rectangle for every other pixel:
// a region of more rectangles than asked for is not built, and the shapes a
// window takes are held to the limit (the whole image, the bounding rectangle).
TEST(MyBitmapTest, RegionsPastTheLimitAreNotBuilt)
{
    const auto checker = [](int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelColor(x, y, (x + y) % 2 ? kKey : kRed);
        return image;
    };
    // Four rectangles a row, each row its own.
    const int rows = kRegionRectLimit / 4;
    // Eight wide with key where x + y is odd leaves 4 single-pixel rectangles per row, and rows
    // that differ from their neighbours cannot be merged, so limit / 4 rows give exactly
    // kRegionRectLimit rectangles.
    const QImage atLimit = checker(8, rows);
    const std::optional<QRegion> built = ImageRegion(atLimit, kKeyRef, kRegionRectLimit);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built->rectCount(), kRegionRectLimit);
    EXPECT_FALSE(built->contains(QPoint(1, 0)));
    // One rectangle short of what is needed, the region is not built at all and nullopt comes
    // back.
    EXPECT_FALSE(ImageRegion(atLimit, kKeyRef, kRegionRectLimit - 1).has_value());
    // Without a limit argument the same region comes back, so the default admits this count.
    EXPECT_EQ(ImageRegion(atLimit, kKeyRef), *built);

    // One row more than the limit allows, or a much larger board: both ImageRegion and
    // CreateRegion fall back to the whole image rectangle.
    for (const QSize size : {QSize(8, rows + 1), QSize(2048, 2048)}) {
        const QImage past = checker(size.width(), size.height());
        EXPECT_EQ(ImageRegion(past, kKeyRef), QRegion(past.rect())) << size.width();
        CMyBitmap bitmap;
        Load(bitmap, past);
        EXPECT_EQ(bitmap.CreateRegion(kKeyRef), QRegion(past.rect())) << size.width();
    }

    QWidget parent;
    parent.resize(100, 100);
    QWidget* child = new QWidget(&parent);
    child->setGeometry(10, 10, 60, 60);
    QRegion dots;
    // kRegionRectLimit + 1 separate pixels, 25 to a row and 2 apart, make a region one over the
    // limit. The widget's mask falls back to their bounding rectangle, while the region at the
    // limit is applied exactly.
    for (int i = 0; i <= kRegionRectLimit; ++i)
        dots += QRect(2 * (i % 25), 2 * (i / 25), 1, 1);
    SetWidgetRegion(child, dots);
    EXPECT_EQ(child->mask(), QRegion(dots.boundingRect()));
    SetWidgetRegion(child, *built);
    EXPECT_EQ(child->mask(), *built);
}

TEST(MyBitmapTest, AnEmptyRegionHidesAndUnhitsTheWidget)
{
    QWidget parent;
    parent.resize(100, 100);
    QWidget* button = new QWidget(&parent);
    button->setGeometry(10, 10, 20, 20);
    parent.show();

    SetWidgetRegion(button, QRegion(0, 0, 5, 5));
    EXPECT_EQ(parent.childAt(12, 12), button);
    EXPECT_EQ(parent.childAt(20, 20), nullptr);

    // An empty region gives a mask that is not empty but lies wholly outside the widget. The
    // widget then takes no clicks yet still counts as visible.
    SetWidgetRegion(button, QRegion());
    EXPECT_FALSE(button->mask().isEmpty()); // Qt would drop an empty mask altogether
    EXPECT_TRUE(button->mask().intersected(button->rect()).isEmpty());
    EXPECT_EQ(parent.childAt(12, 12), nullptr);
    EXPECT_EQ(parent.childAt(20, 20), nullptr);
    EXPECT_TRUE(button->isVisibleTo(&parent));
}

} // namespace
