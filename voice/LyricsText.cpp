#include "voice/LyricsText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Whether the bidi algorithm can reorder any of text in a left-to-right line.
// Only these classes lead to odd levels (spaces between numbers of class AN
// take one); with every level even the glyphs keep their logical order
// wherever the text is cut.
bool HasBidi(const QString& text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Where the piece from start ends: the first grapheme boundary from
// start + kPieceUnits on, so that a cluster (a letter and its marks, a
// syllable of conjoining jamo, a surrogate pair) is shaped in one string, as
// in the whole text; but no further than start + kMaxPieceUnits, and there
// not inside a surrogate pair.
qsizetype PieceEnd(const QString& text, QTextBoundaryFinder& graphemes, qsizetype start)
{
    const qsizetype size = text.size();
    const qsizetype cap = std::min<qsizetype>(size, start + LyricsText::kMaxPieceUnits);
    for (qsizetype end = std::min<qsizetype>(size, start + LyricsText::kPieceUnits); end < cap;
         ++end) {
        graphemes.setPosition(end);
        if (graphemes.isAtBoundary())
            return end;
    }
    return cap < size && text[cap].isLowSurrogate() ? cap + 1 : cap;
}

} // namespace

LyricsText::LyricsText(const QString& text, const QFont& font) : m_text(text)
{
    const QFontMetricsF metrics(font);
    m_bidi = text.size() <= kMostBidiUnits && HasBidi(text);
    if (text.size() <= kShortUnits || m_bidi) {
        m_advance = metrics.horizontalAdvance(text);
        m_width = qRound(m_advance);
        return;
    }
    // A long text is measured by its pieces only, each as a string of its
    // own (measuring a prefix of the whole text would lay out all of it
    // every time); the sum is the whole text's advance but for kerning
    // across the cuts.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    double x = 0;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = PieceEnd(text, graphemes, start);
        // Advances never go backwards in a real font; holding them at 0
        // keeps the pieces in order for the search when drawing.
        x += std::max<qreal>(0, metrics.horizontalAdvance(text.mid(start, end - start)));
        m_pieceEnds.push_back(int(end));
        m_pieceX.push_back(x);
        start = end;
    }
    m_advance = x;
    m_width = qRound(x);
}

void LyricsText::Draw(QPainter& painter, double x, int baseline, int left, int right) const
{
    if (!IsLong()) {
        painter.drawText(QPointF(x, baseline), m_text);
        return;
    }
    const auto count = m_pieceX.size();
    // First piece whose right end reaches left, last one whose left end is
    // not past right; then one more on each side.
    size_t first = size_t(std::lower_bound(m_pieceX.begin(), m_pieceX.end(), double(left) - x) -
                          m_pieceX.begin());
    size_t last = size_t(std::upper_bound(m_pieceX.begin(), m_pieceX.end(), double(right) - x) -
                         m_pieceX.begin());
    first = first > 0 ? first - 1 : 0;
    last = std::min(last + 1, count - 1);
    const auto pieceBegin = [&](size_t i) { return i == 0 ? 0 : m_pieceEnds[i - 1]; };
    const auto pieceLeft = [&](size_t i) { return i == 0 ? 0.0 : m_pieceX[i - 1]; };
    // Neighbouring pieces are drawn as one string, so glyphs keep their
    // context; a piece without advance ends the string and is skipped.
    size_t i = first;
    while (i <= last) {
        if (m_pieceX[i] <= pieceLeft(i)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end + 1 <= last && m_pieceX[end + 1] > pieceLeft(end + 1))
            ++end;
        const int from = pieceBegin(i);
        painter.drawText(QPointF(x + pieceLeft(i), baseline),
                         m_text.mid(from, m_pieceEnds[end] - from));
        i = end + 1;
    }
}
