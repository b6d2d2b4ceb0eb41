#include "skin/MyBitmap.h"

#include "skin/ThemeImage.h"
#include "skin/ThemeSize.h"

#include <QPaintEngine>
#include <QPainter>
#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

QRgb KeyPixel(ColorRef colour)
{
    return ColorRefToQColor(colour).rgb() & 0xFFFFFFu;
}

// Runs [from, to) of a row that are not the key colour, left to right.
using Runs = std::vector<std::pair<int, int>>;

void PixelRuns(const QRgb* line, int width, QRgb key, Runs& runs)
{
    int x = 0;
    while (x < width) {
        while (x < width && (line[x] & 0xFFFFFFu) == key)
            ++x;
        const int start = x;
        while (x < width && (line[x] & 0xFFFFFFu) != key)
            ++x;
        if (x > start)
            runs.emplace_back(start, x);
    }
}

// The runs of a mask row (a bit a pixel, least significant first, 1 for the
// key colour) whose bits are 0, read a 64-pixel word at a time.
void MaskRuns(const uchar* bits, int width, Runs& runs)
{
    int start = -1; // of the run being read
    for (int base = 0; base < width; base += 64) {
        quint64 key;
        if (width - base >= 64) {
            key = qFromLittleEndian<quint64>(bits + base / 8);
        } else {
            // The row's last pixels; the bits past it end a run.
            key = ~quint64(0) << (width - base);
            for (int i = 0; i < (width - base + 7) / 8; ++i)
                key |= quint64(bits[base / 8 + i]) << (8 * i);
        }
        int x = 0;
        while (x < 64) {
            // The next bit that starts a run (0) or ends it (1).
            const quint64 next = (start < 0 ? ~key : key) & (~quint64(0) << x);
            if (next == 0)
                break;
            x = int(qCountTrailingZeroBits(next));
            if (start < 0) {
                start = base + x;
            } else {
                runs.emplace_back(start, base + x);
                start = -1;
            }
        }
    }
    if (start >= 0)
        runs.emplace_back(start, width);
}

// Copies part of image to (x, y) without any smoothing.
void CopyPart(QPainter* dc, int x, int y, const QImage& image, const QRect& part)
{
    if (part.width() <= 0 || part.height() <= 0)
        return;
    dc->drawImage(QPoint(x, y), image, part);
}

// The part of the painter's device that drawing can reach (inside the clips,
// the paint event's too), in the painter's own coordinates; area itself when
// nothing is known.
QRect Reachable(const QPainter* dc, const QRect& area)
{
    QRect reachable = area;
    const QPaintEngine* engine = dc->paintEngine();
    // A widget's painter draws into its window's store: that device counts.
    const QPaintDevice* device =
        engine && engine->paintDevice() ? engine->paintDevice() : dc->device();
    bool invertible = false;
    const QTransform back = dc->deviceTransform().inverted(&invertible);
    if (device && invertible) {
        QRect onDevice(0, 0, device->width(), device->height());
        if (engine && !engine->systemClip().isEmpty())
            onDevice &= engine->systemClip().boundingRect();
        reachable &= back.mapRect(onDevice);
    }
    if (dc->hasClipping())
        reachable &= dc->clipBoundingRect().toAlignedRect();
    return reachable;
}

// Source pixel of destination pixel d (of n) for a part of length m from
// start: the one under the pixel's centre, as a nearest-neighbour stretch.
qint64 Sample(qint64 start, qint64 m, qint64 d, qint64 n)
{
    return start + (2 * d + 1) * m / (2 * n);
}

qint64 Area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// The part of image (inside it) with every pixel of colour made fully
// transparent. A copy: the image itself, shared with other bitmaps, stays as
// it is.
QImage KeyedPart(const QImage& image, const QRect& part, ColorRef colour)
{
    QImage keyed = image.copy(part).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = KeyPixel(colour);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if ((line[x] & 0xFFFFFFu) == key)
                line[x] = 0;
        }
    }
    return keyed;
}

