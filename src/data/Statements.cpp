/*
 * Builds SQL text from resource files by replacing directive lines with the fragments they name.
 * readStatement hands the top file's lines to expand, which copies plain lines and calls fragment
 * for each include; fragment fills the markers and calls expand again, so the two recurse until no
 * directive is left or the depth limit throws. Only the compiled patterns outlive a call, so each
 * load reads its resources again.
 */
#include "data/Statements.h"

#include "data/Query.h"
#include "base/ProgrammingError.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QStringList>

namespace consumo {

namespace {

// Deep enough for a branch that includes a filter that names another fragment;
// a file that includes itself ends here.
constexpr int maxDepth = 8;

// Captures the indentation, the directive word and the rest of the line. Only white space may
// stand between the dashes and the @, so an SQL comment that mentions @ later on stays plain text.
const QRegularExpression &directiveLine()
{
    static const QRegularExpression re(QStringLiteral(R"(^(\s*)--\s*@(\w+)(.*)$)"));
    return re;
}

const QRegularExpression &markerPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(\{\{(\w+)\}\})"));
    return re;
}

// The statements are built into the program: a faulty or missing one is the
// program's own fault.
ProgrammingError fault(const QString &file, const QString &what)
{
    return ProgrammingError(QStringLiteral("Instrução SQL \"%1\": %2").arg(file, what));
}

bool readResource(const QString &path, QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(file.readAll());
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return true;
}

QString folderOf(const QString &path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }

struct Include {
    QString name;
    QHash<QString, QString> values;
};

// "NAME key=value ..." after the directive word.
Include parseInclude(const QString &file, const QString &rest)
{
    // Only word characters, slashes between them and a final .sql are accepted: "parts/filter.sql"
    // passes, while ".." or a leading slash is refused. A fragment therefore lies in the including
    // file's folder or below it.
    static const QRegularExpression fragmentName(QStringLiteral(R"(^\w+(/\w+)*\.sql$)"));
    static const QRegularExpression pair(QStringLiteral(R"(^(\w+)=(\S+)$)"));
    const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || !fragmentName.match(words.first()).hasMatch())
        throw fault(file, QStringLiteral("nome de fragmento inválido em \"%1\".").arg(rest.trimmed()));
    Include inc{words.first(), {}};
    for (qsizetype i = 1; i < words.size(); ++i) {
        const auto m = pair.match(words.at(i));
        if (!m.hasMatch() || inc.values.contains(m.captured(1)))
            throw fault(file, QStringLiteral("valor inválido \"%1\".").arg(words.at(i)));
        inc.values.insert(m.captured(1), m.captured(2));
    }
    return inc;
}

QStringList expand(const QStringList &lines, const QString &file, int depth);

// The lines of a @begin directive's blocks, up to its @end; i points at the
// @begin line and is left on the @end line.
QHash<QString, QStringList> collectBlocks(const QStringList &lines, qsizetype &i, const QString &file)
{
    QHash<QString, QStringList> blocks;
    QString current;
    int nested = 0;
    for (++i; i < lines.size(); ++i) {
        const auto m = directiveLine().match(lines.at(i));
        const QString word = m.hasMatch() ? m.captured(2) : QString();
        // A nested @begin and its @end are kept as ordinary lines of the current block, for expand
        // to resolve later. Counting them keeps an inner @end from closing the outer block.
        if (word == QLatin1String("begin")) {
            ++nested;
        } else if (word == QLatin1String("end")) {
            if (nested == 0)
                return blocks;
            --nested;
        } else if (nested == 0 && m.hasMatch() && word != QLatin1String("include")) {
            // At the outer level any word but include opens a block, so it must stand alone on its
            // line and not repeat an earlier block's name.
            if (!m.captured(3).trimmed().isEmpty() || blocks.contains(word))
                throw fault(file, QStringLiteral("bloco inválido \"%1\".").arg(lines.at(i).trimmed()));
            current = word;
            blocks.insert(current, {});
            continue;
        }
        if (current.isEmpty()) {
            if (!lines.at(i).trimmed().isEmpty())
                throw fault(file, QStringLiteral("linha antes do primeiro bloco de \"@begin\"."));
            continue;
        }
        blocks[current].append(lines.at(i));
    }
    throw fault(file, QStringLiteral("\"@begin\" sem \"@end\"."));
}

QString withoutIndent(const QString &line, const QString &indent)
{
    // With an indent of four spaces, a line with six keeps two; a line with only two does not
    // start with the indent and loses all of its own.
    return line.startsWith(indent) ? line.mid(indent.size()) : line.trimmed();
}

