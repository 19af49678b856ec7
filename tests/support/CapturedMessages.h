#pragma once

#include "base/ExceptionBoundary.h"

#include <QStringList>

namespace consumo::test {

// Messages that reach the module's exception handler while it lives.
struct CapturedMessages {
    QStringList messages;
    CapturedMessages() { ExceptionBoundary::setHandler([this](const QString &m) { messages << m; }); }
    ~CapturedMessages() { ExceptionBoundary::setHandler({}); }
};

} // namespace consumo::test
