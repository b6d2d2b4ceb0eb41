#include "audio/AudioFileLoader.h"

#include "audio/AudioFileType.h"
#include "audio/IProgress.h"
#include "audio/OggDecoder.h"
#include "audio/RingFilePacker.h"
#include "audio/TooLongMessage.h"
#include "audio/WaveFileWalk.h"
#include "audio/WmaToWavConverter.h"

#include <QFile>

namespace AudioFileLoader {

static_assert(kMaxDecodedBytes == WmaToWavConverter::kMaxDataBytes);

namespace {

const QString kUnsupported = QStringLiteral("不支持的文件类型！");
const QString kCannotOpen = QStringLiteral("打开文件失败！");
const QString kReadFailed = QStringLiteral("读取音频数据失败！");
const QString kCannotStart = QStringLiteral("创建转换进程失败!");

// What decoding is allowed, and why it failed when the reason is not the
// data's: the message that then replaces kReadFailed.
struct Decoding
{
    uint64_t maxBytes;
    QString failure;
};

// Runs the external Ogg decoder into the WAV target. A stale target never
// counts: it is removed first, and success needs the tool's status 0 and a
// new file.
bool DecodeOgg(const QString& source, const QString& target, QStringList& messages,
               Decoding& decoding)
{
    WaveFormat format;
    switch (OggDecoder::Decode(source, target, decoding.maxBytes, &format)) {
    case OggDecoder::Result::Decoded:
        return true;
    case OggDecoder::Result::CannotStart:
        messages << kCannotStart;
        break;
    case OggDecoder::Result::TooLong:
        decoding.failure = TooLongMessage(format, decoding.maxBytes);
        break;
    case OggDecoder::Result::Failed:
        break;
    }
    return false;
}

// Decodes source through FFmpeg straight into the clip's store; the clip
// takes samples only when the whole stream decoded.
bool DecodeToClip(const QString& source, CWaveDoc& clip, Decoding& decoding)
{
    WmaToWavConverter converter;
    const HRESULT result = converter.ConvertToClip(source, clip, decoding.maxBytes);
    if (result == WmaToWavConverter::kTooLong)
        decoding.failure = TooLongMessage(converter.GetPcmFormat(), decoding.maxBytes);
    return result == S_OK;
}

// How a WAV file opens. One whose samples would pass the limit is known from
// its headers: it is refused with the limit's message before anything is read.
WaveOpening ChooseOpening(const QString& path, Decoding& decoding)
{
    WaveFormat format;
    const WaveOpening opening = ChooseWaveOpening(path, decoding.maxBytes, &format);
    if (opening == WaveOpening::kTooLong)
        decoding.failure = TooLongMessage(format, decoding.maxBytes);
    return opening;
}

// Opens a WAV file the way ChooseOpening chose for it.
bool ReadWave(const QString& path, WaveOpening opening, CWaveDoc& clip, Decoding& decoding)
{
    switch (opening) {
    case WaveOpening::kRead:
        return clip.ReadWaveFile(path, nullptr) != 0;
    case WaveOpening::kDecode:
    case WaveOpening::kDecodeNoSamples:
        return DecodeToClip(path, clip, decoding);
    case WaveOpening::kCannotOpen:
    case WaveOpening::kTooLong:
        break;
    }
    return false;
}

// Opens a decoded or unpacked file of the given type into the clip.
bool Open(int type, const QString& path, const QString& decoded, CWaveDoc& clip,
          QStringList& messages, Decoding& decoding)
{
    if (type == kAudioWave)
        return ReadWave(path, ChooseOpening(path, decoding), clip, decoding);
    if (type == kAudioOgg)
        return DecodeOgg(path, decoded, messages, decoding) && clip.TakeWaveFile(decoded);
    return DecodeToClip(path, clip, decoding);
}

} // namespace

Result Load(const QString& source, const QString& workFolder, uint32_t startMs,
            IProgress* progress, uint64_t maxDecodedBytes)
{
    Result result;
    Decoding decoding{maxDecodedBytes, {}};
    // A decoding refused for its length says so instead of blaming the data.
    const auto failDecoding = [&decoding] {
        return decoding.failure.isEmpty() ? kReadFailed : decoding.failure;
    };
    const auto fail = [&](const QString& message) {
        if (progress)
            progress->StageDone();
        if (!message.isEmpty())
            result.messages << message;
        return std::move(result);
    };

    if (progress)
        progress->StageAnalyse();
    char info[kAudioFileInfoSize] = {};
    const AudioFileType type = IdentifyAudioFile(source, info);
    if (progress)
        progress->StageConvert();
    const QString decoded = workFolder + QStringLiteral("/~VAZOZEDU.wav");
    auto clip = std::make_unique<CWaveDoc>();
    clip->SetStart(startMs);
    switch (type) {
    case kAudioWave: {
        if (progress)
            progress->StageLoad();
        const WaveOpening opening = ChooseOpening(source, decoding);
        if (opening == WaveOpening::kCannotOpen)
            return fail(kCannotOpen);
        if (!ReadWave(source, opening, *clip, decoding))
            // A WAV without samples is refused, never opened as an empty
            // clip; one the decoder stopped for its length says so.
            return fail(opening == WaveOpening::kDecodeNoSamples && decoding.failure.isEmpty()
                            ? kUnsupported
                            : failDecoding());
        break;
    }
    case kAudioRingContainer: {
        const QString payload = workFolder + QStringLiteral("/~VAZOZEDU.TMP");
        QFile::remove(payload);
        if (!CRingFilePacker::UnpackRingFile(source, payload))
            return fail(kReadFailed);
        char inner[kAudioFileInfoSize] = {};
        const AudioFileType innerType = IdentifyAudioFile(payload, inner);
        if (!Open(innerType, payload, decoded, *clip, result.messages, decoding))
            return fail(failDecoding());
        break;
    }
    case kAudioWindowsMedia:
    case kAudioMp3:
    case kAudioOgg:
        if (!Open(type, source, decoded, *clip, result.messages, decoding))
            return fail(failDecoding());
        break;
    case kAudioCannotOpen:
        return fail(kCannotOpen);
    default:
        return fail(kUnsupported);
    }
    if (progress && type != kAudioWave)
        progress->StageLoad();
    result.clip = std::move(clip);
    if (progress)
        progress->StageDone();
    return result;
}

} // namespace AudioFileLoader
