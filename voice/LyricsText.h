#pragma once

#include <QString>

#include <vector>

class QFont;
class QPainter;

// One lyric text measured for the lyrics display: its width in the display's
// font, and for a long text the advances of its pieces, so that a frame draws
// only the pieces near the window however long the text is. A short text is
// drawn whole, glyph for glyph as one call draws it. GUI thread.
class LyricsText
{
public:
    // Texts of up to this many UTF-16 units are short.
    static constexpr int kShortUnits = 256;
    // Longer ones are cut into pieces of about this length.
    static constexpr int kPieceUnits = 64;

    LyricsText(const QString& text, const QFont& font);

    const QString& Text() const { return m_text; }
    // Pixels of the whole text, exact and rounded as QFontMetrics rounds:
    // a short text measured in one go, a long one as the sum of its pieces.
    double Advance() const { return m_advance; }
    int Width() const { return m_width; }
    bool IsLong() const { return !m_pieceEnds.empty(); }

    // Draws the text with its left end at x on the baseline. A long text
    // draws only its pieces that reach into [left, right] and one piece more
    // on each side (glyphs may overhang their advance); pieces without any
    // advance (runs of zero-width characters) are left out.
    void Draw(QPainter& painter, double x, int baseline, int left, int right) const;

private:
    QString m_text;
    double m_advance = 0;
    int m_width = 0;
    std::vector<int> m_pieceEnds; // index past each piece's last unit
    std::vector<double> m_pieceX; // x of each piece's right end from the text's left
};
