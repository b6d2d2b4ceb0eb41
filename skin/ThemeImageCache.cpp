#include "skin/ThemeImageCache.h"

#include "skin/EnBitmap.h"
#include "skin/JpegScans.h"
#include "skin/PngTexts.h"
#include "skin/ThemeFile.h"
#include "skin/ThemeImage.h"
#include "skin/ThemeSize.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

namespace ThemeImageCache {

namespace {

struct Key
{
    QString file;      // canonical path
    QByteArray digest; // of the bytes, so a file written anew is decoded anew
    bool opaque;       // an opaque image is the same on every background
    ColorRef background;

    bool operator<(const Key& other) const
    {
        return std::tie(file, digest, opaque, background) <
               std::tie(other.file, other.digest, other.opaque, other.background);
    }
};

// The bytes last read from a file, and the stamp it had then.
struct Version
{
    ThemeFile::Stamp stamp;
    bool settled = false; // the stamp vouches for the bytes while it stays
    QByteArray digest;

    bool VouchesFor(const ThemeFile::Stamp& now) const { return settled && stamp == now; }
};

struct Folder
{
    explicit Folder(QString path) : name(std::move(path)) {}
    ~Folder();

    const QString name;
    qint64 pixels = 0; // held by its images
    std::map<Key, std::weak_ptr<const ThemeImage>> images;
    std::map<QString, Version> versions; // canonical path: what was read last
};

// Never destroyed, so that a bitmap destroyed at exit still finds it.
std::map<QString, std::weak_ptr<Folder>>& Folders()
{
    static auto* folders = new std::map<QString, std::weak_ptr<Folder>>;
    return *folders;
}

// The bytes of each file (canonical path) that were last refused, with the
// pixels they need: a theme naming a file under many keys then decodes it once
// whether it loads or not. One record a file, replaced when its bytes change.
struct Refusal
{
    Version version;
    qint64 needs; // pixels; -1 when no allowance would do (unreadable, too large)
};

qint64 decodes = 0; // for DecodeCount
qint64 reads = 0;   // for ReadCount

std::function<qint64()>& Clock()
{
    static auto* clock = new std::function<qint64()>;
    return *clock;
}

qint64 Now()
{
    if (Clock())
        return Clock()();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::map<QString, Refusal>& Refusals()
{
    static auto* refusals = new std::map<QString, Refusal>;
    return *refusals;
}

Folder::~Folder()
{
    auto& folders = Folders();
    const auto it = folders.find(name);
    if (it != folders.end() && it->second.expired())
        folders.erase(it);
}

QString FolderName(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical;
}

std::shared_ptr<Folder> FolderOf(const QString& folder)
{
    const QString name = FolderName(folder);
    std::weak_ptr<Folder>& slot = Folders()[name];
    std::shared_ptr<Folder> held = slot.lock();
    if (!held) {
        held = std::make_shared<Folder>(name);
        slot = held;
    }
    return held;
}

// Gives an image's pixels back to its folder when its last bitmap lets go.
struct Release
{
    std::shared_ptr<Folder> folder;
    Key key;
    qint64 pixels;

    void operator()(const ThemeImage* image) const
    {
        folder->pixels -= pixels;
        const auto it = folder->images.find(key);
        if (it != folder->images.end() && it->second.expired())
            folder->images.erase(it);
        delete image;
    }
};

// The formats a theme may use; other decoders Qt happens to have stay unused.
// Qt's icon reader takes cursors too, and names both "ico".
bool IsThemeFormat(const QByteArray& format)
{
    return format == "bmp" || format == "png" || format == "jpeg" || format == "jpg" ||
           format == "gif" || format == "ico";
}

// True when decoding the bytes would cost far more than their pixels do.
bool CostsPastItsPixels(const QByteArray& bytes, const QByteArray& format)
{
    if (format == "jpeg" || format == "jpg")
        return JpegScans::Passes(bytes, kMostJpegPasses) > kMostJpegPasses;
    const qsizetype png = format == "png" ? 0 : format == "ico" ? PngTexts::InIcon(bytes) : -1;
    return png >= 0 &&
           PngTexts::Compressed(bytes, png, kMostPngCompressedTexts) > kMostPngCompressedTexts;
}

qint64 Pixels(const QSize& size)
{
    return qint64(size.width()) * size.height();
}

// At most kThemeSizeLimit along either side and no more pixels than the
// largest screens have, so that every copy a skin makes of it stays small.
bool FitsAScreen(const QSize& size)
{
    return size.width() <= kThemeSizeLimit && size.height() <= kThemeSizeLimit &&
           Pixels(size) <= kImagePixelLimit;
}

struct Decoded
{
    QImage image;
    bool opaque = true;
    qint64 needs = -1; // when refused: as in Refusal
};

// Decodes bytes into at most allowance pixels, 32-bit, composited onto
// background; a null image when refused.
Decoded Decode(QByteArray bytes, ColorRef background, qint64 allowance)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    if (!IsThemeFormat(reader.format()))
        return {};
    // A file whose decoding would cost far more than its pixels do is
    // refused whatever the allowance, before any of it is read (reading a
    // PNG's size inflates its texts already).
    if (CostsPastItsPixels(bytes, reader.format()))
        return {};
    // Refused, and what a larger allowance would change.
    const auto refuse = [&](const QSize& size) {
        Decoded refused;
        refused.needs = FitsAScreen(size) ? Pixels(size) : -1;
        return refused;
    };
    const auto fits = [&](const QSize& size) {
        return FitsAScreen(size) && Pixels(size) <= allowance;
    };
    // A few compressed bytes can declare an image no screen shows; such a
    // file is refused before it is decoded (and after, for a format that
    // tells its size only then).
    if (reader.size().isValid() && !fits(reader.size()))
        return refuse(reader.size());
    ++decodes;
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return {};
    if (!fits(decoded.size()))
        return refuse(decoded.size());

    // Every image becomes 32-bit before anything draws it: the conversion
    // gives a palette image a full colour table, so indices past a short
    // palette read black instead of memory past the table. A copy that
    // cannot be made now (memory) may be made later.
    const bool opaque = !decoded.hasAlphaChannel();
    QImage image = decoded.convertToFormat(opaque ? QImage::Format_RGB32
                                                  : QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return refuse(decoded.size());
    if (background != CEnBitmap::kNoBackground && !opaque) {
        QImage flat(image.size(), QImage::Format_RGB32);
        if (flat.isNull())
            return refuse(decoded.size());
        flat.fill(ColorRefToQColor(background));
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    return {image, opaque};
}

std::shared_ptr<const ThemeImage> Find(const Folder& folder, const Key& key)
{
    const auto it = folder.images.find(key);
    return it == folder.images.end() ? nullptr : it->second.lock();
}

// The digest of what the file held when it was last read, if its stamp
// vouches that it holds the same now; empty otherwise.
QByteArray VouchedDigest(const Folder& folder, const QString& file, const ThemeFile::Stamp& stamp)
{
    const auto& refusals = Refusals();
    const auto refused = refusals.find(file);
    if (refused != refusals.end() && refused->second.version.VouchesFor(stamp))
        return refused->second.version.digest;
    const auto read = folder.versions.find(file);
    if (read != folder.versions.end() && read->second.VouchesFor(stamp))
        return read->second.digest;
    return {};
}

// What the bytes of digest gave before: the image held from them, or null
// when they were refused and would be again. Nothing when they are to be
// decoded. Turns key into the key of the image held.
std::optional<std::shared_ptr<const ThemeImage>> Known(const Folder& folder, Key& key,
                                                       ColorRef background)
{
    key.opaque = true;
    key.background = 0;
    if (auto held = Find(folder, key))
        return held;
    key.opaque = false;
    key.background = background;
    if (auto held = Find(folder, key))
        return held;

    // Bytes refused before are refused again without decoding them, unless
    // what refused them was the folder's budget and it now has room.
    const qint64 allowance = kPixelBudget - folder.pixels;
    const auto& refusals = Refusals();
    const auto refused = refusals.find(key.file);
    if (refused != refusals.end() && refused->second.version.digest == key.digest &&
        (refused->second.needs < 0 || refused->second.needs > allowance))
        return nullptr;
    return std::nullopt;
}

} // namespace

std::shared_ptr<const ThemeImage> Load(const QString& path, ColorRef background)
{
    // The clock is read before the file's stamp is taken, so a write after
    // the stamp is always later than now.
    const qint64 now = Now();
    const ThemeFile file(path);
    // No image within the limit takes more bytes than its 32-bit pixels and
    // some headers: a larger file is refused before it is read into memory.
    constexpr qint64 kMostFileBytes = 4 * kImagePixelLimit + (qint64(1) << 20);
    if (!file.IsOpen() || file.GetStamp().size > kMostFileBytes)
        return nullptr;
    const QFileInfo info(path);

    const std::shared_ptr<Folder> folder = FolderOf(info.absolutePath());
    Key key{info.canonicalFilePath(), {}, true, 0};
    // A theme naming one file under many keys reads it once: while its stamp
    // vouches for the bytes read last, what they gave is given again.
    key.digest = VouchedDigest(*folder, key.file, file.GetStamp());
    if (!key.digest.isEmpty()) {
        if (auto known = Known(*folder, key, background))
            return *known;
    }

    ++reads;
    const QByteArray bytes = file.ReadAll();
    if (bytes.isEmpty())
        return nullptr;
    // BLAKE2b: as safe from collisions as SHA-256, and here four times as
    // fast (0.2 s for the 133 MB of an 8K screen's BMP, against 0.85 s).
    const Version version{file.GetStamp(), file.GetStamp().SettledAt(now),
                          QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256)};
    folder->versions[key.file] = version;
    key.digest = version.digest;
    if (auto known = Known(*folder, key, background))
        return *known;

    Decoded decoded = Decode(bytes, background, kPixelBudget - folder->pixels);
    auto& refusals = Refusals();
    if (decoded.image.isNull()) {
        refusals[key.file] = Refusal{version, decoded.needs};
        return nullptr;
    }
    refusals.erase(key.file);
    if (decoded.opaque) {
        key.opaque = true;
        key.background = 0;
    }
    const qint64 pixels = Pixels(decoded.image.size());
    auto* made = new ThemeImage(std::move(decoded.image));
    folder->pixels += pixels; // given back by Release, even if what follows throws
    std::shared_ptr<const ThemeImage> image(made, Release{folder, key, pixels});
    folder->images[key] = image;
    return image;
}

qint64 ReadCount()
{
    return reads;
}

void SetClock(std::function<qint64()> clock)
{
    Clock() = std::move(clock);
}

qint64 DecodeCount()
{
    return decodes;
}

qint64 PixelsHeld(const QString& folder)
{
    const auto& folders = Folders();
    const auto it = folders.find(FolderName(folder));
    if (it == folders.end())
        return 0;
    const std::shared_ptr<Folder> held = it->second.lock();
    return held ? held->pixels : 0;
}

} // namespace ThemeImageCache
