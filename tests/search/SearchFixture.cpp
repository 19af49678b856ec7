/*
 * Creates the pesq_item table in the suite's test database and attaches that connection to a
 * Database named Data_Base, which stays attached as long as the fixture lives.
 */
#include "SearchFixture.h"

SearchFixture::SearchFixture(const QString &suiteName)
    : m_db(std::make_unique<consumo::test::TestDatabase>(suiteName)),
      m_alias(std::make_unique<consumo::Database>(QStringLiteral("Data_Base")))
{
    m_db->exec(QStringLiteral(
        "create table pesq_item (codigo integer primary key, nome text, ativo integer not null, criado date);"
        "insert into pesq_item values"
        " (1, 'Parafuso sextavado', 1, '2024-01-10'),"
        " (2, 'Porca', 1, '2024-02-11'),"
        " (3, 'Arruela de pressão', 0, '2024-03-12'),"
        " (4, 'O''Brien \"aspas\"', 1, '2024-04-13'),"
        " (12, 'Ação', 0, '2024-05-14'),"
        " (20, null, 1, null);"
        "create table pesq_vitima (x integer); insert into pesq_vitima values (1);"));
    m_alias->attach(m_db->conn());
}

SearchFixture::~SearchFixture()
{
    // Detaches first: the members go after this body, m_alias before m_db.
    m_alias->detach();
}
