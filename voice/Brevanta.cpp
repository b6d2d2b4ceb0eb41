/*
 * A widget that shows music against a time ruler and lets the user mark a selection, drag its
 * edges, move it, and slide a block of recorded voice along the music. Pixel x = 1 stands for 0 ms
 * and the width minus 2 pixels span the music's length; MsToX, XToMs and MsToBytes convert between
 * pixels, times and byte offsets. HitTest sorts a press into a zone, mouseMoveEvent edits the
 * selection or the voice block by that zone, and mouseReleaseEvent places the edit cursor. Unless
 * recording is under way, each selection change also moves m_playEnd.
 */
#include "voice/Brevanta.h"

#include "audio/IAudioPlayer.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Longest new selection and longest edge drag, in ms.
constexpr int64_t kNewSelectionCapMs = 50000;
// Edge drags may reach slightly further than a new selection may be drawn.
constexpr int64_t kEdgeDragCapMs = 51000;
constexpr int kEdgeSlack = 3; // px either side of an edge that grab it

} // namespace

CBrevanta::CBrevanta(IProgress* progress, IMessageSink* messages, std::atomic<bool>* busy,
                     QWidget* parent, PlayerFactory players, TickSource ticks)
    : QWidget(parent), m_ticks(std::move(ticks)), m_progress(progress), m_messages(messages),
      m_busy(busy)
{
    // Background, ruler, border and title bar all start in the palette's button colour.
    const ColorRef face = QColorToColorRef(palette().color(QPalette::Button));
    m_backColor = face;
    m_rulerLineColor = face;
    m_borderColor = face;
    m_titleBarColor = face;
    m_font = QFont(QStringLiteral("新宋体"));
    m_font.setPixelSize(12);
    m_font.setWeight(QFont::Light);
    m_voice.SetFormat(m_recordFormat);
    // Without a factory both players stay null, and the calls below are skipped for them.
    if (players) {
        m_musicPlayer = players();
        m_voicePlayer = players();
    }
    if (m_musicPlayer)
        m_musicPlayer->SetClip(&m_music);
    if (m_voicePlayer)
        m_voicePlayer->SetClip(&m_voice);
    // The edit cursor blinks white and black; only its line is repainted.
    m_blinkTimer.setInterval(500);
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_blinkPhase ^= 1;
        update(QRect(m_editCursor, 26, 1, std::max(height() - 28, 0)));
    });
    // Drives OnPlayTimer every 10 ms while a timer is running.
    m_playTimer.setInterval(10);
    connect(&m_playTimer, &QTimer::timeout, this, &CBrevanta::OnPlayTimer);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ClearMusic();
}

CBrevanta::~CBrevanta()
{
    // Joining before anything else means the worker never outlives the members it may use.
    if (m_worker.joinable()) {
        m_worker.join();
        // The worker's result is dropped with the window: free the flag it held.
        if (m_busy)
            m_busy->store(false);
    }
    // The owner hears nothing of a window going away.
    blockSignals(true);
    Stop();
    // The players' threads read the tracks declared after them: they go first.
    m_musicPlayer.reset();
    m_voicePlayer.reset();
}

// Zero whenever there is no music or no pixel to spread it over, so every converter below can test
// one value.
int64_t CBrevanta::Total() const
{
    if (!m_music.HasData() || width() <= 2)
        return 0;
    return m_musicLength;
}

int CBrevanta::MsToX(int64_t ms) const
{
    const int64_t total = Total();
    if (total == 0)
        return 1;
    // The product is taken in single precision, as the editor always has.
    const float product = static_cast<float>(int64_t{width() - 2} * ms);
    // Example: width 402 and total 100000 ms give 400 * 24750 / 100000 + 1 = 100 for 24750 ms.
    return static_cast<int>(product / static_cast<float>(total) + 1.0f);
}

int CBrevanta::XToMs(int64_t x) const
{
    const int64_t total = Total();
    // Pixels 0 to 2 all map to 0 ms; the division cannot be by zero because Total is 0 when the
    // width is 2 or less.
    if (x <= 2 || total == 0)
        return 0;
    return static_cast<int>((x - 1) * total / (width() - 2));
}

