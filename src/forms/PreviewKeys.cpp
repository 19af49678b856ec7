/*
 * Maps a key and the present scroll position to an Action, without touching any widget. The caller
 * carries out the page move first and the scrolling after it, which is what Vertical::Bottom
 * relies on.
 */
#include "forms/PreviewKeys.h"

namespace consumo {

namespace {

PreviewKeys::Action scrollTo(int vertical)
{
    PreviewKeys::Action a;
    a.vertical = PreviewKeys::Vertical::Value;
    a.verticalValue = vertical;
    return a;
}

PreviewKeys::Action move(PreviewKeys::PageMove page, PreviewKeys::Vertical vertical = PreviewKeys::Vertical::Keep,
                         int value = 0)
{
    PreviewKeys::Action a;
    a.page = page;
    a.vertical = vertical;
    a.verticalValue = value;
    return a;
}

} // namespace

// The keypad flag is masked out, so Ctrl+End on the numeric pad still counts as Ctrl alone. Keys
// not listed give an empty Action.
PreviewKeys::Action PreviewKeys::forKey(int key, Qt::KeyboardModifiers modifiers, const Scroll &scroll)
{
    // Ctrl alone: Ctrl+Shift+End scrolls instead of going to the last page.
    const bool onlyCtrl = (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return move(PageMove::FieldPage);
    case Qt::Key_PageUp:
        // At 500 with a step of 20 this asks for 300. Only from the very top does the key turn to
        // the prior page, entering it at its bottom so that reading backwards goes on without a
        // jump.
        if (scroll.vertical != 0)
            return scrollTo(scroll.vertical - 10 * scroll.verticalStep);
        return move(PageMove::Prior, Vertical::Bottom);
    case Qt::Key_PageDown:
        // At the bottom the next page is entered at its top.
        if (scroll.vertical == scroll.bottom)
            return move(PageMove::Next, Vertical::Value, 0);
        return scrollTo(scroll.vertical + 10 * scroll.verticalStep);
    case Qt::Key_End:
        if (onlyCtrl)
            return move(PageMove::Last);
        return move(PageMove::None, Vertical::Bottom);
    case Qt::Key_Home:
        if (onlyCtrl)
            return move(PageMove::First);
        return scrollTo(0);
    case Qt::Key_Left:
    case Qt::Key_Right: {
        Action a;
        a.horizontal = scroll.horizontal + (key == Qt::Key_Left ? -1 : 1) * scroll.horizontalStep;
        return a;
    }
    case Qt::Key_Up:
        return scrollTo(scroll.vertical - scroll.verticalStep);
    case Qt::Key_Down:
        return scrollTo(scroll.vertical + scroll.verticalStep);
    default:
        return {};
    }
}

} // namespace consumo
