/*
 * Puts a theme-drawn frame around a dialog: it loads a theme into a SkinFrame and a button skin,
 * hooks the dialog's events, and makes the dialog frameless so the skin can paint, hit-test and
 * work its own caption, borders and title buttons. ApplySkin finds or creates the CSkinWin as the
 * window's child, then calls LoadSkin, then InstallSkin, which records the dialog's standard
 * flags, margins and minimum size before ApplyFrame changes them. It then calls AddControls once
 * to wrap the child controls. WindowProc routes paint, resize, state and mouse events. The press,
 * move, release and hover handlers share m_pressed, m_hover, m_last, m_dragHit and m_pressTaken,
 * so a press and its later release act as one gesture.
 */
#include "skin/SkinWin.h"

#include "skin/SkinBmpButton.h"
#include "skin/SkinCheckBox.h"
#include "skin/SkinCtrl.h"
#include "skin/SkinEdit.h"
#include "skin/SkinGroup.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinPlacement.h"
#include "skin/SkinRadio.h"
#include "skin/SkinSliderCtrl.h"
#include "skin/SkinTabCtrl.h"
#include "skin/SkinWrap.h"
#include "skin/SubclassWndMap.h"
#include "skin/WidgetRegion.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

using H = SkinFrame;

// The edge hit codes form the unbroken range 10 to 17, left through bottom-right, so one range
// check covers all eight.
bool IsEdge(int hit)
{
    return hit >= H::HTLEFT && hit <= H::HTBOTTOMRIGHT;
}

// Only these three codes work a title button on release; HTSYSMENU, the icon, is handled on press
// instead.
bool IsButton(int hit)
{
    return hit == H::HTCLOSE || hit == H::HTMINBUTTON || hit == H::HTMAXBUTTON;
}

// Gives the Qt edges for startSystemResize and for the manual resize in OnMove; any non-edge code
// gives no edges.
Qt::Edges EdgesOf(int hit)
{
    switch (hit) {
    case H::HTLEFT:
        return Qt::LeftEdge;
    case H::HTRIGHT:
        return Qt::RightEdge;
    case H::HTTOP:
        return Qt::TopEdge;
    case H::HTBOTTOM:
        return Qt::BottomEdge;
    case H::HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case H::HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case H::HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case H::HTBOTTOMRIGHT:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

// Called only with edge codes, because SetHover checks IsEdge first, so the default covers the two
// remaining corners, top-right and bottom-left, which share the back-diagonal cursor.
Qt::CursorShape CursorOf(int hit)
{
    switch (hit) {
    case H::HTLEFT:
    case H::HTRIGHT:
        return Qt::SizeHorCursor;
    case H::HTTOP:
    case H::HTBOTTOM:
        return Qt::SizeVerCursor;
    case H::HTTOPLEFT:
    case H::HTBOTTOMRIGHT:
        return Qt::SizeFDiagCursor;
    default:
        return Qt::SizeBDiagCursor;
    }
}

// Wayland always composites; there a see-through caption is drawn with alpha.
// Elsewhere a compositor is optional, so the caption is cut out with a mask.
bool PlatformComposites()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Widgets whose inner children are parts of them, not controls of the dialog.
bool IsCompound(const QWidget* widget)
{
    return qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget);
}

// Walks depth-first. Each non-window child is listed before its own children, and the walk does
// not enter compound widgets, so their inner parts are not wrapped apart. QPointer lets
// AddControls skip any widget destroyed while earlier ones are being wrapped.
void CollectControls(QWidget* parent, std::vector<QPointer<QWidget>>& out)
{
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        out.emplace_back(child);
        if (!IsCompound(child))
            CollectControls(child, out);
    }
}

// Changes a window's flags; the window system shows it again as it was.
void Restyle(QWidget* window, Qt::WindowFlags flags)
{
    // Setting window flags hides a window, so an unchanged set is skipped to avoid a needless hide
    // and show.
    if (window->windowFlags() == flags)
        return;
    const bool visible = window->isVisible();
    window->setWindowFlags(flags);
    if (visible)
        window->show();
}

} // namespace

