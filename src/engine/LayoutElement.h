#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

namespace consumo {

// One printable item of a band. Positions are millimetres from the top-left
// corner of the band inside the printable area.
struct LayoutElement {
    enum class Kind { Label, DataField, Sum, SystemVariable, Rule, Image };
    enum class Variable { Date, DateTime, PageNumber };
    enum class RowChoice { Current, First };

    Kind kind = Kind::Label;
    QString name;
    QRectF rect;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor background;          // invalid: transparent

    QString text;               // label caption at design time
    bool autoSize = false;      // label grows with its caption

    QString pipeline;           // data field: empty for the layout's own rows
    QString field;              // data field and sum
    RowChoice row = RowChoice::Current;
    QString format;             // display format; empty prints the value as delivered
    bool wordWrap = false;      // data field wraps at words and stretches its band

    QString resetGroup;         // sum: the group whose break restarts it; empty: never
    Variable variable = Variable::Date;

    qreal lineWidth = 0.75;     // rule, in points
};

} // namespace consumo
