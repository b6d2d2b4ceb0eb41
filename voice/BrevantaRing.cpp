// The ring audio of the selection: music, voice or both mixed, in a PCM
// format the ring file takes, and its two files. The snapshot and the job's
// claim belong to the GUI thread; the rest runs on any thread, touching no
// widget (progress goes through the injected interface).
#include "audio/IProgress.h"
#include "audio/PcmMix.h"
#include "audio/RingFiles.h"
#include "voice/Brevanta.h"

#include <algorithm>
#include <cstring>

// Clamps `to` to the track's size and returns null when the track has no bytes or the range is
// empty or inverted; for example, from 1000 and to 5000 on a 3000-byte track copies bytes 1000 to
// 2999, 2000 bytes.
std::unique_ptr<WaveBuffer> CBrevanta::CopyRange(const WaveData& track, uint32_t from, uint32_t to)
{
    const uint32_t size = track.GetSize();
    to = std::min(to, size);
    if (!track.GetData() || from >= to)
        return nullptr;
    auto copy = std::make_unique<WaveBuffer>(to - from);
    std::memcpy(copy->data.get(), track.GetData() + from, to - from);
    return copy;
}

// A job is refused while one is flagged or a worker thread is still joinable. The shared m_busy
// flag is then claimed from false to true, and m_ringJob is set only after that claim succeeds, so
// EndRingJob never releases a claim it did not make.
bool CBrevanta::BeginRingJob()
{
    if (m_ringJob.load() || m_worker.joinable())
        return false;
    bool idle = false;
    if (m_busy && !m_busy->compare_exchange_strong(idle, true))
        return false;
    m_ringJob.store(true);
    return true;
}

void CBrevanta::EndRingJob()
{
    // Only a job's end frees the shared flag: an open holds it otherwise.
    if (m_ringJob.exchange(false) && m_busy)
        m_busy->store(false);
}

// Copies the selection bounds, the formats and the selected bytes into owned buffers, so BuildRing
// can run on another thread without reading m_music or m_voice. A content value other than the
// three ring kinds gets the formats only.
RingSnapshot CBrevanta::TakeRingSnapshot(int content) const
{
    RingSnapshot snapshot;
    snapshot.content = content;
    snapshot.selectionStartMs = GetSelectionStartMs();
    snapshot.selectionEndMs = GetSelectionEndMs();
    snapshot.musicFormat = m_music.GetFormat();
    snapshot.musicIsSilence = m_music.IsSilentDefault();
    snapshot.voiceFormat = m_recordFormat;
    const bool wantsMusic = content == kRingMusic || content == kRingMix;
    const bool wantsVoice = content == kRingVoice || content == kRingMix;
    if (!wantsMusic && !wantsVoice)
        return snapshot;
    // A music-only ring over generated silence copies nothing, since RingSource rejects it anyway.
    if (wantsMusic && !(content == kRingMusic && snapshot.musicIsSilence))
        snapshot.music =
            CopyRange(m_music, MsToBytes(snapshot.selectionStartMs, snapshot.musicFormat),
                      MsToBytes(snapshot.selectionEndMs, snapshot.musicFormat));
    if (wantsVoice && m_voice.HasData()) {
        uint32_t offset = 0;
        uint32_t length = 0;
        GetVoiceRange(&offset, &length);
        if (length > 0)
            snapshot.voice = CopyRange(m_voice, offset, offset + length);
        // A voice that starts inside the selection joins the music there.
        const int64_t voiceStart = GetVoiceStartMs();
        // The voice offset is counted in music-format bytes because the voice is mixed into the
        // music buffer. With the selection at 2000 ms and the voice at 5000 ms it is
        // MsToBytes(3000) of the music format; a voice starting before the selection leaves the
        // offset as the snapshot was built.
        if (snapshot.selectionStartMs < voiceStart)
            snapshot.voiceOffset =
                MsToBytes(voiceStart - snapshot.selectionStartMs, snapshot.musicFormat);
    }
    // The file format is matched by the sample rate of the track the ring is built from, falling
    // back to the highest offered entry. With no entry at all, ringFileFormat stays unset and
    // BuildRing returns null.
    const WaveFormatEx* entry =
        FindWmaFormat(content == kRingVoice ? snapshot.voiceFormat : snapshot.musicFormat);
    if (!entry)
        entry = GetHighestWmaFormat();
    if (entry)
        snapshot.ringFileFormat = *entry;
    return snapshot;
}

std::unique_ptr<WaveData> CBrevanta::BuildRing(int content) const
{
    return BuildRing(TakeRingSnapshot(content));
}

// Picks the buffer that becomes the ring and its format. A mix is built on the music buffer and in
// the music's format, with the voice mixed into it. Null means there is nothing to make a ring
// from.
const WaveBuffer* CBrevanta::RingSource(const RingSnapshot& snapshot, WaveFormat* format)
{
    switch (snapshot.content) {
    case kRingMusic:
        if (snapshot.musicIsSilence)
            return nullptr;
        *format = snapshot.musicFormat;
        return snapshot.music.get();
    case kRingVoice:
        *format = snapshot.voiceFormat;
        return snapshot.voice.get();
    case kRingMix:
        // The generated silence alone is no ring.
        if (snapshot.musicIsSilence && !snapshot.voice)
            return nullptr;
        *format = snapshot.musicFormat;
        return snapshot.music.get();
    default:
        return nullptr;
    }
}

