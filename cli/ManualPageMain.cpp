// Writes a manual page of consumo-relatorio at build time:
//   consumo-relatorio-manual pt_BR|en DATE TEMPLATE OUTPUT
// in Brazilian Portuguese or English, dated DATE (YYYY-MM-DD, the release's).
// The output is written whole to a temporary file and then renamed.

#include "cli/CommandLine.h"
#include "cli/ManualPage.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    using consumo::CommandLine;
    const QString language = argc == 5 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString date = argc == 5 ? QString::fromLocal8Bit(argv[2]) : QString();
    if ((language != QLatin1String("pt_BR") && language != QLatin1String("en"))
        || !QDate::fromString(date, Qt::ISODate).isValid()) {
        std::fprintf(stderr, "uso: %s pt_BR|en AAAA-MM-DD MODELO SAIDA\n", argv[0]);
        return 2;
    }
    const CommandLine::Language pageLanguage
        = language == QLatin1String("en") ? CommandLine::Language::English : CommandLine::Language::Portuguese;
    QFile in(QString::fromLocal8Bit(argv[3]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", argv[3], qPrintable(in.errorString()));
        return 1;
    }
    try {
        const QString page = consumo::ManualPage::render(QString::fromUtf8(in.readAll()),
                                                         CommandLine::optionTable(pageLanguage),
                                                         CommandLine::versionText(), date, pageLanguage);
        QSaveFile out(QString::fromLocal8Bit(argv[4]));
        if (!out.open(QIODevice::WriteOnly) || out.write(page.toUtf8()) < 0 || !out.commit()) {
            std::fprintf(stderr, "%s: %s\n", argv[4], qPrintable(out.errorString()));
            return 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", argv[3], e.what());
        return 1;
    }
    return 0;
}
