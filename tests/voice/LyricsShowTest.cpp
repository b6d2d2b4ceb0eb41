// The lyrics display: what it shows without lyrics, choosing the current line,
// the timer's advance and the slide of the current line.
#include "voice/LyricsShow.h"

#include "tests/support/FakeTicks.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

namespace {

std::vector<CLyricsParagraph> Paragraphs(std::initializer_list<std::pair<int, const char*>> lines)
{
    std::vector<CLyricsParagraph> out;
    for (const auto& [start, text] : lines)
        out.push_back({start, 0, 0, QString::fromUtf8(text)});
    for (size_t i = 0; i + 1 < out.size(); ++i)
        out[i].duration = out[i + 1].start - out[i].start;
    return out;
}

// Pixels close to colour: text edges are blended with the paper.
int CountColour(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                         std::abs(qBlue(p) - qBlue(colour)) <
                     48;
        }
    return count;
}

QImage Render(CLyricsShow& show)
{
    QImage paper(show.size(), QImage::Format_RGB32);
    paper.fill(Qt::black);
    show.render(&paper);
    return paper;
}

// Only what the display paints itself, on black paper.
QImage RenderText(CLyricsShow& show)
{
    QImage paper(show.size(), QImage::Format_RGB32);
    paper.fill(Qt::black);
    show.render(&paper, QPoint(), QRegion(), QWidget::DrawChildren);
    return paper;
}

// The frame as the display drew it with one call per text it shows (the
// lines before, the current one, the lines after): the picture a frame must
// still give.
QImage RenderInThreeCalls(const CLyricsShow& show)
{
    QImage paper(show.size(), QImage::Format_RGB32);
    paper.fill(Qt::black);
    QPainter p(&paper);
    p.setFont(show.GetTextFont());
    const QFontMetrics metrics(show.GetTextFont());
    const int x0 = show.width() / 2 - show.GetPreviousWidth() - show.Progress();
    const int baseline = (show.height() - metrics.height()) / 2 + metrics.ascent();
    const QColor inactive = ColorRefToQColor(show.GetInactiveColor());
    p.setPen(inactive);
    p.drawText(x0, baseline, show.GetPreviousText());
    p.setPen(ColorRefToQColor(show.GetActiveColor()));
    p.drawText(x0 + show.GetPreviousWidth(), baseline, show.GetCurrentText());
    p.setPen(inactive);
    p.drawText(x0 + show.GetPreviousWidth() + show.GetCurrentWidth(), baseline,
               show.GetNextText());
    return paper;
}

// Pixels that differ between two pictures of the same size.
int Differences(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// A paint device that only counts the UTF-16 units of text painted on it.
class TextCountingEngine : public QPaintEngine
{
public:
    TextCountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        units += item.text().size();
    }
    Type type() const override { return QPaintEngine::User; }
    qsizetype units = 0;
};

