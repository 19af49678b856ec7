#include "reports/FilterLookups.h"

#include "data/ServerRoutines.h"
#include "data/Statements.h"

#include <QMap>
#include <cmath>

namespace consumo {

namespace {
QString statement(const char *name, const QMap<QString, double> &codes = {})
{
    QString text = readStatement(QStringLiteral(":/lookups/%1.sql").arg(QLatin1String(name)),
                                 QStringLiteral("Instrução SQL '%1' não encontrada.").arg(QLatin1String(name)));
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        text.replace(QStringLiteral("{{%1}}").arg(it.key()), FilterLookups::wholeNumber(it.value()));
    return text;
}
} // namespace

QString FilterLookups::wholeNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Every digit of the whole part, with no cast that a large value overflows.
    const QString text = QString::number(std::trunc(value), 'f', 0);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString FilterLookups::costObjectSearch() { return statement("pesquisa_objeto_custo"); }

QString FilterLookups::familySearch() { return statement("pesquisa_familia"); }

QString FilterLookups::groupSearch(double family)
{
    return statement("pesquisa_grupo", {{QStringLiteral("CODIGO_FAMILIA"), family}});
}

QString FilterLookups::materialSearch(double family, double group)
{
    return statement("pesquisa_material",
                     {{QStringLiteral("CODIGO_FAMILIA"), family}, {QStringLiteral("CODIGO_GRUPO"), group}});
}

QString FilterLookups::warehouseSearch(double company)
{
    return statement("pesquisa_almoxarifado", {{QStringLiteral("CODIGO_EMPRESA"), company}});
}

QString FilterLookups::warehouseCondition(double company)
{
    QString condition = QStringLiteral("KARVO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 ");
    if (company != 0)
        condition += QStringLiteral("AND CODIGO_EMPRESA = ") + wholeNumber(company);
    return condition;
}

QVariant FilterLookups::familyName(double family)
{
    return BuscaValor(QStringLiteral("karvo_mat.familia"), QStringLiteral("nome"), QStringLiteral("codigo_familia"),
                      QString(), QVariant(family));
}

QVariant FilterLookups::groupName(double group, double family)
{
    return BuscaValor(QStringLiteral("karvo_mat.grupo"), QStringLiteral("nome"), QStringLiteral("codigo_grupo"),
                      QStringLiteral("codigo_familia = ") + wholeNumber(family), QVariant(group));
}

QVariant FilterLookups::materialName(double material)
{
    return BuscaValor(QStringLiteral("KARVO_MAT.MATERIAL"), QStringLiteral("NOME"), QStringLiteral("CODIGO_MATERIAL"),
                      QString(), QVariant(material));
}

QVariant FilterLookups::warehouseName(double warehouse, double company)
{
    return BuscaValor(QStringLiteral("KARVO_MAT.Almoxarifado"), QStringLiteral("Nome"),
                      QStringLiteral("Codigo_Almoxarifado"), warehouseCondition(company), QVariant(warehouse));
}

QString FilterLookups::familyDescription(double family, const QString &previous)
{
    if (family == 0)
        return all();
    const QVariant name = familyName(family);
    return name.isNull() ? previous : name.toString();
}

QString FilterLookups::groupDescription(double group, double family, const QString &previous)
{
    if (group == 0)
        return all();
    const QVariant name = groupName(group, family);
    return name.isNull() ? previous : name.toString();
}

QString FilterLookups::materialDescription(double material)
{
    return material == 0 ? all() : materialName(material).toString();
}

QString FilterLookups::warehouseDescription(double warehouse, double company)
{
    return warehouse == 0 ? all() : warehouseName(warehouse, company).toString();
}

} // namespace consumo
