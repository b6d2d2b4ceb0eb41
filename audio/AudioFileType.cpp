/*
 * Decides what kind of audio a file holds from its bytes, and fills a 256-byte block with its
 * title and artist as GBK text. IdentifyAudioFile tries an ".mp3" name first (ID3 tags, then MPEG
 * frames), then a ring container header, then hands over to ProbeAudioContent. ProbeAudioContent
 * checks the Ogg, WAVE and ASF signatures in that order, and scans for MP3 frames only when asked.
 * For ASF it walks the objects to the Content Description. Every text passes through
 * CopyAudioInfoField, which cuts it to fit one NUL-terminated field.
 */
#include "audio/AudioFileType.h"

#include "audio/DataFolders.h"
#include "audio/Id3TagInfo.h"
#include "audio/InputFile.h"
#include "audio/MP3Info.h"
#include "audio/RingFilePacker.h"
#include "platform/TextCoding.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kFieldSize = 128;

constexpr uint8_t kAsfHeaderGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                        0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr uint8_t kAsfContentDescriptionGuid[16] = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66,
                                                    0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA,
                                                    0x00, 0x62, 0xCE, 0x6C};
// GUID and 64-bit size of every ASF object.
constexpr uint64_t kAsfObjectHead = 24;
// The Header Object's head, object count and two reserved bytes.
constexpr uint64_t kAsfFirstChild = 30;

} // namespace

void CopyAudioInfoField(char* field, const std::string& gbk)
{
    // When there is no NUL, find gives npos and the whole string counts.
    const size_t length = std::min(gbk.find('\0'), gbk.size());
    size_t end = 0;
    while (end < length) {
        const auto lead = static_cast<uint8_t>(gbk[end]);
        // A lead byte from 0x81 to 0xFE starts a two-byte GBK character, unless it is the last
        // byte. Byte 127 is kept for the NUL: after 126 single bytes, a two-byte character would
        // end at 128, so it is dropped and 126 bytes are kept.
        const size_t step = lead >= 0x81 && lead <= 0xFE && end + 1 < length ? 2 : 1;
        if (end + step > kFieldSize - 1)
            break;
        end += step;
    }
    // Zeroing the whole field first leaves it NUL-terminated, since end never passes 127.
    std::memset(field, 0, kFieldSize);
    std::memcpy(field, gbk.data(), end);
}

void CopyAudioInfoField(char* field, const QString& text)
{
    std::string gbk;
    WideToGbk(gbk, text);
    CopyAudioInfoField(field, gbk);
}

bool IsAsfHeader(const uint8_t* head)
{
    return std::memcmp(head, kAsfHeaderGuid, 16) == 0;
}

// Walks the objects behind the ASF Header Object's head to the Content
// Description Object and takes its title and author (UTF-16LE) as GBK. Stops,
// finding nothing, at an object smaller than its head, one reaching past the
// file's end, a short read or the file's end.
bool ReadAsfDescription(const CInputFile& file, std::string& title, std::string& author)
{
    const uint64_t fileSize = file.Size();
    uint64_t pos = kAsfFirstChild;
    uint8_t head[kAsfObjectHead];
    for (;;) {
        if (!file.ReadExactly(pos, head, sizeof head))
            return false;
        // The object's size is the little-endian 64-bit value behind its 16-byte GUID.
        const uint64_t size = qFromLittleEndian<uint64_t>(head + 16);
        if (std::memcmp(head, kAsfContentDescriptionGuid, 16) == 0) {
            // The five field lengths follow the head; the texts must lie
            // inside the object and the file.
            const uint64_t objectEnd = size > fileSize - pos ? fileSize : pos + size;
            uint8_t lengths[10];
            // A description too short for its length table still counts as found, with empty
            // texts.
            if (pos + kAsfObjectHead + sizeof lengths > objectEnd ||
                !file.ReadExactly(pos + kAsfObjectHead, lengths, sizeof lengths))
                return true;
            uint64_t at = pos + kAsfObjectHead + sizeof lengths;
            std::string* targets[2] = {&title, &author};
            for (int i = 0; i < 2; ++i) {
                // The first two 16-bit lengths, in bytes, are the title's and the author's.
                const uint64_t wanted = qFromLittleEndian<uint16_t>(lengths + 2 * i);
                // A length reaching past the object is cut to it: 100 wanted with 40 left reads
                // 40. So at never passes objectEnd.
                const uint64_t length = std::min(wanted, objectEnd - at);
                std::vector<uint8_t> bytes(length);
                // A short read converts only the bytes it got.
                const size_t got = file.ReadAt(at, bytes.data(), bytes.size());
                WideToGbk(*targets[i], bytes.data(), got);
                // The author follows the title's clamped length, not the bytes actually read.
                at += length;
            }
            return true;
        }
        // A size below its own head would never move pos forward, so the walk stops there.
        if (size < kAsfObjectHead || size > fileSize - pos)
            return false;
        pos += size;
        if (pos == fileSize)
            return false;
    }
}

