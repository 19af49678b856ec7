/*
 * Builds repeatable report rows from a seed. layoutRows counts down three nested runs (outer,
 * middle and type) and fills each row in the order of reportColumns, while Dice draws the run
 * lengths and amounts. All draws share one generator, so adding or moving one can change the
 * values that follow it.
 */
#include "support/LayoutRows.h"

#include <QDate>

namespace consumo::test {

namespace {

// A small deterministic generator, the same on every platform.
class Dice {
public:
    // Unsigned arithmetic wraps, and the + 1 gives seed 0 a state other than zero.
    explicit Dice(quint32 seed) : m_state(seed * 2654435761u + 1) {}
    int below(int n)
    {
        m_state = m_state * 1664525u + 1013904223u;
        // Gives 0 to n - 1, so n must be above zero. The shift drops the low bits, which repeat
        // soonest in this kind of generator.
        return int((m_state >> 8) % quint32(n));
    }

private:
    quint32 m_state;
};

const char *const kTypes[][2] = {{"R", "REQUISIÇÃO"}, {"D", "DEVOLUÇÃO"}, {"A", "APLICAÇÃO DIRETA"}};

} // namespace

QStringList layoutNames()
{
    return {"ppReport_F", "ppReport_FO", "ppReport_FM", "ppReport_FOM", "ppReport_FAnalitico",
            "ppReport_O", "ppReport_OF", "ppReport_OM", "ppReport_OFM", "ppReport_OAnalitico"};
}

MemoryRowSource layoutRows(const QString &layout, int count, quint32 seed)
{
    MemoryRowSource rows(reportColumns());
    Dice dice(seed);
    const bool byFamily = layout.startsWith(QLatin1String("ppReport_F"));
    // Outer, middle and type levels: run lengths drawn so that some groups
    // take one row and some run over pages.
    int outer = 0, middle = 0, type = 0;
    int outerLeft = 0, middleLeft = 0, typeLeft = 0;
    for (int i = 0; i < count; ++i) {
        if (outerLeft == 0) {
            ++outer;
            // One draw in four allows up to 180 rows, the others up to 25.
            outerLeft = 1 + (dice.below(4) == 0 ? dice.below(180) : dice.below(25));
            middleLeft = 0;
        }
        if (middleLeft == 0) {
            ++middle;
            // Capped by what is left of the outer run, so a group never crosses its parent's end:
            // with 7 rows left it takes 1 to 7.
            middleLeft = 1 + dice.below(qMin(outerLeft, 30));
            typeLeft = 0;
        }
        if (typeLeft == 0) {
            ++type;
            typeLeft = 1 + dice.below(qMin(middleLeft, 12));
        }
        --outerLeft;
        --middleLeft;
        --typeLeft;
        // Outer 2 and middle 5 mean family 2, object 5 in a family layout, and the reverse in the
        // others.
        const int family = byFamily ? outer : middle;
        const int object = byFamily ? middle : outer;
        const auto &kind = kTypes[type % 3];
        const int material = 1000 + dice.below(400);
        // Runs from -30.0 to 169.9; the unit price from 1.00 to 500.99.
        const double quantity = (dice.below(2000) - 300) / 10.0;
        const double unit = 1 + dice.below(50000) / 100.0;
        const QString longName = dice.below(5) == 0 ? QStringLiteral(" COM UMA DESCRIÇÃO BEM MAIS LONGA QUE A COLUNA")
                                                     : QString();
        // A braced list is evaluated left to right, which keeps the draws inside it in a fixed
        // order.
        rows.addRow({QString::fromUtf8(kind[0]), QStringLiteral("DOC-%1").arg(i + 1),
                     QStringLiteral("USUARIO%1").arg(dice.below(9)), double(family),
                     QStringLiteral("%1 - FAMÍLIA %1").arg(family), double(object),
                     QStringLiteral("%1 - OBJETO DE CUSTO %1").arg(object), double(material),
                     QStringLiteral("MATERIAL %1").arg(material) + longName, QStringLiteral("UN"),
                     double(dice.below(90)), QStringLiteral("CONTA %1").arg(dice.below(40)), quantity,
                     quantity * unit, unit, QDate(2024, 1, 1), QDate(2024, 12, 31),
                     QString::fromUtf8(kind[1])});
    }
    return rows;
}

const QStringList &reportColumns()
{
    static const QStringList columns{"TIPO", "DOCUMENTO", "USUARIO", "CODIGO_FAMILIA", "DESC_FAMILIA",
                                     "CODIGO_OBJETO_CUSTO", "DESC_OBJETO_CUSTO", "CODIGO_MATERIAL", "DESC_MATERIAL",
                                     "UND_MATERIAL", "CODIGO_EMPENHO", "DESC_EMPENHO", "QUANTIDADE", "VALOR",
                                     "VALOR_UNITARIO_MEDIO", "P_DATA_INICIAL", "P_DATA_FINAL", "DESC_TIPO"};
    return columns;
}

} // namespace consumo::test
