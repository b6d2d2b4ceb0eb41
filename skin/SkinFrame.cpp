/*
 * Loads a window-frame theme from a profile file, then draws the frame and hit-tests points
 * against it. Load fills the strip images, their piece bounds, the title buttons and the caption
 * colours; Clear, which Load calls first, empties them all, so nothing is drawn from a half-loaded
 * theme without m_loaded showing false. Each strip image holds the active look in the first half
 * of its thickness and the inactive look in the second. DrawStrip lays a start piece, a repeated
 * middle and an end piece along one side. DrawCaption paints the top band, Caption renders that
 * band into an image, and BandShape reads the same strips back as a region, which WindowRegion
 * caches per band size.
 */
#include "skin/SkinFrame.h"

#include "skin/ProfileFile.h"
#include "skin/SkinHelpers.h"
#include "skin/ThemeSize.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

const QString kPersonality = QStringLiteral("Personality");
const QString kColours = QStringLiteral("Colours");
// A second Maximise button in the theme fills this slot, and ButtonFor shows it while the window
// is maximised.
constexpr int kRestore = 3; // the restore button's slot after the three actions

// The end of a strip's middle: length - end piece, at least one past the start.
int PieceEnd(int length, int endPiece, int start)
{
    // For a 100-pixel strip with a 30-pixel end piece and start 20, the middle ends at 70. With a
    // 90-pixel end piece it would end at 10, so 21 is taken and the middle keeps at least one
    // pixel.
    const int end = length - endPiece;
    return end > start ? end : start + 1;
}

} // namespace

// Fails over in steps: the whole text, then the longest run of whole words (trimmed) plus three
// dots, then the longest character prefix plus dots. It is empty when even one character with the
// dots is too wide. With room for "Hello..." but not for "Hello world...", the result is
// "Hello...".
QString SkinFrame::ElideWords(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    int best = -1;
    // Each later boundary gives a longer head, so the first head that is too wide ends the search.
    for (int at = words.toNextBoundary(); at > 0; at = words.toNextBoundary()) {
        const QString head = text.left(at).trimmed();
        // A boundary that comes right after leading spaces gives an empty head, which is skipped
        // rather than counted as a fit.
        if (head.isEmpty())
            continue;
        if (metrics.horizontalAdvance(head + dots) > width)
            break;
        best = at;
    }
    if (best > 0)
        return text.left(best).trimmed() + dots;
    // No word fits: cut inside the first one, with the same dots.
    for (int at = text.size() - 1; at > 0; --at)
        if (metrics.horizontalAdvance(text.left(at) + dots) <= width)
            return text.left(at) + dots;
    return QString();
}

// Dropping the cached band shape together with its size makes WindowRegion rebuild the shape for a
// new theme even when the window size is unchanged.
void SkinFrame::Clear()
{
    for (CMyBitmap* image : {&m_dialog, &m_top, &m_left, &m_right, &m_bottom})
        image->DeleteObject();
    for (TitleButton& button : m_buttons) {
        button.image.DeleteObject();
        button.xCoord = button.yCoord = 0;
    }
    m_bandShape = QRegion();
    m_bandShapeSize = QSize();
    m_loaded = false;
}

