/*
 * Builds a Layout from JSON and rejects a document it cannot use with a ModuleError naming its
 * origin. Both entry points end in Reader::read, which takes the page settings first, then each
 * band with its elements, and last checks that the page has room left for a body. The document's
 * font is shared state: it is set before the first band because elements derive their own fonts
 * from it. Optional keys that are absent, or hold the wrong JSON type, fall back to defaults
 * instead of failing.
 */
#include "engine/LayoutReader.h"

#include "base/ModuleError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace consumo {

namespace {

// Being noreturn, it can end a function that returns a value, as alignment() does. Both texts go
// into one arg call, so a "%1" inside a path is not expanded again.
[[noreturn]] void fail(const QString &origin, const QString &what)
{
    throw ModuleError(QStringLiteral("Layout de relatório inválido (%1): %2").arg(origin, what));
}

// Font settings kept as plain values so that one style can be laid over another key by key before
// a QFont is made.
struct FontStyle {
    QString family = QStringLiteral("Arial");
    qreal size = 8;
    bool bold = false;
    bool italic = false;

    // Each current value serves as the default for its key, so only the keys given change: Arial 8
    // with {"bold": true} becomes Arial 8 bold.
    FontStyle with(const QJsonObject &o) const
    {
        FontStyle f = *this;
        f.family = o.value(QLatin1String("family")).toString(f.family);
        f.size = o.value(QLatin1String("size")).toDouble(f.size);
        f.bold = o.value(QLatin1String("bold")).toBool(f.bold);
        f.italic = o.value(QLatin1String("italic")).toBool(f.italic);
        return f;
    }
    QFont font() const
    {
        QFont font(family);
        font.setPointSizeF(size);
        font.setBold(bold);
        font.setItalic(italic);
        // Same advances on screen, paper and PDF: the paginator measures once.
        font.setHintingPreference(QFont::PreferNoHinting);
        return font;
    }
};

// Reads one document. The origin and base font are members so that the nested band and element
// calls can use them without passing them along.
class Reader {
public:
    explicit Reader(QString origin) : m_origin(std::move(origin)) {}

    Layout read(const QByteArray &json)
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError)
            fail(m_origin, error.errorString());
        // An array at the top level is valid JSON and passes the parse check, so it has to be
        // refused here.
        if (!doc.isObject())
            fail(m_origin, QStringLiteral("o documento não é um objeto"));
        const QJsonObject root = doc.object();

        Layout layout;
        layout.name = root.value(QLatin1String("name")).toString();
        layout.title = root.value(QLatin1String("title")).toString(QStringLiteral("Report"));
        layout.pipeline = root.value(QLatin1String("pipeline")).toString();
        // Must come before the first band() call, or elements would inherit the built-in Arial 8
        // instead of the document's font.
        m_baseFont = FontStyle().with(root.value(QLatin1String("font")).toObject());

        const QJsonObject page = root.value(QLatin1String("page")).toObject();
        layout.paperSize = QSizeF(page.value(QLatin1String("width")).toDouble(210),
                                  page.value(QLatin1String("height")).toDouble(297));
        const QJsonArray m = page.value(QLatin1String("margins")).toArray();
        // A missing or empty list keeps the Layout's own margins; any other length than four is
        // refused. An entry that is not a number counts as 0.
        if (!m.isEmpty()) {
            if (m.size() != 4)
                fail(m_origin, QStringLiteral("margens: esperados 4 valores (esquerda, topo, direita, base)"));
            layout.margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
        }
        // With the default paper and margins the printable width is 210 - 6.35 - 6.35 = 197.3 mm.
        if (layout.paperSize.isEmpty() || layout.printableWidth() <= 0)
            fail(m_origin, QStringLiteral("tamanho de página inválido"));

        layout.pageHeader = band(root.value(QLatin1String("pageHeader")));
        const QJsonArray groups = root.value(QLatin1String("groups")).toArray();
        // The array's order is the nesting order, so the outermost group must be written first.
        for (const QJsonValue &v : groups) {
            const QJsonObject o = v.toObject();
            LayoutGroup g;
            g.name = o.value(QLatin1String("name")).toString();
            g.breakField = o.value(QLatin1String("breakField")).toString();
            // An entry that is not an object reads as an empty one and is stopped here too.
            if (g.breakField.isEmpty())
                fail(m_origin, QStringLiteral("grupo '%1' sem campo de quebra").arg(g.name));
            g.reprintHeader = o.value(QLatin1String("reprintHeader")).toBool(true);
            g.keepTogether = o.value(QLatin1String("keepTogether")).toBool(false);
            g.header = band(o.value(QLatin1String("header")));
            g.footer = band(o.value(QLatin1String("footer")));
            layout.groups.append(g);
        }
        layout.detail = band(root.value(QLatin1String("detail")));
        layout.summary = band(root.value(QLatin1String("summary")));
        layout.pageFooter = band(root.value(QLatin1String("pageFooter")));

        // Only the page header and footer are taken off, since they are the bands tied to the page
        // itself. On the default page, a 30 mm header and a 10 mm footer leave 297 - 12.7 - 40 =
        // 244.3 mm.
        const qreal body = layout.paperSize.height() - layout.margins.top() - layout.margins.bottom()
                           - layout.pageHeader.height - layout.pageFooter.height;
        if (body <= 0)
            fail(m_origin, QStringLiteral("cabeçalho e rodapé não deixam espaço na página"));
        return layout;
    }

