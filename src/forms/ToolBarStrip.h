#pragma once

class QWidget;

namespace consumo {

// The white strip across the top of the module's forms (Panel_ToolBar and the
// bars inside it) spans the form's whole width, as top-aligned panels do.
class ToolBarStrip {
public:
    static void fitWidth(QWidget *panel, int width);
};

} // namespace consumo
