// lyrics_load [SHAPE...]: writes an LRC file of each named shape (all of
// them without arguments), loads it into Kelvo's lyrics display the way the
// main dialog does (CLyricsShow::LoadLrc on the GUI thread, the display at
// the dialog's 654 x 22) and prints, per shape: file bytes, paragraphs, the
// load in ms, the first paint in ms, and the mean paint while playing (the
// display started at the first line and moved on by its timer, one repaint
// per tick, as the dialog shows it). Shapes that take long are best run one
// per process under timeout (bench/lyrics-load.sh). Needs no display.
#include "platform/Fonts.h"
#include "voice/LyricsShow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kFileBytes = 1 << 20; // the reader's cap

std::string Tag(int ms)
{
    char tag[16];
    std::snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", ms / 60000 % 100, ms / 1000 % 60,
                  ms / 10 % 100);
    return tag;
}

enum class Script { Latin, Chinese, ZeroWidth, Arabic, LongClusters };

std::vector<std::string> Chars(Script script)
{
    switch (script) {
    case Script::Latin:
        break;
    case Script::Chinese:
        return {"星", "光", "洒", "满", "小", "河", "旁"};
    case Script::ZeroWidth:
        return {"\u200b", "\u0301"};
    case Script::Arabic:
        return {"م", "ر", "ح", "ب", "ا", " ", "ب", "ا", "ل", "ع", "ا", "ل", "م", " "};
    case Script::LongClusters: {
        // A letter under 127 marks above and below: one grapheme cluster
        // as long as the longest piece a long text is cut into.
        std::vector<std::string> out = {"a"};
        const char* marks[] = {"\u0301", "\u0316", "\u0308", "\u0323"};
        for (int i = 0; i < 127; ++i)
            out.push_back(marks[i % 4]);
        return out;
    }
    }
    return {"l", "a", " ", "l", "a", " "};
}

// Up to bytes of lyric text: ASCII words, Chinese in UTF-8, characters
// without width (zero-width spaces and combining accents), Arabic words, or
// letters under many marks.
std::string Text(size_t bytes, Script script = Script::Latin)
{
    const std::vector<std::string> chars = Chars(script);
    std::string out;
    out.reserve(bytes);
    for (size_t i = 0; out.size() + chars[i % chars.size()].size() <= bytes; ++i)
        out += chars[i % chars.size()];
    return out;
}

// One line: tags time tags (all at 0, or 10 ms apart from first), then text.
std::string Line(int tags, int first, bool spread, const std::string& text)
{
    std::string out;
    out.reserve(size_t(tags) * 10 + text.size() + 1);
    for (int i = 0; i < tags; ++i)
        out += Tag(spread ? first + i * 10 : 0);
    return out + text + '\n';
}

// tags time tags at 0 before the text that fills the rest of the cap.
std::string OneLineFilling(int tags, Script script)
{
    return Line(tags, 0, false, Text(size_t(kFileBytes) - size_t(tags) * 10 - 1, script));
}

struct Shape
{
    const char* name;
    std::function<std::string()> make;
};

const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = {
        {"song-60-lines",
         [] {
             std::string out = "[ti:Song]\n[ar:Singer]\n";
             for (int i = 0; i < 60; ++i)
                 out += Line(1, i * 3000, true, Text(72, Script::Chinese));
             return out;
         }},
        {"3000-tags-33K", [] { return Line(3000, 0, false, Text(33000)); }},
        {"1000-tags-55K", [] { return Line(1000, 0, false, Text(55000)); }},
        {"6553-tags-65K", [] { return Line(6553, 0, false, Text(65000)); }},
        {"1MiB-1-tag", [] { return OneLineFilling(1, Script::Latin); }},
        {"1MiB-52428-tags", [] { return OneLineFilling(52428, Script::Latin); }},
        {"1MiB-4096-tags-chinese", [] { return OneLineFilling(4096, Script::Chinese); }},
        {"1MiB-20000-tags-zero-width", [] { return OneLineFilling(20000, Script::ZeroWidth); }},
        {"1MiB-1-tag-arabic", [] { return OneLineFilling(1, Script::Arabic); }},
        {"1MiB-4096-tags-arabic", [] { return OneLineFilling(4096, Script::Arabic); }},
        {"1MiB-3000-tags-long-clusters",
         [] { return OneLineFilling(3000, Script::LongClusters); }},
        {"1MiB-short-zero-width-lines",
         // Lines of one tag and 100 characters without width.
         [] {
             std::string out;
             for (int line = 0; out.size() + 261 <= size_t(kFileBytes); ++line)
                 out += Line(1, line * 10, true, Text(250, Script::ZeroWidth));
             return out;
         }},
        {"1MiB-tags-only", [] { return Line(kFileBytes / 10 - 1, 0, true, std::string()); }},
        {"1MiB-lines-of-100-tags",
         // Lines of 100 tags and the same 400 characters, each its own copy.
         [] {
             std::string out;
             for (int line = 0; out.size() + 1401 <= size_t(kFileBytes); ++line)
                 out += Line(100, line * 1000, true, Text(400));
             return out;
         }},
        {"1MiB-short-lines",
         [] {
             std::string out;
             for (int line = 0; out.size() + 30 <= size_t(kFileBytes); ++line)
                 out += Line(1, line * 10, true,
                             Text(18, (line & 1) ? Script::Chinese : Script::Latin));
             return out;
         }},
    };
    return shapes;
}

double Ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void Run(const Shape& shape, const QString& folder)
{
    const std::string bytes = shape.make();
    const QString path = folder + "/" + shape.name + ".lrc";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return;
    }
    file.close();

    uint32_t now = 0;
    CLyricsShow show(nullptr, [&now] { return now; });
    show.resize(654, 22);
    QImage paper(show.size(), QImage::Format_RGB32);

    QElapsedTimer timer;
    timer.start();
    const bool loaded = show.LoadLrc(path);
    const double loadMs = Ms(timer);
    timer.restart();
    show.render(&paper);
    const double paintMs = Ms(timer);

    // Playing from the start: every tick moves the clock on and repaints.
    const auto& paragraphs = show.GetParagraphs();
    const int last = paragraphs.empty() ? 0 : paragraphs.back().start;
    constexpr int kFrames = 50;
    show.Start(0);
    timer.restart();
    for (int frame = 0; frame < kFrames; ++frame) {
        now += uint32_t(last / kFrames + 16);
        show.OnTimer();
        show.render(&paper);
    }
    const double frameMs = Ms(timer) / kFrames;

    std::printf("%-24s %8zu bytes %7zu paragraphs  load %9.1f ms  first paint %7.1f ms  "
                "paint while playing %7.2f ms%s\n",
                shape.name, bytes.size(), paragraphs.size(), loadMs, paintMs, frameMs,
                loaded ? "" : "  (not loaded)");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    QTemporaryDir folder;
    if (!folder.isValid())
        return 2;
    for (const Shape& shape : Shapes()) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || std::strcmp(argv[i], shape.name) == 0;
        if (wanted)
            Run(shape, folder.path());
    }
    return 0;
}