// On a strip or a used button image that does not load, returns false with m_loaded still false
// from Clear and with whatever loaded so far kept. The dialog image's own result is ignored.
bool SkinFrame::Load(const QString& themePath)
{
    Clear();
    const CProfileFile theme = CProfileFile::Load(themePath);
    LoadThemeImage(m_dialog, kPersonality, QStringLiteral("DialogBmp"), themePath);
    const std::pair<CMyBitmap*, const char*> strips[] = {
        {&m_top, "Top"}, {&m_left, "Left"}, {&m_right, "Right"}, {&m_bottom, "Bottom"}};
    for (const auto& [image, key] : strips) {
        if (!LoadThemeImage(*image, kPersonality, QLatin1String(key), themePath))
            return false;
    }
    // Each strip image stacks two looks across its thickness, so the frame is half of it: a top
    // image 60 rows high gives a 30-row caption band.
    m_topHeight = m_top.GetHeight() / 2;
    m_leftWidth = m_left.GetWidth() / 2;
    m_rightWidth = m_right.GetWidth() / 2;
    m_bottomHeight = m_bottom.GetHeight() / 2;
    const auto key = [&](const char* name) {
        return ThemeSize(theme.GetInt(kPersonality, QLatin1String(name), 0));
    };
    // Start and end bound the strip's repeated middle; the end is measured back from the image's
    // far end by the end piece's length.
    m_topStart = key("TopTopHeight");
    m_topEnd = PieceEnd(m_top.GetWidth(), key("TopBotHeight"), m_topStart);
    m_leftStart = key("LeftTopHeight");
    m_leftEnd = PieceEnd(m_left.GetHeight(), key("LeftBotHeight"), m_leftStart);
    m_rightStart = key("RightTopHeight");
    m_rightEnd = PieceEnd(m_right.GetHeight(), key("RightBotHeight"), m_rightStart);
    m_bottomStart = key("BottomTopHeight");
    m_bottomEnd = PieceEnd(m_bottom.GetWidth(), key("BottomBotHeight"), m_bottomStart);

    // More title buttons than this is no theme of ours: the rest are ignored.
    constexpr int kMaxButtons = 64;
    // A negative count loads no buttons.
    const int count =
        std::min(theme.GetInt(kPersonality, QStringLiteral("ButtonCount"), 0), kMaxButtons);
    // At least one cell, so the division in ButtonRect and the clamp in DrawTitleButton stay
    // valid.
    m_cells =
        std::max(1, ThemeSize(theme.GetInt(kPersonality, QStringLiteral("ButtonImgCount"), 3)));
    for (int i = 0; i < count; ++i) {
        const QString section = QStringLiteral("Button%1").arg(i);
        const int action = theme.GetInt(section, QStringLiteral("Action"), 0);
        // The first Maximise button takes the maximise slot and any later one takes the restore
        // slot. An action other than the three is skipped.
        int slot = -1;
        if (action == kClose)
            slot = kClose;
        else if (action == kMinimise)
            slot = kMinimise;
        else if (action == kMaximise)
            slot = m_buttons[kMaximise].image.IsLoaded() ? kRestore : kMaximise;
        if (slot < 0)
            continue;
        TitleButton& button = m_buttons[slot];
        // A button image that does not load fails the whole Load.
        if (!LoadThemeImage(button.image, section, QStringLiteral("ButtonImage"), themePath))
            return false;
        button.xCoord = ThemeSize(theme.GetInt(section, QStringLiteral("XCoord"), 0));
        button.yCoord = ThemeSize(theme.GetInt(section, QStringLiteral("YCoord"), 0));
    }

    m_textShift = key("TextShift");
    m_textShiftDown = key("TextShiftVert");
    const QPalette palette = QGuiApplication::palette();
    const ColorRef captionText =
        QColorToColorRef(palette.color(QPalette::Active, QPalette::WindowText));
    m_titleColour = ReadProfileColor(theme, kColours, QStringLiteral("TitleText"), captionText);
    m_inactiveTitleColour =
        ReadProfileColor(theme, kColours, QStringLiteral("InactiveTitleText"), captionText);
    m_usesTran = theme.GetInt(kPersonality, QStringLiteral("UsesTran"), 0) != 0;
    // This default key colour stays unless the theme sets UsesTran; even then it stays when
    // TransColor is absent.
    m_transColour = 0xFF00FF;
    if (m_usesTran)
        m_transColour = ReadProfileColor(theme, kColours, QStringLiteral("TransColor"), 0xFF00FF);
    // Set only here, after every required image has loaded.
    m_loaded = true;
    return true;
}

QMargins SkinFrame::Margins() const
{
    return QMargins(m_leftWidth, m_topHeight, m_rightWidth, m_bottomHeight);
}

QSize SkinFrame::MinimumSize() const
{
    // Strips each as wide as a screen would add up to a window wider than any:
    // the frame asks for no more than a theme may give.
    const int width = m_left.GetWidth() + m_right.GetWidth() + m_top.GetWidth();
    // For example, strips 20, 20 and 900 pixels wide give a width of 940; the height is the left
    // strip image's height plus 20.
    return QSize(std::min(width, kThemeSizeLimit),
                 std::min(m_left.GetHeight() + 20, kThemeSizeLimit));
}

// A window shorter than the caption gets a band only as tall as the window; a negative height
// gives 0.
int SkinFrame::BandHeight(const QSize& size) const
{
    return std::clamp(size.height(), 0, m_topHeight);
}

QFont SkinFrame::CaptionFont()
{
    // "System" maps to the installed CJK face (InstallFontSubstitutions).
    QFont font(QStringLiteral("System"));
    font.setPixelSize(12);
    return font;
}

