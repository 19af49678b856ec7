#pragma once

#include <QTranslator>

namespace consumo {

// The command-line parser's own messages in Portuguese; installed while the
// program runs, so that an option typed wrong is reported in the user's language.
class ParserTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }
};

} // namespace consumo
