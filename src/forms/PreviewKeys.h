#pragma once

#include <Qt>
#include <optional>

namespace consumo {

// What a key pressed in the preview's page field does to the page viewer.
// Positions are those of the viewer's scroll bars; bottom is the vertical
// range less the height the view shows.
class PreviewKeys {
public:
    struct Scroll {
        int vertical = 0;
        int verticalStep = 1;
        int bottom = 0;
        int horizontal = 0;
        int horizontalStep = 1;
    };
    enum class PageMove { None, FieldPage, First, Prior, Next, Last };
    enum class Vertical { Keep, Value, Bottom }; // Bottom: of the page shown after the move

    struct Action {
        PageMove page = PageMove::None;
        Vertical vertical = Vertical::Keep;
        int verticalValue = 0;
        std::optional<int> horizontal;
    };

    static Action forKey(int key, Qt::KeyboardModifiers modifiers, const Scroll &scroll);
};

} // namespace consumo