uint32_t CBrevanta::MsToBytes(int64_t ms, const WaveFormat& format)
{
    const double exact =
        format.avgBytesPerSec / 1000.0 * static_cast<double>(std::max<int64_t>(ms, 0));
    // Saturates instead of wrapping, then rounds down to whole blocks so an offset never splits a
    // sample frame.
    const uint32_t bytes = exact >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(exact);
    return format.blockAlign == 0 ? bytes : bytes - bytes % format.blockAlign;
}

uint32_t CBrevanta::XToBytes(int64_t x) const
{
    return MsToBytes(XToMs(x), m_music.GetFormat());
}

int CBrevanta::GetPlayX() const
{
    const int64_t total = Total();
    if (total == 0)
        return 2;
    // Same mapping as MsToX, but in integers and without rounding to nearest.
    return static_cast<int>(Elapsed() * (width() - 2) / total + 1);
}

int CBrevanta::GetVoiceBlockWidth() const
{
    const int64_t total = Total();
    if (total == 0)
        return 0;
    uint32_t bytes = 0;
    if (m_recording) {
        if (!m_recordBlock)
            return 0;
        bytes = m_capture.GetFill();
    } else {
        if (!m_voice.HasData())
            return 0;
        bytes = m_voice.GetSize();
    }
    // Example: 88200 bytes, width 402 and total 10000 ms give 88200 * 1000 * 400 / 88200 / 10000 =
    // 40, so 41 pixels after the +1.
    const double exact = bytes * 1000.0 * (width() - 2) / 88200 / static_cast<double>(total);
    return static_cast<int>(static_cast<float>(exact) + 1);
}

int CBrevanta::GetVoiceStartMs() const
{
    return XToMs(m_voiceBlockX);
}

void CBrevanta::GetVoiceRange(uint32_t* offset, uint32_t* length) const
{
    *offset = 0;
    *length = 0;
    const uint32_t size = m_voice.HasData() ? m_voice.GetSize() : 0;
    if (size == 0)
        return;
    // Playback plays voice time t at music time voice start + t: the part of
    // the selection the voice covers is taken at those times, so a ring holds
    // the voice where playback plays it.
    const int64_t voiceStart = GetVoiceStartMs();
    // Example: voice starting at 2000 ms and a selection of 1000 to 5000 ms give voice times 0 to
    // 3000 ms; a selection ending before the voice starts gives nothing.
    const int64_t from = std::max<int64_t>(GetSelectionStartMs(), voiceStart) - voiceStart;
    const int64_t to = int64_t{GetSelectionEndMs()} - voiceStart;
    if (to <= from)
        return;
    const uint32_t start = MsToBytes(from, m_recordFormat);
    // Clipped to the recorded size, since the selection may run past the voice's end.
    const uint32_t end = std::min(MsToBytes(to, m_recordFormat), size);
    if (start >= end)
        return;
    *offset = start;
    *length = end - start;
}

int CBrevanta::HitTest(int x, int y) const
{
    const int h = height();
    const int s = m_selStart;
    const int e = m_selEnd;
    const int v = GetVoiceBlockWidth();
    const int m = m_voiceBlockX;
    // The voice block's strip near the bottom is tested first, so it wins over the selection
    // beneath it.
    if (v > 0 && h - 17 < y && y <= h - 7 && m <= x && x <= m + v)
        return kVoiceBlock;
    // Order matters: outside the selection plus slack, or in the top rows, starts a new selection;
    // rows 5 to 11 move it; then the edges, with the start edge winning when both are within slack
    // of a narrow selection.
    if (x < s - kEdgeSlack || x > e + kEdgeSlack || y <= 4)
        return kNewSelection;
    if (y < 12)
        return kMoveSelection;
    if (s - kEdgeSlack <= x && x <= s + kEdgeSlack)
        return kStartEdge;
    if (x >= e - kEdgeSlack)
        return kEndEdge;
    if (y < 28)
        return kRulerInSelection;
    return kWaveInSelection;
}

uint32_t CBrevanta::GetMusicLength() const
{
    return m_music.HasData() ? m_musicLength : 0;
}

