#pragma once

#include "engine/Layout.h"
#include "engine/PageDocument.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <functional>

namespace consumo {

class RowSource;

// A layout ready to generate: its label captions and images as set at run
// time, the row sources it reads and its print events. Row sources are not
// owned; they must outlive generate() and every page stream or paged
// document made from the report.
class Report {
public:
    using Handler = std::function<void(Report &)>;

    // What the print events write: label captions and images. Implicitly
    // shared, so a copy kept with every page costs nothing until it changes.
    struct State {
        QHash<QString, QString> captions; // lower-case label name -> caption
        QHash<QString, QImage> images;    // lower-case image name -> picture
    };

    explicit Report(Layout layout = {});
    static Report fromFile(const QString &path);

    const Layout &layout() const { return m_layout; }
    const QString &name() const { return m_layout.name; }
    // The document's title (PDF title, print job name, proposed file name):
    // the layout's unless a run names it.
    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title.isEmpty() ? m_layout.title : m_title; }

    // Captions by label name (without regard to case). Unknown names throw:
    // they are typing errors in the caller, not data.
    void setLabelCaption(const QString &label, const QString &caption);
    QString labelCaption(const QString &label) const;
    void setImage(const QString &imageName, const QImage &image);
    QImage image(const QString &imageName) const;

    void setRowSource(const RowSource *rows) { m_rows = rows; }
    const RowSource *rowSource() const { return m_rows; }
    // A second pipeline read at a fixed current row (the chosen company line).
    void setNamedSource(const QString &pipeline, const RowSource *rows, int currentRow);
    const RowSource *namedSource(const QString &pipeline, int *currentRow) const;

    // Raised once each time the layout starts generating.
    void setBeforePrint(Handler handler) { m_beforePrint = std::move(handler); }
    // Raised each time the named band is about to print, reprints included,
    // and again when a page is laid out again for showing: a band event
    // writes from the report's state and its own inputs, never counts.
    void setBandBeforePrint(const QString &bandName, Handler handler);
    void raiseBandBeforePrint(const QString &bandName);

    // The clock for the date and time variables; the system clock by default.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setAllowPrintToFile(bool allow) { m_allowPrintToFile = allow; }
    bool allowPrintToFile() const { return m_allowPrintToFile; }

    const State &state() const { return m_state; }
    void restoreState(const State &state) { m_state = state; }

    // Raises the before-print event; returns the moment the date and time
    // variables show. Every generation starts here.
    QDateTime beginGeneration();
    // Raises the before-print event, then lays every page out. For tests and
    // small reports; PagedDocument and PageStream keep one page at a time.
    PageDocument generate();

private:
    const LayoutElement *findElement(const QString &name, LayoutElement::Kind kind) const;

    Layout m_layout;
    QString m_title;
    State m_state;
    const RowSource *m_rows = nullptr;
    struct Named { const RowSource *rows = nullptr; int row = 0; };
    QHash<QString, Named> m_named;
    Handler m_beforePrint;
    QHash<QString, Handler> m_bandHandlers;
    std::function<QDateTime()> m_clock;
    bool m_allowPrintToFile = true;
};

} // namespace consumo
