/*
 * Sets up and tears down the database session that report suites run in. The alias attaches to the
 * fixture's own connection, so the company chosen there holds for the module's queries too.
 */
#include "ReportFixture.h"

#include "base/ModuleFormats.h"

#include <QLocale>

ReportFixture::ReportFixture(const QString &suiteName)
    : m_db(std::make_unique<consumo::test::TestDatabase>(suiteName)),
      m_alias(std::make_unique<consumo::Database>(QStringLiteral("Data_Base")))
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    consumo::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    m_db->execFile(QStringLiteral("tests/reports/fixture.sql"));
    m_db->exec(QStringLiteral("select pkg_karvo.set_empresa(1)"));
    m_alias->attach(m_db->conn());
}

ReportFixture::~ReportFixture()
{
    // The alias lets go of the connection while the database behind it still exists.
    m_alias->detach();
    QLocale::setDefault(QLocale::c());
}

QStringList ReportFixture::stagedCostObjects() const
{
    const QString list = m_db->scalar(QStringLiteral(
        "select coalesce(string_agg(numero::text, ',' order by numero), '') from karvo.clausula_in where chave = 1"));
    // Splitting an empty string would give a list with one empty entry, so no rows is answered
    // with an empty list.
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
}

void ReportFixture::stage(const QStringList &values) const
{
    m_db->exec(QStringLiteral("delete from karvo.clausula_in where chave = 1"));
    for (const QString &v : values)
        m_db->exec(QStringLiteral("insert into karvo.clausula_in (chave, numero) values (1, %1)").arg(v.toInt()));
}
