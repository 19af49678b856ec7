#pragma once

#include <QFile>
#include <memory>

namespace consumo {

// A read-write file with no name, in the system's temporary folder (TMPDIR):
// nothing else can open it, replace it or read it, and it goes when closed,
// whatever ends the process. Made in a private folder (mode 0700) that is
// removed at once, where the system cannot make an unnamed file directly.
class ScratchFile {
public:
    // Throws ModuleError (in Portuguese, naming the folder and the reason)
    // when the file cannot be made.
    static std::unique_ptr<QFile> open();
};

} // namespace consumo