CSkinWin::CSkinWin() = default;

CSkinWin::~CSkinWin() = default;

// Returns null when window is null or has neither a hooked skin nor a CSkinWin direct child;
// ApplySkin then creates one.
CSkinWin* CSkinWin::Of(const QWidget* window)
{
    if (!window)
        return nullptr;
    if (auto* hooked = qobject_cast<CSkinWin*>(CSubclassWndMap::Lookup(window)))
        return hooked;
    // A skin whose first load failed is not hooked but still belongs to its dialog.
    return window->findChild<CSkinWin*>(QString(), Qt::FindDirectChildrenOnly);
}

// The path is kept even when loading fails, so controls wrapped later still receive it. A failed
// frame load still reaches ApplyFrame, which puts the standard frame back on an installed skin.
// Controls are reloaded only on success.
bool CSkinWin::LoadSkin(const QString& themePath)
{
    m_themePath = themePath;
    const bool loaded = m_frame.Load(themePath);
    if (loaded)
        m_buttonSkin.Load(themePath);
    if (m_installed)
        ApplyFrame();
    if (!loaded)
        return false;
    // Entries whose object has been destroyed are erased during the walk. Each live entry gets the
    // new theme through its own LoadSkin, or RefreshSkin when its type matches none of these.
    for (auto it = m_controls.begin(); it != m_controls.end();) {
        if (!it->object) {
            it = m_controls.erase(it);
            continue;
        }
        CSkinCtrl* control = it->control;
        if (auto* c = dynamic_cast<CSkinBmpButton*>(control))
            c->LoadSkin(themePath);
        else if (auto* c = dynamic_cast<CSkinSliderCtrl*>(control))
            c->LoadSkin(themePath);
        else if (auto* c = dynamic_cast<CSkinCheckBox*>(control))
            c->LoadSkin(themePath);
        else if (auto* c = dynamic_cast<CSkinRadio*>(control))
            c->LoadSkin(themePath);
        else if (auto* c = dynamic_cast<CSkinTabCtrl*>(control))
            c->LoadSkin(themePath);
        else if (auto* c = dynamic_cast<CSkinEdit*>(control))
            c->LoadSkin(themePath);
        else if (auto* c = dynamic_cast<CSkinListCtrl*>(control))
            c->LoadSkin(themePath);
        else if (auto* c = dynamic_cast<CSkinGroup*>(control))
            c->LoadSkin(themePath); // its images come from the theme too
        else
            control->RefreshSkin();
        // Repaints the wrapper object's parent widget, when it has one, so the new images show.
        if (auto* widget = qobject_cast<QWidget*>(it->object->parent()))
            widget->update();
        ++it;
    }
    return true;
}

// Fails without a loaded frame. Any earlier window is unhooked before this one is hooked. The
// standard flags, margins and minimum size are recorded before ApplyFrame changes them, so they
// can be restored.
bool CSkinWin::InstallSkin(QWidget* window)
{
    if (!window || !m_frame.IsLoaded())
        return false;
    HookWindow(nullptr);
    HookWindow(window);
    m_installed = true;
    const Qt::WindowFlags flags = window->windowFlags();
    m_standardFlags = flags;
    m_standardMargins = window->contentsMargins();
    m_standardMinimum = window->minimumSize();
    // Resizable only when the size is not fixed and there is no fixed-size hint. For example,
    // minimum and maximum both 300x200 give no thick frame, which means no edge hits and no
    // maximise on a caption double-click.
    m_hints.thickFrame = window->minimumSize() != window->maximumSize() &&
                         !(flags & Qt::MSWindowsFixedSizeDialogHint);
    m_hints.minimiseBox = flags.testFlag(Qt::WindowMinimizeButtonHint);
    m_hints.maximiseBox = flags.testFlag(Qt::WindowMaximizeButtonHint);
    m_active = window->isActiveWindow();
    m_title = window->windowTitle();
    FollowState();
    ApplyFrame();
    return true;
}