// The fragment at path with its markers filled, then its own directives expanded.
QStringList fragment(const QString &path, const QHash<QString, QString> &values,
                     const QHash<QString, QStringList> &blocks, int depth)
{
    // The top file is depth 0 and its fragments depth 1, so eight levels load and the ninth
    // throws.
    if (depth > maxDepth)
        throw fault(path, QStringLiteral("fragmentos aninhados demais."));
    QString text;
    if (!readResource(path, text))
        throw fault(path, QStringLiteral("fragmento não encontrado."));
    QSet<QString> used;
    QStringList filled;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString bare = line.trimmed();
        // A marker alone on its line gives way to the block's lines, or to nothing when the block
        // is empty. In "{{a}} {{b}}" the middle part is no block name, so that line goes to the
        // in-line filling below.
        if (bare.startsWith(QLatin1String("{{")) && bare.endsWith(QLatin1String("}}"))
            && blocks.contains(bare.mid(2, bare.size() - 4))) {
            const QString name = bare.mid(2, bare.size() - 4);
            used.insert(name);
            filled.append(blocks.value(name));
            continue;
        }
        QString out;
        qsizetype from = 0;
        // Matches come from the original line and the text put in is not searched again, so a
        // marker inside a value or a block stays as written.
        for (auto it = markerPattern().globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            const QString name = m.captured(1);
            QString value;
            if (values.contains(name)) {
                value = values.value(name);
            } else if (blocks.contains(name)) {
                QStringList words;
                for (const QString &b : blocks.value(name))
                    if (!b.trimmed().isEmpty())
                        words.append(b.trimmed());
                value = words.join(QLatin1Char(' '));
            } else {
                throw fault(path, QStringLiteral("marcador {{%1}} sem valor.").arg(name));
            }
            used.insert(name);
            out += line.mid(from, m.capturedStart() - from) + value;
            from = m.capturedEnd();
        }
        filled.append(out + line.mid(from));
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!used.contains(it.key()))
            throw fault(path, QStringLiteral("valor \"%1\" não usado.").arg(it.key()));
    for (auto it = blocks.cbegin(); it != blocks.cend(); ++it)
        if (!used.contains(it.key()))
            throw fault(path, QStringLiteral("bloco \"%1\" não usado.").arg(it.key()));
    // Expanding after filling lets a value choose the name in an include line. Passing path makes
    // nested names relative to this fragment's folder.
    return expand(filled, path, depth);
}

QStringList expand(const QStringList &lines, const QString &file, int depth)
{
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto m = directiveLine().match(lines.at(i));
        if (!m.hasMatch()) {
            out.append(lines.at(i));
            continue;
        }
        const QString indent = m.captured(1);
        const QString word = m.captured(2);
        if (word != QLatin1String("include") && word != QLatin1String("begin"))
            throw fault(file, QStringLiteral("diretiva desconhecida \"%1\".").arg(lines.at(i).trimmed()));
        const Include inc = parseInclude(file, m.captured(3));
        QHash<QString, QStringList> blocks;
        if (word == QLatin1String("begin")) {
            const auto raw = collectBlocks(lines, i, file);
            // Blocks are written where they land in the whole statement: their
            // directives belong to this file, their indentation is the caller's.
            for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
                QStringList own;
                for (const QString &l : expand(it.value(), file, depth))
                    own.append(withoutIndent(l, indent));
                blocks.insert(it.key(), own);
            }
        }
        // The indent taken off the block lines is put back here, so lines indented at least that
        // far return to their original column, while the fragment's own lines move right by it.
        // Empty lines get no trailing spaces.
        for (const QString &l : fragment(folderOf(file) + inc.name, inc.values, blocks, depth + 1))
            out.append(l.isEmpty() ? l : indent + l);
    }
    return out;
}

} // namespace

QString readStatement(const QString &path, const QString &missingMessage)
{
    QString text;
    if (!readResource(path, text))
        throw ProgrammingError(missingMessage);
    // Without an @ there can be no directive. An @ used elsewhere only costs a pass that gives
    // back the same text. Markers are filled in fragments only, so {{x}} in the top file stays as
    // it is.
    if (!text.contains(QLatin1String("@")))
        return text;
    return expand(text.split(QLatin1Char('\n')), path, 0).join(QLatin1Char('\n'));
}

QString dataStatement(const QString &name)
{
    return readStatement(QStringLiteral(":/data-sql/%1.sql").arg(name),
                         QStringLiteral("Comando SQL \"%1\" não encontrado.").arg(name));
}

// The text is complete before setSql is called, so a failed load leaves the query's statement as
// it was.
void loadDataStatement(Query &query, const QString &name) { query.setSql(dataStatement(name)); }

} // namespace consumo
