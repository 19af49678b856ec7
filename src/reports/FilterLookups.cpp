/*
 * Builds the SQL behind the filter form's search dialogs and turns typed codes into the text of
 * their labels. The search methods fill a statement loaded from a resource, the name methods ask
 * BuscaValor for one value, and the description methods wrap those names with the rules for code 0
 * and for a code not found. No state is kept between calls.
 */
#include "reports/FilterLookups.h"

#include "data/ServerRoutines.h"
#include "data/Statements.h"

#include <QMap>

namespace consumo {

namespace {
// Loads the named statement and writes the codes over its placeholders: with CODIGO_FAMILIA mapped
// to 12, each "{{CODIGO_FAMILIA}}" in the text becomes 12. The map keys must match the
// placeholders exactly, case included; a key the text lacks changes nothing, and a placeholder
// without a key stays in the text.
QString statement(const char *name, const QMap<QString, qint64> &codes = {})
{
    QString text = readStatement(QStringLiteral(":/lookups/%1.sql").arg(QLatin1String(name)),
                                 QStringLiteral("Instrução SQL '%1' não encontrada.").arg(QLatin1String(name)));
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        text.replace(QStringLiteral("{{%1}}").arg(it.key()), FilterLookups::wholeNumber(it.value()));
    return text;
}
} // namespace

QString FilterLookups::wholeNumber(qint64 value) { return QString::number(value); }

QString FilterLookups::costObjectSearch() { return statement("pesquisa_objeto_custo"); }

QString FilterLookups::familySearch() { return statement("pesquisa_familia"); }

QString FilterLookups::groupSearch(qint64 family)
{
    return statement("pesquisa_grupo", {{QStringLiteral("CODIGO_FAMILIA"), family}});
}

QString FilterLookups::materialSearch(qint64 family, qint64 group)
{
    return statement("pesquisa_material",
                     {{QStringLiteral("CODIGO_FAMILIA"), family}, {QStringLiteral("CODIGO_GRUPO"), group}});
}

QString FilterLookups::warehouseSearch(qint64 company)
{
    return statement("pesquisa_almoxarifado", {{QStringLiteral("CODIGO_EMPRESA"), company}});
}

QString FilterLookups::warehouseCondition(qint64 company)
{
    // The trailing space separates the AND added below: company 7 gives "... = 1 AND
    // CODIGO_EMPRESA = 7".
    QString condition = QStringLiteral("KARVO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 ");
    if (company != 0)
        condition += QStringLiteral("AND CODIGO_EMPRESA = ") + wholeNumber(company);
    return condition;
}

QVariant FilterLookups::familyName(qint64 family)
{
    return BuscaValor(QStringLiteral("karvo_mat.familia"), QStringLiteral("nome"), QStringLiteral("codigo_familia"),
                      QString(), QVariant(family));
}

QVariant FilterLookups::groupName(qint64 group, qint64 family)
{
    // The family goes in as an extra condition, so a group code is looked up within its own
    // family.
    return BuscaValor(QStringLiteral("karvo_mat.grupo"), QStringLiteral("nome"), QStringLiteral("codigo_grupo"),
                      QStringLiteral("codigo_familia = ") + wholeNumber(family), QVariant(group));
}

QVariant FilterLookups::materialName(qint64 material)
{
    return BuscaValor(QStringLiteral("KARVO_MAT.MATERIAL"), QStringLiteral("NOME"), QStringLiteral("CODIGO_MATERIAL"),
                      QString(), QVariant(material));
}

QVariant FilterLookups::warehouseName(qint64 warehouse, qint64 company)
{
    return BuscaValor(QStringLiteral("KARVO_MAT.Almoxarifado"), QStringLiteral("Nome"),
                      QStringLiteral("Codigo_Almoxarifado"), warehouseCondition(company), QVariant(warehouse));
}

QString FilterLookups::familyDescription(qint64 family, const QString &previous)
{
    if (family == 0)
        return all();
    // The null test must come before toString(), which would turn "not found" into an empty text
    // and lose the previous label.
    const QVariant name = familyName(family);
    return name.isNull() ? previous : name.toString();
}

QString FilterLookups::groupDescription(qint64 group, qint64 family, const QString &previous)
{
    if (group == 0)
        return all();
    const QVariant name = groupName(group, family);
    return name.isNull() ? previous : name.toString();
}

QString FilterLookups::materialDescription(qint64 material)
{
    // A null name becomes an empty string here, which clears the label.
    return material == 0 ? all() : materialName(material).toString();
}

QString FilterLookups::warehouseDescription(qint64 warehouse, qint64 company)
{
    return warehouse == 0 ? all() : warehouseName(warehouse, company).toString();
}

} // namespace consumo
