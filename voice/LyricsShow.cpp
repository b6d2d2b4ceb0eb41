/*
 * A widget that shows timed lyric lines on one row and slides them with the play time. Loading
 * measures each distinct text once and maps every paragraph to it through m_textOf. LayoutLine
 * groups the paragraphs around m_currentLine into the previous, current and next spans, and
 * paintEvent draws them shifted by Progress so that the sung point of the current line sits at the
 * centre. Start sets a tick origin and runs the timer, OnTimer derives the elapsed time and moves
 * on at most one line per tick, and StopAt halts and places the line. Any change to the
 * paragraphs, the current line or the width needs LayoutLine again, because the spans hold indices
 * and texts built from them.
 */
#include "voice/LyricsShow.h"

#include "skin/ProfileFile.h"
#include "skin/SkinHelpers.h"
#include "voice/LrcFile.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <unordered_map>

namespace {

const QString kSection = QStringLiteral("LyricsShow");

// About the display's refresh rate; the lines follow elapsed time.
constexpr int kIntervalMs = 16;

} // namespace

// The timer is parented to the widget, so Qt deletes it; it runs only between Start and StopAt or
// Clear.
CLyricsShow::CLyricsShow(QWidget* parent, TickSource ticks)
    : QWidget(parent), m_ticks(std::move(ticks)), m_timer(new QTimer(this))
{
    m_font = QFont(QStringLiteral("新宋体"));
    m_font.setPixelSize(12);
    m_font.setWeight(QFont::Light);
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &CLyricsShow::OnTimer);
}

CLyricsShow::~CLyricsShow() = default;

bool CLyricsShow::LoadLrc(const QString& path)
{
    Clear();
    std::vector<CLyricsParagraph> paragraphs;
    if (!CLrcFile::Read(path, &paragraphs))
        return false;
    SetParagraphs(std::move(paragraphs));
    return true;
}

void CLyricsShow::SetParagraphs(std::vector<CLyricsParagraph> paragraphs)
{
    m_texts.clear();
    m_textOf.clear();
    m_textOf.reserve(paragraphs.size());
    // The tags of one line give paragraphs that share one string: measured
    // once, by the string's storage (comparing contents would cost the
    // text's length for every paragraph again).
    std::unordered_map<const QChar*, int> measured;
    for (CLyricsParagraph& p : paragraphs) {
        // Keyed on the string's storage, which copies of one QString share through implicit
        // sharing.
        const auto [it, added] = measured.try_emplace(p.text.constData(), int(m_texts.size()));
        // A storage address already seen but holding a text of another length is measured anew,
        // and the key is moved to the new entry.
        if (added || m_texts[size_t(it->second)].Text().size() != p.text.size()) {
            it->second = int(m_texts.size());
            m_texts.emplace_back(p.text, m_font);
        }
        m_textOf.push_back(it->second);
        // The width is stored in the paragraph, where LayoutLine and Progress read it.
        p.width = m_texts[size_t(it->second)].Width();
    }
    m_paragraphs = std::move(paragraphs);
    m_currentLine = 0;
    m_loaded = true;
    LayoutLine();
    update();
}

void CLyricsShow::Clear()
{
    m_timer->stop();
    m_playing = false;
    m_loaded = false;
    m_elapsed = 0;
    m_startTick = 0;
    m_currentLine = 0;
    m_paragraphs.clear();
    m_texts.clear();
    m_textOf.clear();
    LayoutLine();
    update();
}

// With paragraphs starting at 0, 3000 and 7000 ms, t = 5000 makes upper_bound stop at the 7000
// entry and returns 1. A t before the first start, or an empty list, returns 0.
int CLyricsShow::LineFor(int t) const
{
    // Sorted by start: past the last one starting at or before t.
    const auto after =
        std::upper_bound(m_paragraphs.begin(), m_paragraphs.end(), t,
                         [](int time, const CLyricsParagraph& p) { return time < p.start; });
    return after == m_paragraphs.begin() ? 0 : int(after - m_paragraphs.begin()) - 1;
}

void CLyricsShow::Start(int t)
{
    if (m_paragraphs.empty())
        return;
    m_currentLine = LineFor(t);
    m_elapsed = t;
    LayoutLine();
    // The tick origin is set back by t, so that ticks minus the origin reads t now; the unsigned
    // subtraction stays right across a wrap of the clock.
    m_startTick = m_ticks() - uint32_t(t);
    if (!m_timer->isActive())
        m_timer->start();
    m_playing = true;
    update();
}

void CLyricsShow::StopAt(int t)
{
    m_timer->stop();
    m_playing = false;
    if (m_paragraphs.empty())
        return;
    m_currentLine = LineFor(t);
    m_elapsed = t;
    LayoutLine();
    update();
}

bool CLyricsShow::IsTimerOn() const
{
    return m_timer->isActive();
}

int CLyricsShow::LoadSkin(const QString& themePath)
{
    const CProfileFile theme = CProfileFile::Load(themePath);
    m_inactiveColor = ReadProfileColor(theme, kSection, QStringLiteral("InactiveColor"), 0xFFB080);
    m_activeColor = ReadProfileColor(theme, kSection, QStringLiteral("ActiveColor"), 0xFFFFFF);
    m_placement.Load(themePath, kSection);
    RefreshSkin();
    return 1;
}

void CLyricsShow::RefreshSkin()
{
    m_placement.Apply(this);
    update();
}