// Flags and attributes change only when m_framed switches into or out of the skinned frame.
// Margins, minimum size and shape are refreshed on every call, because a new theme may change
// them.
void CSkinWin::ApplyFrame()
{
    QWidget* dialog = Dialog();
    if (!dialog)
        return;
    if (m_frame.IsLoaded()) {
        if (!m_framed) {
            // See-through needs both the theme's key colour and a compositing platform; otherwise
            // UpdateShape cuts the caption with a window region.
            m_translucent = m_frame.UsesTran() && PlatformComposites();
            if (m_translucent)
                dialog->setAttribute(Qt::WA_TranslucentBackground, true);
            dialog->setAttribute(Qt::WA_Hover, true);
            // The system menu and the min/max buttons are dropped because the skin draws its own;
            // m_standardFlags keeps them so they can be restored.
            Restyle(dialog, (m_standardFlags | Qt::FramelessWindowHint) &
                                ~(Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                  Qt::WindowMaximizeButtonHint));
            m_framed = true;
        }
        SetClientMargins(m_frame.Margins());
        // Only resizable dialogs get the frame's minimum size, and expandedTo keeps the dialog's
        // own minimum in whichever direction it is larger.
        if (m_hints.thickFrame)
            dialog->setMinimumSize(m_standardMinimum.expandedTo(m_frame.MinimumSize()));
    } else {
        if (m_framed) {
            if (m_translucent)
                dialog->setAttribute(Qt::WA_TranslucentBackground, false);
            Restyle(dialog, m_standardFlags);
            m_framed = false;
            m_translucent = false;
        }
        SetClientMargins(QMargins());
        if (m_hints.thickFrame)
            dialog->setMinimumSize(m_standardMinimum);
    }
    UpdateShape();
    dialog->update();
}

// Called only from ApplyFrame, after it checked the dialog. Direct children are moved by the
// change in the left and top margins: going from 4,30 to 6,28 moves each child by (2,-2). The
// contents margins are the standard ones plus the frame's, so layouts shrink by the frame.
void CSkinWin::SetClientMargins(const QMargins& margins)
{
    QWidget* dialog = Dialog();
    const QPoint delta(margins.left() - m_frameMargins.left(),
                       margins.top() - m_frameMargins.top());
    // Children keep their places in the client area, as the dialog gave them.
    if (!delta.isNull()) {
        for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                child->move(child->pos() + delta);
        }
    }
    m_frameMargins = margins;
    dialog->setContentsMargins(m_standardMargins + margins);
    SetSkinClientOrigin(dialog, QPoint(margins.left(), margins.top()));
}

// With the skinned frame and a key colour, the window region follows the frame's shape at the
// current size. Otherwise any mask left from an earlier theme is cleared.
void CSkinWin::UpdateShape()
{
    QWidget* dialog = Dialog();
    if (!dialog)
        return;
    if (m_framed && m_frame.UsesTran())
        SetWidgetRegion(dialog, m_frame.WindowRegion(dialog->size()));
    else if (!dialog->mask().isEmpty())
        dialog->clearMask();
}

// Tries the generic wrapper first, then the slider, list and tab wrappers, in that order; the
// first that accepts the widget wins. Only controls that resolve to a QObject are tracked, so
// LoadSkin can drop them once that object is destroyed. Returns null when no wrapper accepts the
// widget.
CSkinCtrl* CSkinWin::AddControl(QWidget* child)
{
    if (!child)
        return nullptr;
    CSkinCtrl* control = SkinWrap::Wrap(child, m_themePath, &m_buttonSkin);
    QObject* object = nullptr;
    if (control) {
        object = dynamic_cast<QObject*>(control);
    } else if (CSkinSliderCtrl* slider = CSkinSliderCtrl::Wrap(child)) {
        slider->LoadSkin(m_themePath);
        control = slider, object = slider;
    } else if (CSkinListCtrl* list = CSkinListCtrl::Wrap(child, m_themePath)) {
        control = list, object = list;
    } else if (CSkinTabCtrl* tab = CSkinTabCtrl::Wrap(child)) {
        tab->LoadSkin(m_themePath);
        control = tab, object = tab;
    }
    if (control && object)
        m_controls.push_back({object, control});
    return control;
}

