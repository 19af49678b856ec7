#include "search/SearchValueText.h"

#include "base/VariantText.h"

namespace consumo {

QString SearchValueText::of(const QVariant &value) { return displayText(value); }

} // namespace consumo
