// Writes the report statements as readStatement puts them together, for
// developers and DBAs to read and EXPLAIN: the build runs it into build/sql/.
//   consumo-report-sql FOLDER NAME...
#include "reports/sql/ReportStatements.h"

#include "base/ModuleError.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>

namespace consumo {

// The head of every written file: where it comes from, and that it is not
// the place to edit it.
QString writtenStatementHeader(const QString &name)
{
    return QStringLiteral("-- %1 as the module sends it (\":NAME\" parameters become $1, $2... on the way),\n"
                          "-- put together at build time from src/reports/sql/%1.sql and its fragments in\n"
                          "-- src/reports/sql/partes/. Do not edit: change the sources.\n")
        .arg(name);
}

} // namespace consumo

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER NAME...\n", argv[0]);
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "%s: cannot make %s\n", argv[0], argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const QString name = QString::fromUtf8(argv[i]);
        QString text;
        try {
            text = consumo::writtenStatementHeader(name) + consumo::reportStatement(name) + QLatin1Char('\n');
        } catch (const consumo::ModuleError &e) {
            std::fprintf(stderr, "%s: %s\n", argv[0], e.message().toUtf8().constData());
            return 1;
        }
        QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".sql"));
        const QByteArray bytes = text.toUtf8();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