void CSkinWin::AddControls(QWidget* window)
{
    if (!window)
        return;
    std::vector<QPointer<QWidget>> children;
    CollectControls(window, children);
    for (const QPointer<QWidget>& child : children) {
        if (child)
            AddControl(child);
    }
    // Cleared even when nothing was wrapped, so ApplySkin, which calls this only while
    // ControlsAdded() is false, collects controls once per skin.
    m_first = false;
}

// Counts only entries whose object still exists; stale entries stay until the next successful
// LoadSkin erases them.
int CSkinWin::ControlCount() const
{
    int count = 0;
    for (const Control& c : m_controls)
        count += c.object ? 1 : 0;
    return count;
}

// Without the skinned frame, every point counts as client, so the mouse handlers pass every event
// on.
int CSkinWin::HitTest(const QPoint& point) const
{
    const QWidget* dialog = Dialog();
    if (!dialog || !m_framed)
        return H::HTCLIENT;
    return m_frame.HitTest(point, dialog->size(), m_hints, m_state == kMaximised);
}

QImage CSkinWin::CaptionImage() const
{
    const QWidget* dialog = Dialog();
    return dialog ? m_frame.Caption(dialog->size(), CurrentLook()) : QImage();
}

// The recorded title wins, and the dialog's own title is the fallback when none was recorded. The
// window icon is taken at the frame's small-icon size, and a missing icon leaves look.icon null.
SkinFrame::Look CSkinWin::CurrentLook() const
{
    const QWidget* dialog = Dialog();
    SkinFrame::Look look;
    look.active = m_active;
    look.maximised = m_state == kMaximised;
    // A button looks pressed only while the pointer stays on it.
    look.pressed = m_pressed == m_hover ? m_pressed : 0;
    look.hover = m_hover;
    look.hints = m_hints;
    look.title = m_title.isEmpty() ? dialog->windowTitle() : m_title;
    const QIcon icon = dialog->windowIcon();
    if (!icon.isNull())
        look.icon = icon.pixmap(SkinFrame::kIconSize, SkinFrame::kIconSize);
    return look;
}

// Invalidates the window minus its client rectangle, that is, the strips and the caption band. For
// a 400x300 window with margins 4,30,4,4, everything except the 392x266 client area is repainted.
void CSkinWin::RepaintFrame()
{
    QWidget* dialog = Dialog();
    if (dialog && dialog->isVisible())
        dialog->update(QRegion(dialog->rect()) - dialog->rect().marginsRemoved(m_frameMargins));
}

// The order is client background, then Default(), then frame. The first painter is closed by its
// scope before Default() runs. The frame is drawn last, on a new painter clipped to the event's
// region, so it lies over whatever was painted there before.
void CSkinWin::Paint(QEvent* event)
{
    QWidget* dialog = Dialog();
    const QRect client = dialog->rect().marginsRemoved(m_frameMargins);
    {
        QPainter painter(dialog);
        if (m_frame.DialogImage().IsLoaded()) {
            painter.setBrushOrigin(client.topLeft());
            // The theme's dialog image is tiled from the client's top-left, so its pattern is
            // anchored to the client area rather than the window corner.
            painter.fillRect(client, QBrush(m_frame.DialogImage().Image()));
        } else if (m_translucent) {
            // The window starts see-through; its client area must not.
            painter.fillRect(client, dialog->palette().window());
        }
    }
    Default();
    QPainter painter(dialog);
    painter.setClipRegion(static_cast<QPaintEvent*>(event)->region());
    m_frame.DrawBorders(painter, dialog->size(), m_active);
    if (!m_translucent) {
        m_frame.DrawCaption(painter, dialog->size(), CurrentLook());
        return;
    }
    // The key colour becomes see-through: the band is keyed as an image.
    QImage caption = CaptionImage().convertToFormat(QImage::Format_ARGB32);
    // Only RGB is compared: alpha is masked off both sides, and each matching pixel becomes fully
    // transparent 0.
    const QRgb key = ColorRefToQColor(m_frame.TransColor()).rgb() & 0xFFFFFFu;
    for (int y = 0; y < caption.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(caption.scanLine(y));
        for (int x = 0; x < caption.width(); ++x) {
            if ((line[x] & 0xFFFFFFu) == key)
                line[x] = 0;
        }
    }
    // Source mode replaces the band's pixels, alpha included, instead of blending over them, so
    // keyed pixels come out see-through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, caption);
}

