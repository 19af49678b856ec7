#pragma once

#include "data/Database.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QStringList>
#include <memory>

// A database of the suite's own with the report fixture (March 2026), attached
// as the module's connection "Data_Base", the session's company set to 1, and
// the workstation in Brazilian Portuguese.
class ReportFixture {
public:
    explicit ReportFixture(const QString &suiteName);
    ~ReportFixture();

    consumo::test::TestDatabase &db() { return *m_db; }

    // The values staged under key 1 of this session, in order.
    QStringList stagedCostObjects() const;
    void stage(const QStringList &values) const;

    static QDate march(int day) { return QDate(2026, 3, day); }

private:
    std::unique_ptr<consumo::test::TestDatabase> m_db;
    std::unique_ptr<consumo::Database> m_alias;
};