private:
    LayoutBand band(const QJsonValue &value)
    {
        LayoutBand b;
        // A band left out of the document is no error: it stays at zero height with no elements.
        if (value.isUndefined() || value.isNull())
            return b;
        const QJsonObject o = value.toObject();
        b.name = o.value(QLatin1String("name")).toString();
        b.height = o.value(QLatin1String("height")).toDouble(0);
        if (b.height < 0)
            fail(m_origin, QStringLiteral("banda '%1' com altura negativa").arg(b.name));
        const QJsonArray elements = o.value(QLatin1String("elements")).toArray();
        for (const QJsonValue &e : elements)
            b.elements.append(element(e.toObject(), b.name));
        return b;
    }

    LayoutElement element(const QJsonObject &o, const QString &bandName)
    {
        // Built on the first call and shared by later ones. The names are matched with regard to
        // case, so "Label" is unknown.
        static const QHash<QString, LayoutElement::Kind> kinds{
            {QStringLiteral("label"), LayoutElement::Kind::Label},
            {QStringLiteral("field"), LayoutElement::Kind::DataField},
            {QStringLiteral("sum"), LayoutElement::Kind::Sum},
            {QStringLiteral("variable"), LayoutElement::Kind::SystemVariable},
            {QStringLiteral("rule"), LayoutElement::Kind::Rule},
            {QStringLiteral("image"), LayoutElement::Kind::Image},
        };
        const QString type = o.value(QLatin1String("type")).toString();
        // A missing type reads as empty text and fails here as well.
        if (!kinds.contains(type))
            fail(m_origin, QStringLiteral("elemento de tipo desconhecido '%1' na banda '%2'").arg(type, bandName));

        LayoutElement e;
        e.kind = kinds.value(type);
        e.name = o.value(QLatin1String("name")).toString();
        // Coordinates left out become 0, with no check on the size.
        e.rect = QRectF(o.value(QLatin1String("x")).toDouble(), o.value(QLatin1String("y")).toDouble(),
                        o.value(QLatin1String("w")).toDouble(), o.value(QLatin1String("h")).toDouble());
        // Starts from the document's font, not from that of the band or the element before.
        e.font = m_baseFont.with(o.value(QLatin1String("font")).toObject()).font();
        e.alignment = alignment(o.value(QLatin1String("align")).toString(QStringLiteral("left")));
        const QString background = o.value(QLatin1String("background")).toString();
        // Without the key the colour stays invalid, which means transparent; a colour that was
        // given but cannot be read is an error.
        if (!background.isEmpty()) {
            e.background = QColor::fromString(background);
            if (!e.background.isValid())
                fail(m_origin, QStringLiteral("cor de fundo inválida '%1'").arg(background));
        }
        e.text = o.value(QLatin1String("text")).toString();
        e.autoSize = o.value(QLatin1String("autoSize")).toBool(false);
        e.pipeline = o.value(QLatin1String("pipeline")).toString();
        e.field = o.value(QLatin1String("field")).toString();
        // Any value but "first" selects the current row, without an error.
        e.row = o.value(QLatin1String("row")).toString() == QLatin1String("first")
                    ? LayoutElement::RowChoice::First
                    : LayoutElement::RowChoice::Current;
        e.format = o.value(QLatin1String("format")).toString();
        e.wordWrap = o.value(QLatin1String("wrap")).toBool(false);
        e.resetGroup = o.value(QLatin1String("reset")).toString();
        e.lineWidth = o.value(QLatin1String("weight")).toDouble(0.75);

        // Data fields and sums need a column to read; the other kinds may leave the field name
        // empty.
        if ((e.kind == LayoutElement::Kind::DataField || e.kind == LayoutElement::Kind::Sum) && e.field.isEmpty())
            fail(m_origin, QStringLiteral("campo sem nome na banda '%1'").arg(bandName));
        // The variable's name is checked for this kind only; other elements keep the default,
        // Date.
        if (e.kind == LayoutElement::Kind::SystemVariable) {
            static const QHash<QString, LayoutElement::Variable> variables{
                {QStringLiteral("date"), LayoutElement::Variable::Date},
                {QStringLiteral("dateTime"), LayoutElement::Variable::DateTime},
                {QStringLiteral("pageNumber"), LayoutElement::Variable::PageNumber},
            };
            const QString v = o.value(QLatin1String("variable")).toString();
            if (!variables.contains(v))
                fail(m_origin, QStringLiteral("variável de sistema desconhecida '%1'").arg(v));
            e.variable = variables.value(v);
        }
        return e;
    }

    // Sets the horizontal flag alone. A missing key reaches this as "left" from the caller, so an
    // error here means that the document holds an unknown name.
    Qt::Alignment alignment(const QString &name) const
    {
        if (name == QLatin1String("right"))
            return Qt::AlignRight;
        if (name == QLatin1String("center"))
            return Qt::AlignHCenter;
        if (name == QLatin1String("left"))
            return Qt::AlignLeft;
        fail(m_origin, QStringLiteral("alinhamento desconhecido '%1'").arg(name));
    }

    QString m_origin;
    FontStyle m_baseFont;
};

} // namespace

Layout LayoutReader::fromFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened raises the same kind of error as bad content, with the path as
    // origin.
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    return fromJson(file.readAll(), path);
}

Layout LayoutReader::fromJson(const QByteArray &json, const QString &origin)
{
    return Reader(origin.isEmpty() ? QStringLiteral("JSON") : origin).read(json);
}

} // namespace consumo