void CLyricsShow::OnTimer()
{
    if (!m_playing || m_paragraphs.empty())
        return;
    m_elapsed = static_cast<int>(m_ticks() - m_startTick);
    const CLyricsParagraph& p = m_paragraphs[size_t(m_currentLine)];
    // A line ends once start plus duration has passed, added in 64 bits to avoid overflow. Only
    // one line moves on per tick, so a jump is caught up over several ticks, and the last line is
    // never left.
    if (int64_t(p.start) + p.duration < m_elapsed &&
        size_t(m_currentLine) + 1 < m_paragraphs.size()) {
        ++m_currentLine;
        LayoutLine();
    }
    update();
}

void CLyricsShow::LayoutLine()
{
    m_previous = m_current = m_next = Span();
    if (m_paragraphs.empty())
        return;
    // The lines around the current one are taken until they fill the
    // window's width; every text ends with a space, so that is a handful.
    const int w = width();
    const int n = int(m_paragraphs.size());
    // The clamp keeps a stale current line from indexing past the paragraphs.
    const int c = std::clamp(m_currentLine, 0, n - 1);
    int first = c;
    for (int64_t sum = 0; first > 0 && sum < w;)
        sum += m_paragraphs[size_t(--first)].width;
    int end = c + 1;
    for (int64_t sum = 0; end < n && sum < w;)
        sum += m_paragraphs[size_t(end++)].width;
    m_previous = MakeSpan(first, c);
    m_current = MakeSpan(c, c + 1);
    m_next = MakeSpan(c + 1, end);
}

CLyricsShow::Span CLyricsShow::MakeSpan(int first, int end) const
{
    Span span;
    span.first = first;
    span.end = end;
    // The bidi algorithm reorders a string as a whole, across the texts in
    // it: a run holding a text it may reorder is drawn as one string, unless
    // a text in it is too long to draw whole every frame.
    bool bidi = false;
    bool fits = true;
    for (int i = first; i < end; ++i) {
        const LyricsText& text = m_texts[size_t(m_textOf[size_t(i)])];
        bidi = bidi || text.IsBidi();
        fits = fits && text.Text().size() <= LyricsText::kMostBidiUnits;
    }
    // Joining is forced only when some text in the run may reorder and every text is short enough
    // to draw whole.
    const bool whole = bidi && fits;
    // Parts start where the texts before them end, to the fraction of a
    // pixel, as in one string drawn whole.
    double x = 0;
    for (int i = first; i < end; ++i) {
        const int index = m_textOf[size_t(i)];
        const LyricsText& text = m_texts[size_t(index)];
        // A long text outside a forced join gets a part of its own, drawn piece by piece and
        // clipped to the widget's width.
        if (text.IsLong() && !whole) {
            span.parts.push_back({x, QString(), index});
        } else {
            // A new joined part starts at the first text and after each long part.
            if (span.parts.empty() || span.parts.back().longText >= 0)
                span.parts.push_back({x, QString(), -1});
            span.parts.back().joined += text.Text();
        }
        // x follows each text's fractional advance for placing parts, while width adds the
        // paragraphs' whole-pixel widths used to place the spans.
        x += text.Advance();
        span.width += m_paragraphs[size_t(i)].width;
    }
    return span;
}

QString CLyricsShow::SpanText(const Span& span) const
{
    QString text;
    for (int i = span.first; i < span.end; ++i)
        text += m_paragraphs[size_t(i)].text;
    return text;
}

QString CLyricsShow::GetPreviousText() const
{
    return SpanText(m_previous);
}

QString CLyricsShow::GetCurrentText() const
{
    return SpanText(m_current);
}

QString CLyricsShow::GetNextText() const
{
    return SpanText(m_next);
}

// With the line at 1000 ms, a duration of 2000, a width of 300 and 2000 ms elapsed, this gives
// 1000 × 300 / 2000 = 150 pixels; it never exceeds the width.
int CLyricsShow::Progress() const
{
    if (m_paragraphs.empty())
        return 0;
    const CLyricsParagraph& p = m_paragraphs[size_t(m_currentLine)];
    if (m_elapsed < p.start || p.duration <= 0)
        return 0;
    const int64_t progress = (int64_t(m_elapsed) - p.start) * p.width / p.duration;
    return static_cast<int>(std::min<int64_t>(progress, p.width));
}

void CLyricsShow::resizeEvent(QResizeEvent*)
{
    // The neighbouring lines fill the new width.
    LayoutLine();
}

void CLyricsShow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(m_font);
    if (!m_loaded || m_paragraphs.empty()) {
        p.setPen(ColorRefToQColor(m_activeColor));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("未加载歌词"));
        return;
    }
    const QFontMetrics metrics(m_font);
    // The previous span ends at the centre, and everything moves left by the sung pixels, so the
    // sung point of the current line stays at width / 2.
    const int x0 = width() / 2 - m_previous.width - Progress();
    // Centres the font's height in the widget and converts the top to a baseline.
    const int baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    p.setPen(ColorRefToQColor(m_inactiveColor));
    DrawSpan(p, m_previous, x0, baseline);
    p.setPen(ColorRefToQColor(m_activeColor));
    DrawSpan(p, m_current, x0 + m_previous.width, baseline);
    p.setPen(ColorRefToQColor(m_inactiveColor));
    DrawSpan(p, m_next, x0 + m_previous.width + m_current.width, baseline);
}

void CLyricsShow::DrawSpan(QPainter& painter, const Span& span, int x, int baseline) const
{
    for (const Span::Part& part : span.parts) {
        if (part.longText >= 0)
            m_texts[size_t(part.longText)].Draw(painter, x + part.x, baseline, 0, width());
        else
            painter.drawText(QPointF(x + part.x, baseline), part.joined);
    }
}
