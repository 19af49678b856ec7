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
// owned; they must outlive generate().
class Report {
public:
    using Handler = std::function<void(Report &)>;

    explicit Report(Layout layout = {});
    static Report fromFile(const QString &path);

    const Layout &layout() const { return m_layout; }
    const QString &name() const { return m_layout.name; }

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
    // Raised each time the named band is about to print, reprints included.
    void setBandBeforePrint(const QString &bandName, Handler handler);
    void raiseBandBeforePrint(const QString &bandName);

    // The clock for the date and time variables; the system clock by default.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setAllowPrintToFile(bool allow) { m_allowPrintToFile = allow; }
    bool allowPrintToFile() const { return m_allowPrintToFile; }

    // Raises the before-print event, then lays the rows out into pages.
    PageDocument generate();

private:
    const LayoutElement *findElement(const QString &name, LayoutElement::Kind kind) const;

    Layout m_layout;
    QHash<QString, QString> m_captions; // lower-case label name -> caption
    QHash<QString, QImage> m_images;    // lower-case image name -> picture
    const RowSource *m_rows = nullptr;
    struct Named { const RowSource *rows = nullptr; int row = 0; };
    QHash<QString, Named> m_named;
    Handler m_beforePrint;
    QHash<QString, Handler> m_bandHandlers;
    std::function<QDateTime()> m_clock;
    bool m_allowPrintToFile = true;
};

} // namespace consumo
