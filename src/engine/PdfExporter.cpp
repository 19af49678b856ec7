#include "engine/PdfExporter.h"

#include "engine/PageRenderer.h"
#include "errors/ModuleError.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace consumo {

namespace {
constexpr int kResolution = 600;
}

void PdfExporter::write(const PageDocument &document, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(kResolution);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("Consumo por Objeto de Custo"));
    const QPageSize size(document.paperSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ModuleError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(path));
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        PageRenderer::paint(painter, document.pages.at(i), kResolution / 25.4);
    }
    if (!painter.end())
        throw ModuleError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(path));
}

} // namespace consumo
