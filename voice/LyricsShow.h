#pragma once

#include "platform/ColorRef.h"
#include "platform/TickClock.h"
#include "skin/SkinCtrl.h"
#include "skin/SkinPlacement.h"
#include "voice/LyricsParagraph.h"
#include "voice/LyricsText.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class QPainter;
class QTimer;

// The one-line karaoke display of Kelvo's main dialog: the current lyric line
// in the active colour between the lines before and after it in the inactive
// colour, slid sideways so that the point of the current line matching the
// play time stays in the middle. Only the text is painted, so the dialog shows
// through. GUI thread.
class CLyricsShow : public QWidget, public CSkinCtrl
{
    Q_OBJECT
public:
    explicit CLyricsShow(QWidget* parent = nullptr, TickSource ticks = SteadyTicks());
    ~CLyricsShow() override;

    // Clears, then reads the LRC file (CLrcFile); the first line is current.
    // False when the file cannot be read (missing, empty, too long): the
    // display then shows that no lyrics are loaded.
    bool LoadLrc(const QString& path);
    // The paragraphs as read, widths measured here; for tests and LoadLrc.
    // Paragraphs sharing one text (the time tags of one line) are measured
    // once, so the cost follows the file's bytes, not tags x text.
    void SetParagraphs(std::vector<CLyricsParagraph> paragraphs);
    void Clear();
    // Follows the play from t ms; nothing without lyrics. Before the first
    // lyric the first line is current, as after loading.
    void Start(int t);
    // Stops following and shows the line for t ms (the first before it).
    void StopAt(int t);
    // The clock the play time is read from.
    void SetClock(TickSource ticks) { m_ticks = std::move(ticks); }

    // Reads "LyricsShow" (placement, "InactiveColor", "ActiveColor"); 1.
    int LoadSkin(const QString& themePath);
    void RefreshSkin() override;

    // The timer's work: the play time from the clock, at most one line on,
    // a repaint. Tests call it after moving their clock.
    void OnTimer();

    const std::vector<CLyricsParagraph>& GetParagraphs() const { return m_paragraphs; }
    int GetCurrentLine() const { return m_currentLine; }
    int GetElapsed() const { return m_elapsed; }
    bool IsPlaying() const { return m_playing; }
    bool IsLoaded() const { return m_loaded; }
    bool IsTimerOn() const;
    // The texts laid out around the current line, each joined in time order.
    QString GetPreviousText() const;
    QString GetCurrentText() const;
    QString GetNextText() const;
    int GetPreviousWidth() const { return m_previous.width; }
    int GetCurrentWidth() const { return m_current.width; }
    int GetNextWidth() const { return m_next.width; }
    // Distinct texts measured for the paragraphs loaded.
    size_t GetMeasuredTexts() const { return m_texts.size(); }
    // Pixels of the current line already sung: 0 before its start, its width
    // at its end; 0 for a line without a known end (the last one).
    int Progress() const;
    ColorRef GetActiveColor() const { return m_activeColor; }
    ColorRef GetInactiveColor() const { return m_inactiveColor; }
    const QFont& GetTextFont() const { return m_font; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A run of paragraphs drawn one after the other. Neighbouring short
    // texts are joined into one string, drawn in one call; a long text is
    // drawn by its pieces near the window.
    struct Span
    {
        struct Part
        {
            double x = 0;      // from the span's left end
            QString joined;    // short texts, or empty
            int longText = -1; // index into m_texts, or -1
        };
        std::vector<Part> parts;
        int width = 0;
        int first = 0; // paragraphs [first, end)
        int end = 0;
    };

    // The last paragraph starting at or before t; the first line when none
    // does.
    int LineFor(int t) const;
    void LayoutLine();
    Span MakeSpan(int first, int end) const;
    QString SpanText(const Span& span) const;
    void DrawSpan(QPainter& painter, const Span& span, int x, int baseline) const;

    TickSource m_ticks;
    QTimer* m_timer;
    std::vector<CLyricsParagraph> m_paragraphs;
    std::vector<LyricsText> m_texts;
    std::vector<int> m_textOf; // per paragraph, index into m_texts
    int m_elapsed = 0;         // ms of the play shown
    uint32_t m_startTick = 0;  // tick at play time 0
    QFont m_font;
    ColorRef m_activeColor = 0xFFFFFF;
    ColorRef m_inactiveColor = 0xFFB080;
    bool m_playing = false;
    bool m_loaded = false;
    Span m_previous;
    Span m_current;
    Span m_next;
    int m_currentLine = 0;
    CSkinPlacement m_placement;
};