// Copies part of image to (x, y), leaving out the pixels of colour. Only the
// pixels the painter can reach are keyed, so a drawing costs what shows of it
// however large the image.
void CopyKeyed(QPainter* dc, int x, int y, const QImage& image, const QRect& part, ColorRef colour)
{
    if (part.width() <= 0 || part.height() <= 0)
        return;
    const QRect target(QPoint(x, y), part.size());
    const QPoint toSource = part.topLeft() - target.topLeft();
    const QRect from = (target & Reachable(dc, target)).translated(toSource) & image.rect();
    if (from.isEmpty())
        return;
    dc->drawImage(from.topLeft() - toSource, KeyedPart(image, from, colour));
}

} // namespace

bool CMyBitmap::Draw(QPainter* dc, int x, int y, const QRect* source) const
{
    if (!dc || !IsLoaded())
        return dc != nullptr;
    CopyPart(dc, x, y, Image(), source ? *source : Image().rect());
    return true;
}

bool CMyBitmap::DrawTrans(QPainter* dc, int x, int y, const QRect& source, ColorRef colour,
                          bool transparent) const
{
    if (!transparent)
        return Draw(dc, x, y, &source);
    if (!dc)
        return false;
    if (IsLoaded()) {
        const QPainter::CompositionMode mode = dc->compositionMode();
        dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
        CopyKeyed(dc, x, y, Image(), source, colour);
        dc->setCompositionMode(mode);
    }
    // Callers drawing a caption next rely on the colours the desktop's
    // transparent copy leaves behind.
    dc->setPen(Qt::black);
    dc->setBackground(Qt::white);
    return true;
}

bool CMyBitmap::StretchDraw(QPainter* dc, const QRect& destination, const QRect* source) const
{
    if (!dc)
        return false;
    if (!IsLoaded() || destination.width() <= 0 || destination.height() <= 0)
        return true;
    const QRect part = source ? *source : Image().rect();
    if (part.width() <= 0 || part.height() <= 0)
        return true;
    // Only the pixels that can show are made, however large the destination
    // (a theme may give sizes far past the screen). Sampled here rather than
    // scaled by the painter, so no render hint can smooth it.
    const QRect shown = destination & Reachable(dc, destination);
    if (shown.isEmpty())
        return true;
    const QImage& image = Image();
    QImage out(shown.size(), image.format());
    if (out.isNull() || image.depth() != 32)
        return true;
    std::vector<int> columns(static_cast<size_t>(shown.width()));
    for (int i = 0; i < shown.width(); ++i) {
        const qint64 x = Sample(part.x(), part.width(), shown.x() - destination.x() + qint64(i),
                                destination.width());
        columns[static_cast<size_t>(i)] = x >= 0 && x < image.width() ? int(x) : -1;
    }
    for (int j = 0; j < shown.height(); ++j) {
        const qint64 y = Sample(part.y(), part.height(), shown.y() - destination.y() + qint64(j),
                                destination.height());
        const auto* from =
            y >= 0 && y < image.height()
                ? reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(y)))
                : nullptr;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(j));
        for (int i = 0; i < shown.width(); ++i) {
            const int x = columns[static_cast<size_t>(i)];
            line[i] = from && x >= 0 ? from[x] : 0; // outside the image: as a copy leaves it
        }
    }
    dc->drawImage(shown.topLeft(), out);
    return true;
}

bool CMyBitmap::StretchDrawWhole(QPainter* dc, const QRect& destination) const
{
    return StretchDraw(dc, destination, nullptr);
}

bool CMyBitmap::BlitWhole(QPainter* dc, const QRect& destination) const
{
    return BlitFrom(dc, destination, QPoint(0, 0));
}

bool CMyBitmap::BlitFrom(QPainter* dc, const QRect& destination, const QPoint& source) const
{
    if (!dc)
        return false;
    if (IsLoaded())
        CopyPart(dc, destination.x(), destination.y(), Image(), QRect(source, destination.size()));
    return true;
}

