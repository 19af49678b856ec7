#include "forms/KeyPreview.h"

#include "base/ExceptionBoundary.h"
#include "forms/EnterNavigation.h"

#include <QChildEvent>
#include <QWidget>

namespace consumo {

namespace {

void release(QObject *form, QObject *object)
{
    // Only QObject's side: a child that is being destroyed is no widget any more.
    object->removeEventFilter(form);
    const auto descendants = object->findChildren<QObject *>();
    for (QObject *descendant : descendants)
        descendant->removeEventFilter(form);
}

void watch(QWidget *form, QWidget *widget)
{
    if (widget != form && widget->isWindow()) {
        release(form, widget);
        return;
    }
    // Installing again moves the form to the front, so that its preview runs
    // before the filters a concrete form put on its controls.
    widget->installEventFilter(form);
    const auto children = widget->children();
    for (QObject *child : children)
        if (child->isWidgetType())
            watch(form, static_cast<QWidget *>(child));
}

} // namespace

void KeyPreview::install(QWidget *form) { watch(form, form); }

bool KeyPreview::filter(QWidget *form, QObject *watched, QEvent *event, const FormKeyPress &formKeyPress)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
        // Added while it is being made, polished when it is about to show:
        // by then a window of its own is known as one.
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            watch(form, static_cast<QWidget *>(child));
        return false;
    case QEvent::ChildRemoved:
        release(form, static_cast<QChildEvent *>(event)->child());
        return false;
    default:
        break;
    }
    QWidget *widget = EnterNavigation::previewedEnter(form, watched, event);
    if (!widget)
        return false;
    QChar key(13);
    ExceptionBoundary::run([&] { formKeyPress(widget, key); });
    return key.isNull();
}

} // namespace consumo