// Built once, on first use, as a child of the dialog. Each action's data holds its system command,
// which UpdateSystemMenu and OnCommand read back.
QMenu* CSkinWin::SystemMenu()
{
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(Dialog());
    const std::pair<const char*, int> items[] = {
        {"还原", SC_RESTORE}, {"最小化", SC_MINIMIZE}, {"最大化", SC_MAXIMIZE}};
    for (const auto& [text, command] : items)
        m_menu->addAction(QString::fromUtf8(text))->setData(command);
    m_menu->addSeparator();
    m_menu->addAction(QString::fromUtf8("关闭"))->setData(int(SC_CLOSE));
    connect(m_menu, &QMenu::triggered, this, &CSkinWin::OnCommand);
    return m_menu;
}

// Finds the three actions by their command data and changes nothing if any is missing. In the
// normal state, restore is off and minimise and maximise follow the hints. Maximised turns
// maximise off and lets restore follow the maximise hint. Minimised changes only the items whose
// hint is set.
void CSkinWin::UpdateSystemMenu()
{
    QMenu* menu = SystemMenu();
    QAction* minimise = nullptr;
    QAction* maximise = nullptr;
    QAction* restore = nullptr;
    for (QAction* action : menu->actions()) {
        const int command = action->data().toInt();
        if (command == SC_MINIMIZE)
            minimise = action;
        else if (command == SC_MAXIMIZE)
            maximise = action;
        else if (command == SC_RESTORE)
            restore = action;
    }
    if (!minimise || !maximise || !restore)
        return;
    switch (m_state) {
    case kNormal:
        minimise->setEnabled(m_hints.minimiseBox);
        restore->setEnabled(false);
        maximise->setEnabled(m_hints.maximiseBox);
        break;
    case kMaximised:
        maximise->setEnabled(false);
        restore->setEnabled(m_hints.maximiseBox);
        break;
    case kMinimised:
        if (m_hints.minimiseBox)
            minimise->setEnabled(false);
        if (m_hints.maximiseBox)
            restore->setEnabled(true);
        break;
    }
}

void CSkinWin::ShowSystemMenu(const QPoint& globalPos)
{
    UpdateSystemMenu();
    SystemMenu()->popup(globalPos);
}

// Does nothing once the frame is unloaded. The commands run the same Maximize, Minimize and
// Restore that the title buttons use.
void CSkinWin::OnCommand(QAction* action)
{
    QWidget* dialog = Dialog();
    if (!dialog || !action || !m_frame.IsLoaded())
        return;
    switch (action->data().toInt()) {
    case SC_MAXIMIZE:
        Maximize();
        break;
    case SC_MINIMIZE:
        Minimize();
        break;
    case SC_RESTORE:
        Restore();
        break;
    case SC_CLOSE:
        dialog->close();
        break;
    default: // the dialog's own item: its triggered signal is its business
        break;
    }
}

void CSkinWin::Maximize()
{
    if (QWidget* dialog = Dialog())
        dialog->showMaximized();
}

