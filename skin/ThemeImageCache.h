#pragma once

#include "platform/ColorRef.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class ThemeImage;

// Where theme images are decoded: once per file, and a theme's together held
// to a budget.
//
// Bitmaps that load the same file (the same bytes under the same path) get one
// shared decoded image, however many theme keys and controls name it. The
// file is read once for them all while its stamp vouches that it holds what
// was read (ThemeFile::Stamp), and read again when it may not. The images
// held from the files of one folder (a theme's folder) hold at most
// kPixelBudget pixels together; an image that would pass it is refused, as an
// unreadable file is, and those already held stay. A refusal is remembered as
// an image is: the same bytes are refused again without being decoded, unless
// only the budget refused them and it has room now. An image lives as long as
// a bitmap holds it, a folder's record as long as one of its images lives, so
// no pixels outlive the themes in use; a refused file leaves only its digest
// and stamp.
// GUI thread.
namespace ThemeImageCache {

// The most pixels one image may have: those of the largest screens (8K).
constexpr qint64 kImagePixelLimit = qint64(7680) * 4320;
// The most passes over a component's blocks a JPEG's scans may ask for (a
// scan of three components makes three). A progressive decoder makes each
// pass however few bytes its scan holds, so a few KiB of empty scans can ask
// for seconds of work. Encoders' progressive scripts make 6 passes for grey,
// 14 for colour and 24 for four channels, a baseline file one a component;
// a grey 8K screen of 64 scans decodes in a third of a second, of 1000 in 6 s.
constexpr int kMostJpegPasses = 64;
// The most compressed texts a PNG (or the PNG in an icon) may hold. The
// decoder inflates each, up to some 8 MB apiece, to read even a one-pixel
// image: 100 of them in 770 KB take 1.7 s. Encoders write a few (a comment,
// an Exif or XMP profile); 8 take about a sixth of a second.
constexpr int kMostPngCompressedTexts = 8;
// The most pixels (4 bytes each) one folder's images may hold at once: two of
// the largest images, some four hundred times what the shipped themes hold.
constexpr qint64 kPixelBudget = 2 * kImagePixelLimit;

// The image of the file at path, decoded (see CEnBitmap::LoadImage for what
// is accepted and how background is used) or shared with the bitmaps that
// hold it already; null when the file is refused.
std::shared_ptr<const ThemeImage> Load(const QString& path, ColorRef background);

// How many times image bytes were decoded since the program started.
qint64 DecodeCount();
// How many times image files were read since the program started.
qint64 ReadCount();
// The wall clock (ns since the epoch) that tells whether a file's times are
// far enough behind to vouch for its bytes; empty: the system's. For tests.
void SetClock(std::function<qint64()> clock);

// The pixels the images from folder hold now.
qint64 PixelsHeld(const QString& folder);

} // namespace ThemeImageCache