uint32_t CBrevanta::GetPlayPosition() const
{
    if (!m_music.HasData())
        return 0;
    return static_cast<uint32_t>(std::max<int64_t>(Elapsed(), 0));
}

void CBrevanta::SetSelectionEnd(int x)
{
    m_selEnd = x;
    if (!m_recording)
        m_playEnd = GetSelectionEndMs();
}

void CBrevanta::SetSelectionTimes(int startMs, int endMs)
{
    // Exact times hold only for the pixels, width and length recorded here; CurrentSelectionTimes
    // drops them when any of these changes.
    m_selectionTimes = SelectionTimes{m_selStart, m_selEnd, width(), Total(), startMs, endMs};
    if (!m_recording)
        m_playEnd = endMs;
}

const CBrevanta::SelectionTimes* CBrevanta::CurrentSelectionTimes() const
{
    // A drag, a resize or music of another length puts the pixels first.
    const std::optional<SelectionTimes>& times = m_selectionTimes;
    if (!times || times->startX != m_selStart || times->endX != m_selEnd ||
        times->width != width() || times->total != Total())
        return nullptr;
    return &*times;
}

int CBrevanta::GetSelectionStartMs() const
{
    const SelectionTimes* times = CurrentSelectionTimes();
    return times ? times->startMs : XToMs(m_selStart);
}

int CBrevanta::GetSelectionEndMs() const
{
    const SelectionTimes* times = CurrentSelectionTimes();
    return times ? times->endMs : XToMs(m_selEnd);
}

void CBrevanta::ClearSelection()
{
    m_selStart = 1;
    m_selEnd = 1;
    m_loopPlaying = false;
    // XToMs(1) is 0 ms: with no selection, playback ends at the start.
    if (!m_recording)
        m_playEnd = XToMs(1);
    emit SELECTION_CHANGED();
    update();
}

void CBrevanta::MoveCursorToStart()
{
    m_editCursor = 1;
    emit PLAY_POSITION();
    update();
}

void CBrevanta::SelectionChanged()
{
    if (!m_recording)
        m_playEnd = GetSelectionEndMs();
    emit SELECTION_CHANGED();
}