// When maximised, Maximise maps to the restore image if the theme has one. The result is null for
// any other type or for an image that is not loaded, and every caller treats null as no button.
const SkinFrame::TitleButton* SkinFrame::ButtonFor(int type, bool maximised) const
{
    const TitleButton* button = nullptr;
    if (type == kClose || type == kMinimise)
        button = &m_buttons[type];
    else if (type == kMaximise)
        button = maximised && m_buttons[kRestore].image.IsLoaded() ? &m_buttons[kRestore]
                                                                   : &m_buttons[kMaximise];
    return button && button->image.IsLoaded() ? button : nullptr;
}

// x counts back from the window's right edge. A button at XCoord 50 in a 400-wide window starts at
// 350 and is one cell wide, so a 60-pixel image of 3 cells gives a 20-pixel button.
QRect SkinFrame::ButtonRect(int type, int width, bool maximised) const
{
    const TitleButton* button = ButtonFor(type, maximised);
    if (!button)
        return QRect();
    return QRect(width - button->xCoord, button->yCoord, button->image.GetWidth() / m_cells,
                 button->image.GetHeight());
}

// The title ends where the top strip's end piece would begin if that piece met the right edge. A
// 400-wide window, a 300-wide top image and an end at 250 give a text area up to x 349.
QRect SkinFrame::TextRect(int width) const
{
    const int right = width - m_top.GetWidth() + m_topEnd;
    return QRect(QPoint(m_textShift, m_textShiftDown), QPoint(right - 1, m_topHeight - 1));
}

// Test order settles overlaps: buttons win over everything and the icon over the frame. Corners
// are tested before sides, and the caption only after the resize edges. Minimise and maximise
// count only when their hints allow them.
int SkinFrame::HitTest(const QPoint& p, const QSize& size, const Hints& hints,
                       bool maximised) const
{
    const int w = size.width(), h = size.height();
    const int t = m_topHeight, l = m_leftWidth, r = m_rightWidth, b = m_bottomHeight;
    // Half-open like the desktop's rectangles: left <= x < right.
    const auto in = [&](int left, int top, int right, int bottom) {
        return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
    };
    // A missing button's rectangle is null, so it never takes a point.
    const auto inRect = [&](const QRect& rect) { return !rect.isNull() && rect.contains(p); };
    if (inRect(ButtonRect(kClose, w, maximised)))
        return HTCLOSE;
    if (hints.minimiseBox && inRect(ButtonRect(kMinimise, w, maximised)))
        return HTMINBUTTON;
    if (hints.maximiseBox && inRect(ButtonRect(kMaximise, w, maximised)))
        return HTMAXBUTTON;
    if (in(l, kIconTop, l + kIconSize, kIconTop + kIconSize))
        return HTSYSMENU;
    // A window that is maximised or has no thick frame has no resize edges, so its border points
    // fall through to the caption or client test.
    if (hints.thickFrame && !maximised) {
        if (in(0, 0, l, t))
            return HTTOPLEFT;
        if (in(w - r, 0, w, t))
            return HTTOPRIGHT;
        if (in(0, h - b, l, h))
            return HTBOTTOMLEFT;
        if (in(w - r, h - b, w, h))
            return HTBOTTOMRIGHT;
        if (in(0, t, l, h - b))
            return HTLEFT;
        if (in(w - r, t, w, h - b))
            return HTRIGHT;
        if (in(l, h - b, w - r, h))
            return HTBOTTOM;
        if (in(l, 0, w - r, b))
            return HTTOP;
    }
    if (in(l, kCaptionTop, w - r, t))
        return HTCAPTION;
    return HTCLIENT;
}