// Measured on the source before any mixing or conversion, in the source's own format; 0 when
// RingSource finds nothing.
uint32_t CBrevanta::RingLengthMs(const RingSnapshot& snapshot)
{
    WaveFormat format;
    const WaveBuffer* source = RingSource(snapshot, &format);
    return source ? WaveData::LengthOf(format, source->size) : 0;
}

// Takes the snapshot by value so its buffers can be moved out and changed in place; the steps are
// pick, mix, then convert to the file's PCM format.
std::unique_ptr<WaveData> CBrevanta::BuildRing(RingSnapshot snapshot)
{
    WaveFormat source;
    if (!RingSource(snapshot, &source))
        return nullptr;
    std::unique_ptr<WaveBuffer> buffer =
        std::move(snapshot.content == kRingVoice ? snapshot.voice : snapshot.music);
    if (snapshot.content == kRingMix && snapshot.voice) {
        std::unique_ptr<WaveBuffer> voice = std::move(snapshot.voice);
        // MixPcm adds bytes sample by sample in one format, so a voice of another shape is first
        // converted to the music's format.
        if (!snapshot.voiceFormat.HasSameShape(source))
            voice = ConvertBuffer(*voice, snapshot.voiceFormat, source);
        if (!voice)
            return nullptr;
        if (MixInto(*buffer, *voice, source, snapshot.voiceOffset) != 1)
            return nullptr;
    }

    if (!snapshot.ringFileFormat)
        return nullptr;
    const WaveFormatEx& entry = *snapshot.ringFileFormat;
    const WaveFormat target =
        MakePcmFormat(entry.channels, entry.samplesPerSec, entry.bitsPerSample);
    // Converting after the mix means the mix runs once, in the music's format, and only the result
    // is converted.
    if (source != target) {
        buffer = ConvertBuffer(*buffer, source, target);
        if (!buffer)
            return nullptr;
    }
    auto ring = std::make_unique<WaveData>();
    ring->SetFormat(target);
    ring->SetBuffer(std::move(buffer));
    return ring;
}

// Mixes into destination from a byte offset, clipped to the shorter of the two. With a destination
// of 10000 bytes, offset 4000 and a source of 8000 bytes, 6000 bytes are mixed. An offset at or
// past the end mixes nothing but still returns 1; 0 only for sample sizes other than 8 and 16
// bits.
int CBrevanta::MixInto(WaveBuffer& destination, const WaveBuffer& source, const WaveFormat& format,
                       uint32_t offset)
{
    const int bits = format.bitsPerSample;
    if (bits != 8 && bits != 16)
        return 0;
    if (offset >= destination.size)
        return 1;
    const uint32_t count = std::min(destination.size - offset, source.size);
    MixPcm(destination.data.get() + offset, source.data.get(), count, bits);
    return 1;
}

// Returns 1 for a track already in the ring format, even an empty one, because the format is
// checked before the data.
int CBrevanta::ConvertToRingFormat(WaveData* track) const
{
    if (!track)
        return 0;
    if (track->IsSameFormat(m_ringFormat))
        return 1;
    if (!track->HasData())
        return 0;
    // ConvertBuffer reads the bytes through a bare buffer; borrow the track's.
    std::unique_ptr<WaveBuffer> samples = track->TakeBuffer();
    std::unique_ptr<WaveBuffer> converted =
        ConvertBuffer(*samples, track->GetFormat(), m_ringFormat);
    // On failure the original bytes go back into the track, so the track is left as it was.
    if (!converted) {
        track->SetBuffer(std::move(samples));
        return 0;
    }
    track->SetBuffer(std::move(converted));
    track->SetFormat(m_ringFormat);
    return 1;
}

// Writes only tracks already in the ring format that hold data; otherwise 0.
int CBrevanta::SaveVox(const QString& path, const WaveData* track) const
{
    if (!track || !track->IsSameFormat(m_ringFormat) || !track->HasData())
        return 0;
    return RingFiles::WriteVox(path, track->GetFormat().bitsPerSample, track->GetData(),
                               track->GetSize());
}

int CBrevanta::SaveWma(const QString& path, const WaveData* track) const
{
    if (!track || !track->HasData())
        return 0;
    // May be null when no offered format has this rate; it is passed on as is.
    const WaveFormatEx* format = FindWmaFormat(track->GetFormat());
    return RingFiles::WriteRingFile(path, track->GetFormat(), track->GetData(), track->GetSize(),
                                    format) == S_OK
               ? 1
               : 0;
}

// Only the sample rate is compared; channels and bits are not.
const WaveFormatEx* CBrevanta::FindWmaFormat(const WaveFormat& format) const
{
    return m_wmaFormats.FindByRate(format.samplesPerSec);
}

const WaveFormatEx* CBrevanta::GetHighestWmaFormat() const
{
    return m_wmaFormats.Highest();
}

void CBrevanta::ShowProgress()
{
    if (!m_progress)
        return;
    // A ceiling of 0 and an empty text reset any previous stage before the dialog is shown.
    m_progress->SetCeiling(0);
    m_progress->SetText(QString());
    m_progress->Show();
}

void CBrevanta::SetProgressText(const QString& text)
{
    if (m_progress)
        m_progress->SetText(text);
}

void CBrevanta::SetProgressPos(int percent)
{
    if (m_progress)
        m_progress->SetPercent(percent);
}

void CBrevanta::SetProgressTarget(int percent)
{
    if (m_progress)
        m_progress->SetCeiling(percent);
}

void CBrevanta::FinishProgress()
{
    if (!m_progress)
        return;
    m_progress->SetText(QString());
    m_progress->StageDone();
}