bool CMyBitmap::TileDraw(QPainter* dc, const QRect& destination, const QRect& cell,
                         ColorRef colour, bool transparent) const
{
    if (!dc)
        return false;
    const int w = cell.width();
    const int h = cell.height();
    if (w <= 0 || h <= 0 || !IsLoaded())
        return true;
    const QRect shown = destination & Reachable(dc, destination);
    if (shown.isEmpty())
        return true;
    // Pieces stay on the destination's grid, cut at its end; only the ones
    // that can show are drawn.
    const int right = destination.x() + destination.width();
    const int bottom = destination.y() + destination.height();
    const int firstX = destination.x() + (shown.x() - destination.x()) / w * w;
    const int firstY = destination.y() + (shown.y() - destination.y()) / h * h;
    const int lastX = shown.x() + shown.width();
    const int lastY = shown.y() + shown.height();
    // A transparent cell no larger than what shows is keyed once and every
    // piece drawn from that; a larger one is keyed piece by piece, where it shows.
    const QRect cellInside = cell & Image().rect();
    const bool keyOnce = transparent && Area(cellInside) <= Area(shown);
    const QImage keyedCell =
        keyOnce && !cellInside.isEmpty() ? KeyedPart(Image(), cellInside, colour) : QImage();
    const QPainter::CompositionMode mode = dc->compositionMode();
    if (transparent)
        dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int y = firstY; y < lastY; y += h) {
        for (int x = firstX; x < lastX; x += w) {
            const QRect piece(cell.x(), cell.y(), std::min(w, right - x), std::min(h, bottom - y));
            if (!transparent)
                CopyPart(dc, x, y, Image(), piece);
            else if (!keyOnce)
                CopyKeyed(dc, x, y, Image(), piece, colour);
            else if (!keyedCell.isNull())
                CopyPart(dc, x, y, keyedCell, piece.translated(-cellInside.topLeft()));
        }
    }
    dc->setCompositionMode(mode);
    if (transparent) {
        // As after DrawTrans.
        dc->setPen(Qt::black);
        dc->setBackground(Qt::white);
    }
    return true;
}

QRegion CMyBitmap::CreateRegion(ColorRef colour) const
{
    const ThemeImage* image = Shared();
    const auto make = [](const QImage& pixels, ColorRef key) { return ImageRegion(pixels, key); };
    return image ? image->Region(colour, make) : QRegion();
}

QRegion ImageRegion(const QImage& image, ColorRef colour)
{
    return ImageRegion(image, colour, kRegionRectLimit).value_or(QRegion(image.rect()));
}

std::optional<QRegion> ImageRegion(const QImage& image, ColorRef colour, int limit)
{
    const QRgb key = KeyPixel(colour);
    // An opaque image's pixels all read 0xffRRGGBB, so Qt's own mask code can
    // mark its key pixels; their runs are then read a 64-pixel word at a
    // time, and a window-wide caption band costs little to shape.
    QImage mask;
    if (image.format() == QImage::Format_RGB32)
        mask = image.createMaskFromColor(0xFF000000u | key, Qt::MaskInColor);
    const bool masked = !mask.isNull() && mask.format() == QImage::Format_MonoLSB;
    // Runs of each row; rows with the same runs as the row above extend its
    // band, so the region comes out in the fewest rectangles.
    std::vector<QRect> rects;
    Runs previousRuns;
    Runs runs;
    int bandTop = 0;
    const auto flush = [&](int bandBottom) {
        for (const auto& [from, to] : previousRuns)
            rects.emplace_back(QPoint(from, bandTop), QPoint(to - 1, bandBottom - 1));
    };
    for (int y = 0; y < image.height(); ++y) {
        runs.clear();
        if (masked)
            MaskRuns(mask.constScanLine(y), image.width(), runs);
        else
            PixelRuns(reinterpret_cast<const QRgb*>(image.constScanLine(y)), image.width(), key,
                      runs);
        if (y == 0 || runs != previousRuns) {
            flush(y);
            previousRuns = runs;
            bandTop = y;
            // The open band's runs become rectangles too.
            if (rects.size() + runs.size() > static_cast<size_t>(std::max(limit, 0)))
                return std::nullopt;
        }
    }
    flush(image.height());
    QRegion region;
    if (!rects.empty())
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}
