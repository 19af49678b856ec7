#pragma once

#include <QString>

namespace consumo {

// What a long run is doing, on the standard error, only when that is a
// terminal: a scheduled run writes nothing there but its failures.
class Progress {
public:
    Progress();
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // Replaces the line shown.
    void show(const QString &text);
    void rowsWritten(qint64 rows);
    // Ends the line, if one is shown.
    void finish();

    static bool standardErrorIsTerminal();

private:
    bool m_shown;
    qsizetype m_width = 0;   // of the line on screen
};

} // namespace consumo
