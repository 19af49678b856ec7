#pragma once

#include "engine/Layout.h"

#include <QByteArray>

namespace consumo {

// Reads a layout from its JSON data file. Malformed files raise ModuleError:
// layouts ship inside the module, so a bad one is a build fault, not user input.
class LayoutReader {
public:
    static Layout fromFile(const QString &path);      // also ":/layouts/..." resources
    static Layout fromJson(const QByteArray &json, const QString &origin = {});
};

} // namespace consumo
