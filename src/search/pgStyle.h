#pragma once

namespace consumo {

// A plain list, or the list with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

} // namespace consumo
