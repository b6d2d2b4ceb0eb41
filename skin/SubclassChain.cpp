#include "skin/SubclassChain.h"

#include "skin/SubclassWnd.h"

#include <QPointer>

CSubclassChain::CSubclassChain(QWidget* window) : QObject(window), m_class(window->metaObject())
{
    window->installEventFilter(this);
}

CSubclassChain::~CSubclassChain() = default;

CSubclassChain* CSubclassChain::Of(const QWidget* window)
{
    return window ? window->findChild<CSubclassChain*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

bool CSubclassChain::InDestructor(const QWidget* window)
{
    for (auto* w = const_cast<QWidget*>(window); w; w = w->parentWidget()) {
        // QWidget's destructor marks the widget before it sends its last
        // events (the focus leaving, the hide, the leave).
        if (qt_qwidget_data(w)->in_destructor)
            return true;
    }
    return false;
}

bool CSubclassChain::Dying(QWidget* window)
{
    const QMetaObject* now = window->metaObject();
    if (now != m_class) {
        // Hooked while a base class was being constructed: it has grown since.
        if (!now->inherits(m_class))
            return true;
        m_class = now;
    }
    return InDestructor(window);
}

bool CSubclassChain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != parent() || !m_head)
        return false;
    // A widget being destroyed still gets events (the focus leaving it, its
    // hide): the hooks leave those to it, since what a hook would do (read its
    // state, rebuild its look, cast it to its class) works on an object that
    // is half gone. Its hooks themselves go with its children.
    if (Dying(static_cast<QWidget*>(watched)))
        return false;
    const QPointer<CSubclassChain> alive(this);
    const QPointer<QObject> window(watched);
    Dispatch dispatch;
    dispatch.event = event;
    Dispatch* const outer = m_current;
    m_current = &dispatch;
    const bool consumed = m_head->WindowProc(event);
    // The last hook may have left (taking this chain with it) or the widget
    // may be gone; only a widget that still exists may get the event.
    if (alive)
        m_current = outer;
    if (!window)
        return true;
    return consumed || dispatch.delivered;
}