void CSkinWin::Restore()
{
    QWidget* dialog = Dialog();
    if (!dialog)
        return;
    if (m_state == kMinimised) {
        // Back to the state it had before it was minimised.
        dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
        dialog->show();
    } else if (m_state == kMaximised) {
        dialog->showNormal();
    }
    // Repainted in every state, because the frame draws the maximise or restore button depending
    // on the state.
    RepaintFrame();
}

void CSkinWin::Minimize()
{
    if (QWidget* dialog = Dialog())
        dialog->showMinimized();
}

// Minimised wins over maximised, and full screen counts as maximised. For example, a window that
// is both minimised and maximised maps to kMinimised.
void CSkinWin::FollowState()
{
    const Qt::WindowStates states = Dialog()->windowState();
    const int state = states & Qt::WindowMinimized                            ? kMinimised
                      : states & (Qt::WindowMaximized | Qt::WindowFullScreen) ? kMaximised
                                                                              : kNormal;
    m_state = state;
}

// A client hit becomes 0, so m_hover holds only frame codes. The cursor is unset only if this skin
// set it. The frame is repainted only when the shown code differs from m_last.
void CSkinWin::SetHover(int hit)
{
    QWidget* dialog = Dialog();
    const int shown = hit == H::HTCLIENT ? 0 : hit;
    if (IsEdge(shown)) {
        dialog->setCursor(CursorOf(shown));
        m_cursorSet = true;
    } else if (m_cursorSet) {
        dialog->unsetCursor();
        m_cursorSet = false;
    }
    m_hover = shown;
    if (shown != m_last) {
        m_last = shown;
        RepaintFrame();
    }
}

// Prefers the window system's own move or resize. When there is no window handle or the system
// refuses, it records the hit, the pointer and the geometry, so OnMove can move or resize by the
// pointer's offset from the press.
void CSkinWin::StartMoveOrResize(int hit, const QPoint& globalPos)
{
    QWidget* dialog = Dialog();
    QWindow* handle = dialog->windowHandle();
    const bool started = handle && (hit == H::HTCAPTION ? handle->startSystemMove()
                                                        : handle->startSystemResize(EdgesOf(hit)));
    if (started) {
        // The window system has the pointer now; no release is to be expected.
        m_pressed = 0;
        m_dragHit = 0;
        return;
    }
    m_dragHit = hit;
    m_dragStart = globalPos;
    m_dragGeometry = dialog->geometry();
}