// Active rows are [0, band) of the image's thickness and inactive rows are [band, thickness). The
// start piece [0, s) goes at start, and the middle [s, e) repeats from start + s, cut at the
// strip's end. The end piece [e, n) is drawn last, flush with the end, over any middle tile
// beneath it. With n 100, s 20, e 70 and length 300, middles go at 20, 70, ..., 270 (the last one
// 30 wide), then the end piece at 270.
void SkinFrame::DrawStrip(QPainter& painter, const CMyBitmap& image, bool horizontal, int band,
                          bool inactive, int start, int length, int across, int pieceStart,
                          int pieceEnd)
{
    const int n = horizontal ? image.GetWidth() : image.GetHeight();
    const int thickness = horizontal ? image.GetHeight() : image.GetWidth();
    const int bandFrom = inactive ? band : 0;
    const int bandTo = inactive ? thickness : band;
    if (n <= 0 || bandTo <= bandFrom || length <= 0)
        return;
    // Copies source [from, to) along the strip to position at.
    const auto piece = [&](int from, int to, int at) {
        // A piece that reaches past the image is cut to the image, and an empty piece draws
        // nothing.
        from = std::max(from, 0);
        to = std::min(to, n);
        if (to <= from)
            return;
        const QRect source = horizontal ? QRect(from, bandFrom, to - from, bandTo - bandFrom)
                                        : QRect(bandFrom, from, bandTo - bandFrom, to - from);
        const QPoint target = horizontal ? QPoint(at, across) : QPoint(across, at);
        image.Draw(&painter, target.x(), target.y(), &source);
    };
    const int s = pieceStart, e = pieceEnd, m = std::max(e - s, 1);
    const int end = start + length;
    piece(0, s, start);
    // Reaching the end piece takes about (length - n) / m + 1 tiles; one more covers the remainder
    // lost to integer division. The loop also stops at the strip's end.
    const int tiles = std::max((length - n) / m + 2, 1);
    for (int i = 0; i < tiles; ++i) {
        const int at = start + s + i * m;
        if (at >= end)
            break;
        piece(s, s + std::min(m, end - at), at);
    }
    piece(e, n, end - (n - e));
}

void SkinFrame::DrawBorders(QPainter& painter, const QSize& size, bool active) const
{
    const int w = size.width(), h = size.height();
    painter.save();
    // The caption band's rows are clipped out, so the full-height side strips leave the band to
    // DrawCaptionStrips; save and restore give the caller back its clip.
    painter.setClipRegion(QRegion(0, 0, w, h) - QRegion(0, 0, w, m_topHeight));
    DrawStrip(painter, m_left, false, m_leftWidth, !active, 0, h, 0, m_leftStart, m_leftEnd);
    DrawStrip(painter, m_right, false, m_rightWidth, !active, 0, h, w - m_rightWidth, m_rightStart,
              m_rightEnd);
    DrawStrip(painter, m_bottom, true, m_bottomHeight, !active, m_leftWidth,
              w - m_leftWidth - m_rightWidth, h - m_bottomHeight, m_bottomStart, m_bottomEnd);
    painter.restore();
}

void SkinFrame::DrawCaptionStrips(QPainter& painter, int width, bool active) const
{
    // The top strip runs one column past the right strip's edge; the right strip, drawn after it,
    // covers that column.
    DrawStrip(painter, m_top, true, m_topHeight, !active, m_leftWidth,
              width - m_leftWidth - m_rightWidth + 1, 0, m_topStart, m_topEnd);
    // The side strips' upper rows form the caption's corners.
    DrawStrip(painter, m_left, false, m_leftWidth, !active, 0, m_left.GetHeight(), 0, m_leftStart,
              m_leftEnd);
    DrawStrip(painter, m_right, false, m_rightWidth, !active, 0, m_right.GetHeight(),
              width - m_rightWidth, m_rightStart, m_rightEnd);
}

void SkinFrame::DrawTitleButton(QPainter& painter, int type, int width, const Look& look) const
{
    if ((type == kMinimise && !look.hints.minimiseBox) ||
        (type == kMaximise && !look.hints.maximiseBox))
        return;
    const TitleButton* button = ButtonFor(type, look.maximised);
    if (!button)
        return;
    // Pressed picks cell 1 and hover cell 2, with pressed winning. With fewer cells the index is
    // held to the last one, so a two-cell image shows its pressed cell on hover.
    const int code = type == kClose ? HTCLOSE : type == kMinimise ? HTMINBUTTON : HTMAXBUTTON;
    int cell = look.pressed == code ? 1 : look.hover == code ? 2 : 0;
    cell = std::min(cell, m_cells - 1);
    const QRect place = ButtonRect(type, width, look.maximised);
    // Cells sit side by side, each as wide as the button's rectangle.
    const QRect source(cell * place.width(), 0, place.width(), place.height());
    button->image.DrawTrans(&painter, place.x(), place.y(), source, m_transColour, m_usesTran);
}