void CBrevanta::SetCursorForZone(int zone)
{
    switch (zone) {
    case kMoveSelection:
        setCursor(m_moveCursor);
        break;
    case kStartEdge:
    case kEndEdge:
        setCursor(m_edgeCursor);
        break;
    case kVoiceBlock:
        // During playback the voice block neither moves nor offers the move cursor.
        if (!m_playing)
            setCursor(m_moveCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}

int CBrevanta::ClampX(int x) const
{
    // Qt keeps sending a drag's moves past the window's edges: they count as
    // the edge itself.
    return std::clamp(x, 0, std::max(width() - 1, 0));
}

void CBrevanta::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    m_anchor = at.x();
    m_dragMode = HitTest(at.x(), at.y());
    // A press on the voice block shows the plain cursor until the drag moves.
    SetCursorForZone(m_dragMode == kVoiceBlock ? kNewSelection : m_dragMode);
}

void CBrevanta::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_dragMode != kMoveSelection)
        SetCursorForZone(HitTest(at.x(), at.y()));
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int x = ClampX(at.x());
    if (x == m_anchor)
        return;
    const int w = width();
    switch (m_dragMode) {
    case kWaveInSelection:
    case kNewSelection: {
        // The selection is kept to pixels 1 to width minus 2, the span the ruler maps.
        int start = std::max(std::min(m_anchor, x), 1);
        int end = std::min(std::max(m_anchor, x), w - 2);
        m_selectionMarked = true;
        // Example: width 402, total 100000 ms, anchor 50 dragged right to 300: 74750 ms exceeds
        // the cap, so r = MsToX(24750) = 100 and both start and anchor move to 100, keeping 50000
        // ms.
        if (m_anchor < x && XToMs(end) > kNewSelectionCapMs) {
            const int r = MsToX(XToMs(end) - kNewSelectionCapMs);
            if (start < r) {
                start = r;
                // Moving the anchor makes the cap slide the selection along as the drag continues,
                // rather than stretch it.
                m_anchor = r;
            }
        } else if (m_anchor > x) {
            const int o = MsToX(XToMs(start) + kNewSelectionCapMs);
            if (o < end) {
                end = o;
                m_anchor = o;
            }
        }
        m_selStart = start;
        m_selEnd = std::max(end, start);
        SelectionChanged();
        update();
        break;
    }
    case kMoveSelection: {
        setCursor(m_moveCursor);
        const int d = x - m_anchor;
        m_anchor = x;
        // The move is refused as a whole when either edge would leave 1 to width minus 2, so the
        // selection keeps its length.
        if (m_selStart + d > 0 && m_selEnd + d < w - 1) {
            m_selStart += d;
            m_selEnd += d;
            m_selectionMarked = true;
            SelectionChanged();
            update();
        }
        break;
    }
    case kVoiceBlock: {
        if (m_playing)
            break;
        setCursor(m_moveCursor);
        const int moved = m_voiceBlockX + (x - m_anchor);
        m_anchor = x;
        if (moved > 0 && moved + GetVoiceBlockWidth() < w - 1) {
            m_voiceBlockX = moved;
            update();
        }
        break;
    }
    case kStartEdge:
        setCursor(m_edgeCursor);
        // Dragging the start past the end swaps roles: the old end becomes the start and the drag
        // continues as an end-edge drag.
        if (x > m_selEnd && x < w - 1) {
            m_selStart = m_selEnd;
            m_selEnd = x;
            m_dragMode = kEndEdge;
        } else if (x > 0) {
            m_selStart = std::min(x, m_selEnd);
            // Pulls the end in so the selection spans at most kEdgeDragCapMs.
            const int g = MsToX(XToMs(m_selStart) + kEdgeDragCapMs);
            if (g < m_selEnd)
                m_selEnd = std::max(g, m_selStart);
            // The anchor follows the opposite edge so the release can tell a drag from a click.
            m_anchor = m_selEnd;
        }
        m_selectionMarked = true;
        SelectionChanged();
        update();
        break;
    case kEndEdge:
        setCursor(m_edgeCursor);
        // Mirror of the start-edge case: crossing the start turns the drag into a start-edge drag.
        if (x < m_selStart && x > 0) {
            m_selEnd = m_selStart;
            m_selStart = x;
            m_dragMode = kStartEdge;
        } else if (x >= m_selStart && x < w - 1) {
            m_selEnd = x;
            // Pushes the start up so the selection spans at most kEdgeDragCapMs.
            if (XToMs(x) > kEdgeDragCapMs) {
                const int h = MsToX(XToMs(x) - kEdgeDragCapMs);
                m_selStart = std::min(std::max(m_selStart, h + 1), m_selEnd);
            }
            m_anchor = m_selStart;
        }
        m_selectionMarked = true;
        SelectionChanged();
        update();
        break;
    default:
        break;
    }
}

void CBrevanta::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Moving the selection or the voice block leaves the edit cursor where it was.
    if (m_dragMode != kMoveSelection && m_dragMode != kVoiceBlock) {
        const int w = width();
        m_editCursor = std::clamp(event->position().toPoint().x(), 1, std::max(w - 1, 1));
        emit PLAY_POSITION();
        // A release where the drag began counts as a click: the selection stays but is no longer
        // marked.
        if (m_anchor == m_editCursor) {
            m_selectionMarked = false;
        } else {
            if (m_dragMode != kStartEdge && m_dragMode != kEndEdge) {
                m_selStart = std::max(1, std::min(m_anchor, m_editCursor));
                m_selEnd = std::max(m_anchor, m_editCursor);
                // A selection dragged to the last pixel is pulled back to width minus 2, the last
                // pixel the ruler maps.
                if (m_selEnd == w - 1)
                    m_selEnd = std::max(w - 2, m_selStart);
            }
            // After a drag the edit cursor sits at the selection's start.
            m_editCursor = m_selStart;
        }
    }
    // Every release returns to the default mode, so a stray move without a press does nothing.
    m_dragMode = kNewSelection;
    update();
}
