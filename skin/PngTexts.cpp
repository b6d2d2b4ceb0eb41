#include "skin/PngTexts.h"

#include <QtEndian>

#include <cstring>

namespace PngTexts {

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kSignatureSize = 8;

bool StartsPng(const QByteArray& bytes, qsizetype at)
{
    return at >= 0 && bytes.size() - at >= kSignatureSize &&
           std::memcmp(bytes.constData() + at, kSignature, kSignatureSize) == 0;
}

quint32 Big32(const char* at)
{
    return qFromBigEndian<quint32>(at);
}

// An iTXt chunk's body is its keyword, a NUL, then the compression flag.
bool CompressedInternational(const char* body, quint32 length)
{
    const void* nul = std::memchr(body, '\0', length);
    if (!nul)
        return false;
    const quint32 flag = quint32(static_cast<const char*>(nul) - body) + 1;
    return flag < length && body[flag] == 1;
}

} // namespace

int Compressed(const QByteArray& bytes, qsizetype from, int most)
{
    if (!StartsPng(bytes, from))
        return 0;
    const char* data = bytes.constData();
    int texts = 0;
    // Each chunk: its body's length, its type, the body, a checksum.
    for (qsizetype at = from + kSignatureSize; texts <= most && bytes.size() - at >= 12;) {
        const quint32 length = Big32(data + at);
        const char* type = data + at + 4;
        const char* body = data + at + 8;
        if (length > quint32(bytes.size() - at - 12))
            break; // the decoder stops at a chunk cut short
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "zTXt", 4) == 0 ||
            (std::memcmp(type, "iTXt", 4) == 0 && CompressedInternational(body, length)))
            ++texts;
        at += 12 + qsizetype(length);
    }
    return texts;
}

qsizetype InIcon(const QByteArray& bytes)
{
    // A 6-byte header, then 16 bytes an image: the first image's data
    // starts at the offset in the last 4 bytes of its entry.
    if (bytes.size() < 22)
        return -1;
    const qsizetype at = qFromLittleEndian<quint32>(bytes.constData() + 18);
    return StartsPng(bytes, at) ? at : -1;
}

} // namespace PngTexts
