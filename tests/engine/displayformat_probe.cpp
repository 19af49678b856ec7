// A loadable library that formats with the engine, for the unload test.
#include "engine/DisplayFormat.h"

#include <cstring>

extern "C" __attribute__((visibility("default"))) int consumo_probe_format(double value, const char *mask, char *out,
                                                                           int size)
{
    const QByteArray text = consumo::DisplayFormat::formatNumber(value, QString::fromUtf8(mask)).toUtf8();
    if (text.size() >= size)
        return 1;
    std::memcpy(out, text.constData(), size_t(text.size()) + 1);
    return 0;
}