AudioFileType IdentifyAudioFile(const QString& path, char (&info)[kAudioFileInfoSize])
{
    char* const title = info + kAudioInfoTitle;
    char* const artist = info + kAudioInfoArtist;
    const bool namedMp3 = GetPathExtension(path).toLower() == QLatin1String(".mp3");
    if (namedMp3) {
        Id3TagInfo tags;
        tags.Read(path, Id3TagInfo::kAllTagKinds);
        CopyAudioInfoField(title, tags.GetTitle());
        CopyAudioInfoField(artist, tags.GetArtist());
        CMP3Info mp3;
        // The ID3 title and artist are already copied, even when the file then cannot be opened.
        if (mp3.Open(path) == 0)
            return kAudioCannotOpen;
        // An ".mp3" name without frames goes on to the content checks, keeping its tag texts; the
        // MP3 scan is not repeated there.
        if (mp3.HasFrames())
            return kAudioMp3;
    }

    RingFileHeader header;
    CRingFilePacker::InitHeader(header);
    // A ring container is recognised before any content signature is checked.
    if (CRingFilePacker::FindRingFileHeader(path, header) != 0)
        return kAudioRingContainer;

    switch (ProbeAudioContent(path, !namedMp3, 16, title, artist)) {
    case AudioContent::Ogg:
        return kAudioOgg;
    case AudioContent::Wave:
        return kAudioWave;
    case AudioContent::WindowsMedia:
        return kAudioWindowsMedia;
    case AudioContent::Mp3:
        return kAudioMp3;
    case AudioContent::CannotOpen:
        return kAudioCannotOpen;
    case AudioContent::Unknown:
        break;
    }
    return kAudioUnknown;
}

AudioContent ProbeAudioContent(const QString& path, bool scanMp3, size_t asfMinimum, char* title,
                               char* artist)
{
    CInputFile file;
    if (!file.Open(path))
        return AudioContent::CannotOpen;
    uint8_t head[128];
    // Files shorter than 128 bytes give fewer bytes, and every check below first needs enough of
    // them.
    const size_t got = file.ReadAt(0, head, sizeof head);
    if (got >= 4 && std::memcmp(head, "OggS", 4) == 0)
        return AudioContent::Ogg;
    // RF64 and BW64 are WAVE files whose sizes may pass 32 bits.
    const bool waveFile =
        got >= 12 && (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RF64", 4) == 0 ||
                      std::memcmp(head, "BW64", 4) == 0);
    // "WAVE" sits at bytes 8 to 11, behind the four-byte tag and the four-byte size.
    if (waveFile && std::memcmp(head + 8, "WAVE", 4) == 0)
        return AudioContent::Wave;
    // The floor of 16 keeps the GUID comparison inside the bytes read, whatever asfMinimum is.
    if (got >= std::max<size_t>(asfMinimum, 16) && IsAsfHeader(head)) {
        std::string asfTitle;
        std::string asfAuthor;
        // An ASF file without a readable description is still Windows Media, with its fields left
        // as they were.
        if (ReadAsfDescription(file, asfTitle, asfAuthor)) {
            CopyAudioInfoField(title, asfTitle);
            CopyAudioInfoField(artist, asfAuthor);
        }
        return AudioContent::WindowsMedia;
    }
    if (scanMp3) {
        CMP3Info mp3(path);
        if (mp3.HasFrames()) {
            // Only ID3v1 texts are taken here.
            if (mp3.HasId3v1()) {
                CopyAudioInfoField(title, mp3.GetTitle());
                CopyAudioInfoField(artist, mp3.GetArtist());
            }
            return AudioContent::Mp3;
        }
    }
    return AudioContent::Unknown;
}
