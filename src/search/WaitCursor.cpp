#include "search/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace consumo {

WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

WaitCursor::~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }

} // namespace consumo
