#pragma once

#include "audio/HResult.h"
#include "audio/WaveFormat.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CROStream;
class CWaveDoc;

// Decodes the first audio stream of an MP3, WAV, WMA or other ASF file into a
// 16-bit PCM WAV file with the source's rate and channel count, more than two
// channels mixed down to stereo (44-byte header, the layout
// CWaveDoc::ReadWaveFile reads). The source is read only
// through a CROStream over the opened regular file: no other file, protocol
// or container kind is opened, whatever the name says.
//
// One converter converts one file, on the thread that calls Convert.
class WmaToWavConverter
{
public:
    // Not an MP3, WAV or ASF stream this converter decodes, or its audio is
    // corrupt or empty.
    static constexpr HRESULT kUnreadableSource = MakeFailure(0x80040201);
    // The source holds no audio stream.
    static constexpr HRESULT kNoAudioStream = MakeFailure(0x80040202);
    // The decoded audio would pass the byte limit Convert was given.
    static constexpr HRESULT kTooLong = MakeFailure(0x80040203);

    // The most bytes of samples a WAV file holds (its RIFF length fits
    // 32 bits).
    static constexpr uint64_t kMaxDataBytes = UINT32_MAX - 36;

    // The format audio of channels at rate decodes to: 16-bit PCM at that
    // rate, more than two channels mixed down to stereo. None for a rate
    // whose byte rate would not fit a WAV header: such audio is unreadable.
    // What a file would hold once decoded is measured by the same rule.
    static constexpr std::optional<WaveFormat> DecodedFormat(uint32_t channels, uint32_t rate)
    {
        if (channels == 0 || rate == 0 || uint64_t{rate} * 2 * 2 > UINT32_MAX)
            return std::nullopt;
        return MakePcmFormat(static_cast<uint16_t>(channels > 2 ? 2 : channels), rate, 16);
    }

    // Whether channels of no stated layout can be mixed down to a clip's
    // stereo: the mixer needs a layout to do it, and FFmpeg has a standard
    // one for some counts only (up to 8, 16, 24). A file of another count
    // decodes only when its record states a layout FFmpeg takes.
    static bool MixesDown(uint32_t channels);

    WmaToWavConverter();
    ~WmaToWavConverter();
    WmaToWavConverter(const WmaToWavConverter&) = delete;
    WmaToWavConverter& operator=(const WmaToWavConverter&) = delete;

    // S_OK when wavPath holds the decoded audio. An empty path is
    // E_INVALIDARG; a source that cannot be opened gives CROStream::Open's
    // result; a source without decodable audio kUnreadableSource or
    // kNoAudioStream; audio of more than maxDataBytes bytes (at most
    // kMaxDataBytes) kTooLong, with the format it decodes to known. Where
    // the container states the audio's length, a length past the limit is
    // refused once the first frame has told the format, before anything is
    // written; otherwise decoding stops where its output passes the limit.
    // A wavPath that exists as anything
    // but a regular file (a symlink, FIFO, device or folder) is refused with
    // E_INVALIDARG and left alone.
    //
    // The WAV file is created when the first audio frame has decoded; from
    // then on an old file at wavPath is gone. The new one is written under a
    // temporary name beside it and renamed onto wavPath only when complete,
    // so a failed write, a read error (HResultFromErrno) or kTooLong leaves
    // nothing at wavPath.
    //
    // Corrupt frames are skipped. A stream that ends early, turns unreadable
    // or gives no audio for a few MB gives the audio up to there: only a
    // source without any audio is refused.
    HRESULT Convert(const QString& sourcePath, const QString& wavPath,
                    uint64_t maxDataBytes = kMaxDataBytes);
    // The same decoding straight into a new sample store, which clip adopts
    // (with the PCM format) only when the decoding succeeded; on failure
    // clip is left as it was and the store is gone. The samples are the
    // bytes Convert's data chunk holds.
    HRESULT ConvertToClip(const QString& sourcePath, CWaveDoc& clip,
                          uint64_t maxDataBytes = kMaxDataBytes);
    // The 16-bit PCM format of the last conversion that succeeded or ended
    // with kTooLong.
    const WaveFormat& GetPcmFormat() const { return m_pcmFormat; }

    // The container's tags as FFmpeg reads them (ID3v2.2 to 2.4 and ID3v1 of
    // an MP3, an ASF file's descriptions), keys lower-case, texts UTF-8.
    // false when the source does not open as one of the containers read.
    static bool ReadTags(const QString& sourcePath,
                         std::vector<std::pair<std::string, std::string>>& tags);

private:
    std::unique_ptr<CROStream> m_stream;
    int m_streamIndex = -1; // the decoded stream's index in the source
    WaveFormat m_pcmFormat; // the format record of the WAV file
};