class TextCountingDevice : public QPaintDevice
{
public:
    explicit TextCountingDevice(QSize size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable TextCountingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    QSize m_size;
};

// Units of text one frame paints.
qsizetype PaintedUnits(CLyricsShow& show)
{
    TextCountingDevice device(show.size());
    show.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.engine.units;
}

QString WriteLrc(const char* name, const QByteArray& bytes)
{
    const QString path = TestEnvironment::Home() + '/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

TEST(LyricsShow, WithoutLyricsSaysSo)
{
    CLyricsShow show;
    show.resize(200, 24);
    EXPECT_FALSE(show.LoadLrc(TestEnvironment::Home() + "/missing.lrc"));
    EXPECT_FALSE(show.IsLoaded());
    show.Start(1000);
    EXPECT_FALSE(show.IsPlaying()) << "nothing to follow";
    // The text in the active colour (white by default) on the black paper.
    EXPECT_GT(CountColour(Render(show), qRgb(255, 255, 255)), 20);
}

TEST(LyricsShow, LoadsAFileAndMeasuresItsText)
{
    const QString path = TestEnvironment::Home() + "/song.lrc";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("[ti:Song]\r\n[00:01.00]first line\r\n[00:03.00]second\r\n");
    file.close();
    CLyricsShow show;
    show.resize(400, 24);
    ASSERT_TRUE(show.LoadLrc(path));
    ASSERT_EQ(show.GetParagraphs().size(), 2u);
    const QFontMetrics metrics(show.GetTextFont());
    EXPECT_EQ(show.GetParagraphs()[0].width, metrics.horizontalAdvance("first line "));
    EXPECT_EQ(show.GetCurrentText(), QStringLiteral("first line "));
    EXPECT_EQ(show.GetNextText(), QStringLiteral("second "));
    show.Clear();
    EXPECT_TRUE(show.GetParagraphs().empty());
    EXPECT_FALSE(show.IsLoaded());
}

TEST(LyricsShow, StartAndStopChooseTheLineAndTheFirstBeforeIt)
{
    CLyricsShow show;
    show.resize(300, 24);
    show.SetParagraphs(Paragraphs({{5000, "a"}, {10000, "b"}, {15000, "c"}}));
    show.Start(1000);
    EXPECT_EQ(show.GetCurrentLine(), 0);
    EXPECT_TRUE(show.IsTimerOn());
    show.StopAt(12000);
    EXPECT_EQ(show.GetCurrentLine(), 1);
    EXPECT_FALSE(show.IsPlaying());
    EXPECT_FALSE(show.IsTimerOn());
    // Before the first lyric the first line shows, as after loading.
    show.Start(1000);
    EXPECT_EQ(show.GetCurrentLine(), 0);
    EXPECT_EQ(show.GetCurrentText(), QStringLiteral("a"));
    show.StopAt(99000);
    EXPECT_EQ(show.GetCurrentLine(), 2);
    EXPECT_EQ(show.GetPreviousText(), QStringLiteral("ab"));
    EXPECT_EQ(show.GetNextText(), QString());
    show.StopAt(-5);
    EXPECT_EQ(show.GetCurrentLine(), 0);
    EXPECT_EQ(show.GetPreviousText(), QString());
    EXPECT_EQ(show.GetNextText(), QStringLiteral("bc"));
}

// Followed past a late line, stopped there and played again from the start:
// the first line at 0 s, then each line in its time.
TEST(LyricsShow, APlayFromTheStartAfterALateLineFollowsTheSong)
{
    FakeTicks ticks;
    CLyricsShow show(nullptr, ticks.Source());
    show.resize(300, 24);
    show.SetParagraphs(
        Paragraphs({{5000, "a "}, {13000, "b "}, {20000, "c "}, {45000, "d "}, {53000, "e "}}));
    uint32_t zero = ticks.now;
    // The timer's ticks from one play time to another, 50 ms apart.
    const auto follow = [&](int from, int to) {
        for (int t = from; t <= to; t += 50) {
            ticks.now = zero + uint32_t(t);
            show.OnTimer();
        }
    };
    show.Start(0);
    follow(0, 50000);
    ASSERT_EQ(show.GetCurrentLine(), 3);
    show.StopAt(50000);
    ASSERT_EQ(show.GetCurrentLine(), 3);

    zero = ticks.now;
    show.Start(0);
    EXPECT_EQ(show.GetCurrentLine(), 0);
    EXPECT_EQ(show.Progress(), 0);
    const std::pair<int, int> expected[] = {{0, 0},     {1000, 0},  {6000, 0},  {10000, 0},
                                            {13100, 1}, {15000, 1}, {20100, 2}, {44000, 2},
                                            {45100, 3}, {50000, 3}, {53100, 4}, {60000, 4}};
    int from = 0;
    for (const auto& [t, line] : expected) {
        follow(from, t);
        EXPECT_EQ(show.GetCurrentLine(), line) << t << " ms";
        from = t;
    }
    show.StopAt(2000);
    EXPECT_EQ(show.GetCurrentLine(), 0);
}

// The tags of one line give paragraphs of one text: measured once, and laid
// out and painted as each paragraph's own text was.
TEST(LyricsShow, TheTagsOfOneLineShareTheirTextAndShowAsBefore)
{
    const QString path =
        WriteLrc("tags.lrc", "[00:01.00][00:02.00][00:02.00][00:03.00]la la la\n[00:02.00]solo\n"
                             "[00:04.00]end\n");
    FakeTicks ticks;
    CLyricsShow show(nullptr, ticks.Source());
    show.resize(96, 22);
    ASSERT_TRUE(show.LoadLrc(path));
    const auto& paragraphs = show.GetParagraphs();
    ASSERT_EQ(paragraphs.size(), 6u);
    EXPECT_EQ(show.GetMeasuredTexts(), 3u);
    const QFontMetrics metrics(show.GetTextFont());
    for (const CLyricsParagraph& p : paragraphs)
        EXPECT_EQ(p.width, metrics.horizontalAdvance(p.text)) << p.text.toStdString();

    // Each line in turn (the timer moves one line per tick), with the lines
    // around it up to the window's width of 96 pixels on each side.
    const std::tuple<const char*, const char*, const char*> expected[] = {
        {"", "la la la ", "solo la la la la la la "},
        {"la la la ", "solo ", "la la la la la la la la la "},
        {"la la la solo ", "la la la ", "la la la la la la end "},
        {"la la la solo la la la ", "la la la ", "la la la end "},
        {"solo la la la la la la ", "la la la ", "end "},
        {"la la la la la la la la la ", "end ", ""},
    };
    const uint32_t zero = ticks.now;
    show.Start(1000);
    ticks.now = zero + 5000;
    for (int line = 0; line < 6; ++line) {
        ASSERT_EQ(show.GetCurrentLine(), line);
        const auto& [previous, current, next] = expected[line];
        EXPECT_EQ(show.GetPreviousText(), QString::fromUtf8(previous)) << line;
        EXPECT_EQ(show.GetCurrentText(), QString::fromUtf8(current)) << line;
        EXPECT_EQ(show.GetNextText(), QString::fromUtf8(next)) << line;
        EXPECT_EQ(Differences(RenderText(show), RenderInThreeCalls(show)), 0) << line;
        show.OnTimer();
    }
    // Half way through the first line.
    show.StopAt(1500);
    ASSERT_GT(show.Progress(), 0);
    EXPECT_EQ(Differences(RenderText(show), RenderInThreeCalls(show)), 0);
}

// Long texts are painted by their pieces near the window: the same picture,
// and a frame paints about a window's worth of text however long the lines
// and however many tags repeat them.
TEST(LyricsShow, LongLinesShowAsBeforeAndPaintOnlyWhatTheWindowShows)
{
    QByteArray mixed;
    for (int i = 0; i < 400; ++i)
        mixed += i % 50 == 0 ? "星光洒满 " : "la la ";
    // A long line under three tags and a short one between them. The bidi
    // algorithm reorders right-to-left words and Arabic-Indic numbers across
    // the whole string drawn, digits after a right-to-left line included,
    // and Arabic letters join (lam and alef into one glyph); syllables of
    // conjoining jamo and letters with their marks are shaped as one cluster
    // each.
    const struct
    {
        const char* name;
        QByteArray text;
        QByteArray other;
    } lines[] = {
        {"mixed", mixed, "short"},
        {"arabic", QByteArray("سلام عليكم ").repeated(60), "قصير"},
        {"arabic-indic numbers", QByteArray("١٢ ٣٤ ").repeated(100), "short"},
        {"digits after arabic", "12 " + mixed, "قصير"},
        {"jamo", QByteArray("\u1100\u1161\u11a8").repeated(200), "short"},
        {"marks", ("a" + QByteArray("\u0301\u0316").repeated(40)).repeated(10), "short"},
    };
    CLyricsShow show;
    show.resize(654, 22);
    const QFontMetrics metrics(show.GetTextFont());
    for (const auto& [name, text, other] : lines) {
        ASSERT_TRUE(show.LoadLrc(WriteLrc("long.lrc", "[00:01.00][00:05.00][00:09.00]" + text +
                                                          "\n[00:03.00]" + other + "\n")));
        ASSERT_EQ(show.GetParagraphs().size(), 4u);
        EXPECT_EQ(show.GetParagraphs()[0].width,
                  metrics.horizontalAdvance(QString::fromUtf8(text) + ' '))
            << name;
        for (const int t : {0, 1000, 2000, 3500, 5000, 6200, 8000, 9000, 9500}) {
            show.StopAt(t);
            EXPECT_EQ(Differences(RenderText(show), RenderInThreeCalls(show)), 0)
                << name << " at " << t << " ms";
        }
    }

    for (const int length : {33000, 330000}) {
        const QByteArray tags = QByteArray("[00:00.00]").repeated(300);
        ASSERT_TRUE(
            show.LoadLrc(WriteLrc("many.lrc", tags + QByteArray("la la ").repeated(length / 6))));
        ASSERT_EQ(show.GetParagraphs().size(), 300u);
        EXPECT_EQ(show.GetMeasuredTexts(), 1u);
        show.Start(0);
        // Fewer units than the window has pixels.
        EXPECT_LT(PaintedUnits(show), show.width()) << length;
        // A text of characters without width (each paragraph then takes
        // only its space's pixels, so many of them share the window).
        ASSERT_TRUE(show.LoadLrc(
            WriteLrc("zero-width.lrc", tags + QByteArray("\u200b\u0301").repeated(length / 6))));
        show.Start(0);
        // At most a piece for each pixel of the window.
        EXPECT_LT(PaintedUnits(show), show.width() * LyricsText::kPieceUnits) << length;
        // A right-to-left text too long to draw whole is cut like the rest,
        // also beside a short right-to-left line.
        ASSERT_TRUE(show.LoadLrc(WriteLrc(
            "arabic.lrc", tags + QByteArray("سلام ").repeated(length / 5) + "\n[00:01.00]قصير\n")));
        show.Start(0);
        EXPECT_LT(PaintedUnits(show), show.width()) << length;
    }
}

TEST(LyricsShow, TimerMovesAtMostOneLinePerTick)
{
    FakeTicks ticks;
    CLyricsShow show(nullptr, ticks.Source());
    show.resize(300, 24);
    show.SetParagraphs(Paragraphs({{0, "a "}, {1000, "b "}, {1050, "c "}, {5000, "d "}}));
    show.Start(0);
    ticks.now += 2000;
    show.OnTimer();
    EXPECT_EQ(show.GetElapsed(), 2000);
    EXPECT_EQ(show.GetCurrentLine(), 1);
    // Line b ended at 1050, long before 2000: its progress is held at its width.
    EXPECT_EQ(show.Progress(), show.GetParagraphs()[1].width);
    show.OnTimer();
    EXPECT_EQ(show.GetCurrentLine(), 2);
    EXPECT_EQ(show.Progress(), (2000 - 1050) * show.GetParagraphs()[2].width / 3950);
    show.OnTimer();
    EXPECT_EQ(show.GetCurrentLine(), 2);
    // The last line has no end: it never moves on and never divides by 0.
    ticks.now += 10000;
    show.OnTimer();
    show.OnTimer();
    EXPECT_EQ(show.GetCurrentLine(), 3);
    EXPECT_EQ(show.Progress(), 0);
    Render(show);
}

TEST(LyricsShow, ProgressIsThePartSung)
{
    FakeTicks ticks;
    CLyricsShow show(nullptr, ticks.Source());
    show.resize(300, 24);
    show.SetParagraphs(Paragraphs({{1000, "abcdefgh "}, {3000, "next "}}));
    const int w = show.GetParagraphs()[0].width;
    const std::pair<int, int> cases[] = {
        {0, 0}, {1000, 0}, {2000, w / 2}, {2999, w * 1999 / 2000}};
    for (const auto& [t, progress] : cases) {
        show.StopAt(t);
        EXPECT_EQ(show.Progress(), progress) << t;
    }
}

TEST(LyricsShow, ColoursOfTheLines)
{
    CLyricsShow show;
    show.resize(300, 30);
    // Inactive 0xFFB080 is a colour reference: red 0x80, green 0xB0, blue 0xFF.
    EXPECT_EQ(ColorRefToQColor(show.GetInactiveColor()), QColor(0x80, 0xB0, 0xFF));
    show.SetParagraphs(Paragraphs({{0, "██ "}, {1000, "██ "}, {2000, "██ "}}));
    show.StopAt(1000);
    const QImage shot = Render(show);
    EXPECT_GT(CountColour(shot, qRgb(255, 255, 255)), 10) << "the current line";
    EXPECT_GT(CountColour(shot, qRgb(0x80, 0xB0, 0xFF)), 20) << "the lines around it";

    show.LoadSkin(QStringLiteral(KELVO_SKIN_DIR "/neostyle/theme.ini"));
    EXPECT_EQ(show.GetActiveColor(), MakeColorRef(14, 124, 134));
    EXPECT_EQ(show.GetInactiveColor(), MakeColorRef(123, 135, 148));
}

} // namespace
