// Writes the manual page of consumo-relatorio at build time:
//   consumo-relatorio-manual TEMPLATE OUTPUT
// The output is written whole to a temporary file and then renamed.

#include "cli/CommandLine.h"
#include "cli/ManualPage.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s MODELO SAIDA\n", argv[0]);
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(in.errorString()));
        return 1;
    }
    try {
        const QString page = consumo::ManualPage::render(QString::fromUtf8(in.readAll()),
                                                         consumo::CommandLine::optionTable(),
                                                         consumo::CommandLine::versionText());
        QSaveFile out(QString::fromLocal8Bit(argv[2]));
        if (!out.open(QIODevice::WriteOnly) || out.write(page.toUtf8()) < 0 || !out.commit()) {
            std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(out.errorString()));
            return 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