// Returns true when the frame used the event. m_pressTaken is reset on each left press, so
// OnRelease can tell a press that began a drag or a menu from a title-button press.
bool CSkinWin::OnPress(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int hit = HitTest(pos);
    if (event->button() == Qt::LeftButton)
        m_pressTaken = false;
    if (hit == H::HTCLIENT)
        return false;
    // Right presses on the frame are swallowed; only a right press on the caption opens the system
    // menu.
    if (event->button() == Qt::RightButton) {
        if (hit == H::HTCAPTION)
            ShowSystemMenu(event->globalPosition().toPoint());
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return true;
    // The pressed part is also set as hovered, so CurrentLook draws it pressed at once.
    m_pressed = m_hover = hit;
    RepaintFrame();
    // A maximised window's caption is only marked pressed, not moved. A press taken here is not
    // counted as a title-button press, whereas an untaken one can still work whatever button the
    // release lands on.
    if (IsEdge(hit) || (hit == H::HTCAPTION && m_state != kMaximised)) {
        m_pressTaken = true;
        StartMoveOrResize(hit, event->globalPosition().toPoint());
    } else if (hit == H::HTSYSMENU) {
        m_pressTaken = true;
        ShowSystemMenu(event->globalPosition().toPoint());
        // The menu took the release.
        m_pressed = 0;
    }
    return true;
}

// During a manual drag, each move applies the whole offset since the press to the recorded
// geometry, not a step delta, so errors do not add up.
bool CSkinWin::OnMove(QMouseEvent* event)
{
    QWidget* dialog = Dialog();
    if (m_dragHit != 0 && !(event->buttons() & Qt::LeftButton))
        m_dragHit = 0; // the release went elsewhere
    if (m_dragHit != 0) {
        const QPoint delta = event->globalPosition().toPoint() - m_dragStart;
        if (m_dragHit == H::HTCAPTION) {
            dialog->move(m_dragGeometry.topLeft() + delta);
            return true;
        }
        QRect g = m_dragGeometry;
        const Qt::Edges edges = EdgesOf(m_dragHit);
        const QSize least = dialog->minimumSize();
        // Each dragged edge is clamped so the size never falls below the minimum. Example: left
        // 100, right 399 (width 300), minimum width 200, and a left-edge delta of 150 give left =
        // min(250, 200) = 200, so the width is exactly 200.
        if (edges & Qt::LeftEdge)
            g.setLeft(std::min(g.left() + delta.x(), g.right() + 1 - least.width()));
        if (edges & Qt::RightEdge)
            g.setRight(std::max(g.right() + delta.x(), g.left() + least.width() - 1));
        if (edges & Qt::TopEdge)
            g.setTop(std::min(g.top() + delta.y(), g.bottom() + 1 - least.height()));
        if (edges & Qt::BottomEdge)
            g.setBottom(std::max(g.bottom() + delta.y(), g.top() + least.height() - 1));
        dialog->setGeometry(g);
        return true;
    }
    // Without a drag, a client hit with nothing pressed clears the hover and leaves the event to
    // the dialog.
    const int hit = HitTest(event->position().toPoint());
    if (hit == H::HTCLIENT && m_pressed == 0) {
        SetHover(0);
        return false;
    }
    // The button under the pointer is the one a release would work.
    SetHover(hit);
    // Moves over the frame are kept from the dialog, and so are client moves while a frame part is
    // pressed.
    return m_pressed != 0 || hit != H::HTCLIENT;
}

bool CSkinWin::OnRelease(QMouseEvent* event)
{
    // Releases of other buttons are swallowed only over the frame.
    if (event->button() != Qt::LeftButton)
        return HitTest(event->position().toPoint()) != H::HTCLIENT;
    const bool pressed = m_pressed != 0;
    // A press that began a move, a resize or the system menu ends with them.
    const bool taken = m_pressTaken || m_dragHit != 0;
    m_dragHit = 0;
    m_pressed = 0;
    m_pressTaken = false;
    const int hit = HitTest(event->position().toPoint());
    // The release point decides, wherever the press was.
    if (!taken && IsButton(hit)) {
        m_hover = 0;
        RepaintFrame();
        // Close is handled apart and returns right after, touching nothing more of the skin.
        // Minimise runs Minimize, and the maximise button toggles between Restore and Maximize by
        // the current state.
        if (hit == H::HTCLOSE) {
            Dialog()->close();
            return true;
        }
        if (hit == H::HTMINBUTTON)
            Minimize();
        else if (m_state == kMaximised)
            Restore();
        else
            Maximize();
        return true;
    }
    // A release over the client with nothing pressed belongs to the dialog.
    if (!pressed && hit == H::HTCLIENT)
        return false;
    SetHover(hit);
    RepaintFrame();
    return true;
}

// m_dragHit is cleared because the first click's press may have begun a manual drag. A caption
// double-click toggles maximise only for resizable dialogs and clears press and hover either way.
bool CSkinWin::OnDoubleClick(QMouseEvent* event)
{
    const int hit = HitTest(event->position().toPoint());
    if (hit == H::HTCLIENT)
        return false;
    if (event->button() != Qt::LeftButton)
        return true;
    if (hit == H::HTCAPTION) {
        m_dragHit = 0;
        if (m_hints.thickFrame) {
            if (m_state == kMaximised)
                Restore();
            else
                Maximize();
        }
        m_pressed = m_hover = 0;
        RepaintFrame();
        return true;
    }
    // A quick second click on a title button is another press of it.
    return OnPress(event);
}

// When the skinned frame is not in effect, every event goes to the base handler. Paint and Resize
// are consumed here. Activation, title, icon and state changes update cached fields and then reach
// the base handler too. Mouse events reach it only when the frame did not use them.
bool CSkinWin::WindowProc(QEvent* event)
{
    QWidget* dialog = Dialog();
    if (!dialog || !m_framed || !m_frame.IsLoaded())
        return CSubclassWnd::WindowProc(event);
    switch (event->type()) {
    case QEvent::Paint:
        Paint(event);
        return true;
    case QEvent::Resize:
        // The region is rebuilt from dialog->size() after Default() returns, and the whole dialog
        // is then repainted, since the strips and caption depend on the size.
        Default();
        UpdateShape();
        dialog->update();
        return true;
    case QEvent::ActivationChange:
        m_active = dialog->isActiveWindow();
        RepaintFrame();
        break;
    case QEvent::WindowTitleChange:
        m_title = dialog->windowTitle();
        // repaint rather than update: the caption band, TopHeight() rows, is redrawn at once with
        // the new title.
        if (dialog->isVisible())
            dialog->repaint(0, 0, dialog->width(), m_frame.TopHeight());
        break;
    case QEvent::WindowIconChange:
        RepaintFrame();
        break;
    case QEvent::WindowStateChange:
        FollowState();
        // A state change ends any press, hover or manual drag, because the frame's layout changes
        // under the pointer.
        m_pressed = m_hover = m_last = 0;
        m_dragHit = 0;
        RepaintFrame();
        break;
    case QEvent::MouseButtonPress:
        return OnPress(static_cast<QMouseEvent*>(event)) || CSubclassWnd::WindowProc(event);
    case QEvent::MouseButtonRelease:
        return OnRelease(static_cast<QMouseEvent*>(event)) || CSubclassWnd::WindowProc(event);
    case QEvent::MouseButtonDblClick:
        return OnDoubleClick(static_cast<QMouseEvent*>(event)) || CSubclassWnd::WindowProc(event);
    case QEvent::MouseMove:
        return OnMove(static_cast<QMouseEvent*>(event)) || CSubclassWnd::WindowProc(event);
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // Hover events are ignored while a manual drag runs; OnMove drives the frame then.
        if (m_dragHit == 0)
            SetHover(HitTest(static_cast<QHoverEvent*>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        if (m_dragHit == 0) {
            m_hover = m_last = 0;
            // A pressed title button is kept, so its pressed look returns if the pointer comes
            // back over it before the release.
            if (!IsButton(m_pressed))
                m_pressed = 0;
            if (m_cursorSet) {
                dialog->unsetCursor();
                m_cursorSet = false;
            }
            RepaintFrame();
        }
        break;
    case QEvent::ContextMenu:
        // Context-menu events over the frame are swallowed; OnPress has already opened the system
        // menu for a caption right-press.
        if (HitTest(static_cast<QContextMenuEvent*>(event)->pos()) != H::HTCLIENT)
            return true;
        break;
    default:
        break;
    }
    return CSubclassWnd::WindowProc(event);
}

// Reuses the window's skin or creates one as the window's child, so Of finds it even when the load
// fails and it is never hooked. A skin that is already hooked only reloads, because LoadSkin
// reapplies the frame itself. Controls are collected once per skin whether or not the theme
// loaded, and the result is 1 on every path.
int ApplySkin(const QString& themePath, QWidget* window)
{
    if (!window)
        return 1;
    CSkinWin* skin = CSkinWin::Of(window);
    if (skin) {
        if (skin->LoadSkin(themePath) && !skin->IsHooked())
            skin->InstallSkin(window);
    } else {
        skin = new CSkinWin;
        skin->setParent(window);
        if (skin->LoadSkin(themePath))
            skin->InstallSkin(window);
    }
    if (!skin->ControlsAdded())
        skin->AddControls(window);
    window->update();
    return 1;
}
