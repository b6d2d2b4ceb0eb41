#pragma once

#include <QString>

#include <vector>

class QFont;
class QPainter;

// One lyric text measured for the lyrics display: its width in the display's
// font, and for a long text the advances of its pieces, so that a frame draws
// only the pieces near the window however long the text is. A short text is
// drawn whole, glyph for glyph as one call draws it, and so is a text that
// the bidi algorithm may reorder (see IsBidi). GUI thread.
class LyricsText
{
public:
    // Texts of up to this many UTF-16 units are short.
    static constexpr int kShortUnits = 256;
    // Longer ones are cut into pieces: each ends at the first grapheme
    // boundary from kPieceUnits units on, so clusters are shaped whole, but
    // no further than kMaxPieceUnits; only a cluster of dozens of marks is
    // cut there, and its marks past the cut may be drawn apart or not at all.
    static constexpr int kPieceUnits = 64;
    static constexpr int kMaxPieceUnits = 2 * kPieceUnits;
    // A text the bidi algorithm may reorder is drawn whole up to this many
    // units, far more than any sung line holds. A longer one, which only a
    // broken or crafted file has, is cut like any other so that a frame
    // stays cheap; its words are then ordered piece by piece.
    static constexpr int kMostBidiUnits = 4096;

    LyricsText(const QString& text, const QFont& font);

    const QString& Text() const { return m_text; }
    // Pixels of the whole text, exact and rounded as QFontMetrics rounds:
    // a short or IsBidi text measured in one go, a long one as the sum of
    // its pieces.
    double Advance() const { return m_advance; }
    int Width() const { return m_width; }
    // Cut into pieces: longer than kShortUnits and not IsBidi.
    bool IsLong() const { return !m_pieceEnds.empty(); }
    // Of at most kMostBidiUnits, and holds a character of direction R, AL
    // or AN, or one that opens a right-to-left embedding, override or
    // isolate. The bidi algorithm reorders such a text across the whole
    // string it is drawn in, so it is never cut, and the display draws a run
    // of texts holding it as one string.
    bool IsBidi() const { return m_bidi; }

    // Draws the text with its left end at x on the baseline. A long text
    // draws only its pieces that reach into [left, right] and one piece more
    // on each side (glyphs may overhang their advance); pieces without any
    // advance (runs of zero-width characters) are left out.
    void Draw(QPainter& painter, double x, int baseline, int left, int right) const;

private:
    QString m_text;
    double m_advance = 0;
    int m_width = 0;
    bool m_bidi = false;
    std::vector<int> m_pieceEnds; // index past each piece's last unit
    std::vector<double> m_pieceX; // x of each piece's right end from the text's left
};
