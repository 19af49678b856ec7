#include "search/SearchValueText.h"

#include "data/VariantText.h"

namespace consumo {

QString SearchValueText::of(const QVariant &value) { return displayText(value); }

} // namespace consumo
