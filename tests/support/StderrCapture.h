#pragma once

#include <QString>
#include <QTemporaryFile>

namespace consumo::test {

// Sends this process's standard error into a file while it lives; text()
// reads what was written so far.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    QString text();

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace consumo::test
