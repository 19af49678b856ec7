/*
 * Holds a layout together with what a run sets on it, and lays both out as pages. Setters for
 * captions, images and band handlers check the name against the layout and throw ModuleError when
 * it is unknown; named sources are stored unchecked. Hash keys are lower-cased on writing and
 * reading, so case does not matter. Handlers receive the report itself and can change m_state
 * through its setters.
 */
#include "engine/Report.h"

#include "engine/LayoutReader.h"
#include "engine/PageStream.h"
#include "base/ModuleError.h"

namespace consumo {

Report::Report(Layout layout)
    : m_layout(std::move(layout))
{
}

Report Report::fromFile(const QString &path)
{
    return Report(LayoutReader::fromFile(path));
}

const LayoutElement *Report::findElement(const QString &name, LayoutElement::Kind kind) const
{
    // The kind is part of the match, so a label and an image may share a name; among equals the
    // first in layout order wins.
    for (const LayoutElement *e : m_layout.allElements()) {
        if (e->kind == kind && e->name.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    return nullptr;
}

void Report::setLabelCaption(const QString &label, const QString &caption)
{
    if (!findElement(label, LayoutElement::Kind::Label))
        throw ModuleError(QStringLiteral("O relatório %1 não tem o rótulo %2").arg(m_layout.name, label));
    const QString key = label.toLower();
    // Writing the same caption again keeps the state shared with the pages' checkpoints.
    const auto it = m_state.captions.constFind(key);
    if (it != m_state.captions.cend() && *it == caption)
        return;
    // If a checkpoint shares the hash, insert detaches it first, so the checkpoint keeps its old
    // captions.
    m_state.captions.insert(key, caption);
}

QString Report::labelCaption(const QString &label) const
{
    const auto it = m_state.captions.constFind(label.toLower());
    // A caption set to empty is still found here, so it hides the layout's text instead of falling
    // back to it.
    if (it != m_state.captions.cend())
        return *it;
    const LayoutElement *e = findElement(label, LayoutElement::Kind::Label);
    return e ? e->text : QString();
}

void Report::setImage(const QString &imageName, const QImage &image)
{
    if (!findElement(imageName, LayoutElement::Kind::Image))
        throw ModuleError(QStringLiteral("O relatório %1 não tem a imagem %2").arg(m_layout.name, imageName));
    const QString key = imageName.toLower();
    const auto it = m_state.images.constFind(key);
    // Equal cache keys mean the same shared pixels; an identical picture loaded separately has
    // another key and is stored again.
    if (it != m_state.images.cend() && it->cacheKey() == image.cacheKey())
        return;
    m_state.images.insert(key, image);
}

QImage Report::image(const QString &imageName) const
{
    return m_state.images.value(imageName.toLower());
}

void Report::setNamedSource(const QString &pipeline, const RowSource *rows, int currentRow)
{
    m_named.insert(pipeline.toLower(), Named{rows, currentRow});
}

const RowSource *Report::namedSource(const QString &pipeline, int *currentRow) const
{
    const auto it = m_named.constFind(pipeline.toLower());
    if (it == m_named.cend())
        return nullptr;
    // An unknown pipeline has already returned, leaving the caller's currentRow untouched.
    if (currentRow)
        *currentRow = it->row;
    return it->rows;
}

void Report::setBandBeforePrint(const QString &bandName, Handler handler)
{
    if (!m_layout.findBand(bandName))
        throw ModuleError(QStringLiteral("O relatório %1 não tem a banda %2").arg(m_layout.name, bandName));
    m_bandHandlers.insert(bandName.toLower(), std::move(handler));
}

void Report::raiseBandBeforePrint(const QString &bandName)
{
    if (bandName.isEmpty() || m_bandHandlers.isEmpty())
        return;
    const auto it = m_bandHandlers.constFind(bandName.toLower());
    // An empty handler may be stored, and calling one would throw std::bad_function_call.
    if (it != m_bandHandlers.cend() && *it)
        (*it)(*this);
}

QDateTime Report::beginGeneration()
{
    if (m_beforePrint)
        m_beforePrint(*this);
    // Read after the handler has run, so time spent there counts.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

PageDocument Report::generate()
{
    PageStream stream(*this);
    PageDocument document;
    document.title = m_layout.title;
    document.paperSize = m_layout.paperSize;
    while (stream.hasNext()) {
        LaidOutPage next = stream.next();
        document.pages.append(std::move(next.page));
        document.outline.append(std::move(next.outline));
    }
    return document;
}

} // namespace consumo