void SkinFrame::DrawCaption(QPainter& painter, const QSize& size, const Look& look) const
{
    const int w = std::max(size.width(), 0);
    const QRect band(0, 0, w, BandHeight(size));
    painter.save();
    // The side strips are drawn over their images' whole height; only their
    // upper rows belong to the band.
    painter.setClipRect(band, Qt::IntersectClip);
    // The band starts black, the same ground BandShape draws its stripes on, so the shape it reads
    // matches the strips drawn here.
    painter.fillRect(band, Qt::black);
    DrawCaptionStrips(painter, w, look.active);
    for (int type : {int(kClose), int(kMinimise), int(kMaximise)})
        DrawTitleButton(painter, type, w, look);
    if (!look.icon.isNull())
        painter.drawPixmap(QRect(m_leftWidth, kIconTop, kIconSize, kIconSize), look.icon);
    const QRect text = TextRect(w);
    if (!look.title.isEmpty() && text.width() > 0) {
        const QFont font = CaptionFont();
        painter.setFont(font);
        painter.setPen(ColorRefToQColor(look.active ? m_titleColour : m_inactiveTitleColour));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         ElideWords(look.title, QFontMetrics(font), text.width()));
    }
    painter.restore();
}

QImage SkinFrame::Caption(const QSize& size, const Look& look) const
{
    QImage band(std::max(size.width(), 0), BandHeight(size), QImage::Format_RGB32);
    // A zero-width or zero-height window gives a null image, which is returned without painting.
    if (band.isNull())
        return band;
    QPainter painter(&band);
    DrawCaption(painter, size, look);
    return band;
}

QRegion SkinFrame::WindowRegion(const QSize& size) const
{
    const QRegion whole(0, 0, size.width(), size.height());
    // Without transparency, or for an empty size, the shape is the whole window. Otherwise it is
    // the keyed band plus a plain rectangle below it. The band's shape is cached by band size, and
    // this const call updates that cache.
    if (!m_usesTran || size.isEmpty())
        return whole;
    const int width = size.width(), height = BandHeight(size);
    const QRegion below(0, m_topHeight, width, size.height() - m_topHeight);
    // A window sized only in height keeps its caption's shape.
    if (m_bandShapeSize == QSize(width, height))
        return m_bandShape + below;
    m_bandShape = BandShape(width, height);
    m_bandShapeSize = QSize(width, height);
    return m_bandShape + below;
}

QRegion SkinFrame::BandShape(int width, int height) const
{
    // Built from the strips alone, drawn in their active look; buttons and the title do not shape
    // the window. Falls back to the plain band when the stripe cannot be allocated or the shape
    // exceeds its budget.
    const QRegion plain(0, 0, width, height);
    // The band is drawn and read a few rows at a time into one small image:
    // a window-wide band of a tall caption would otherwise be allocated and
    // cleared whole on every resize.
    constexpr int kStripePixels = 1 << 20;
    // About a million pixels per stripe, held between one row and the band's height. A 1600-wide
    // band gets 655-row stripes, so a 30-row band is read in one stripe. A band wider than a
    // million pixels is read row by row; width is above 0 since WindowRegion returns early on an
    // empty size.
    QImage stripe(width, std::clamp(kStripePixels / width, 1, std::max(height, 1)),
                  QImage::Format_RGB32);
    if (stripe.isNull())
        return plain;
    // The part below the band takes one rectangle of the window's budget. A
    // caption keyed into more is shown whole: cut out, it would cost the
    // window system and every paint more than a window may.
    const int budget = kRegionRectLimit - 1;
    QRegion band;
    for (int top = 0; top < height; top += stripe.height()) {
        stripe.fill(Qt::black);
        {
            QPainter painter(&stripe);
            // Shifting up by top puts band row top on the stripe's first row.
            painter.translate(0, -top);
            DrawCaptionStrips(painter, width, true);
        }
        const int rows = std::min(stripe.height(), height - top);
        // The last stripe may extend past the band's bottom; only the rows inside the band are
        // read.
        const QImage drawn = rows == stripe.height() ? stripe : stripe.copy(0, 0, width, rows);
        // A part's rows may merge with the last rows above: only the sum counts.
        const std::optional<QRegion> part = ImageRegion(drawn, m_transColour, budget);
        if (!part)
            return plain;
        band += part->translated(0, top);
        // The union can pass the budget even when every part fits on its own, hence this second
        // check.
        if (band.rectCount() > budget)
            return plain;
    }
    return band;
}
