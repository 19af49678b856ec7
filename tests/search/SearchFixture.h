#pragma once

#include "data/Database.h"
#include "support/TestDatabase.h"

#include <memory>

// A database of the suite's own with a small item table, attached as the
// module's connection "Data_Base".
class SearchFixture {
public:
    explicit SearchFixture(const QString &suiteName);
    ~SearchFixture();

    consumo::test::TestDatabase &db() { return *m_db; }

    // Six items: codes 1, 2, 3, 4, 12 and 20; "Arruela" and "Ação" inactive;
    // item 20 has no name.
    static QString itemsSql() { return QStringLiteral("select codigo as \"Código\", nome as \"Descrição\" from pesq_item"); }
    static QString itemsWithActivitySql()
    {
        return QStringLiteral("select codigo as \"Código\", nome as \"Descrição\", ativo as ATIVO from pesq_item");
    }

private:
    std::unique_ptr<consumo::test::TestDatabase> m_db;
    std::unique_ptr<consumo::Database> m_alias;
};
