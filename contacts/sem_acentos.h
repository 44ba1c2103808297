#pragma once

// Text with its accents taken off ("Goiás" → "Goias"), for matching what people write with or
// without them. Case is kept.

#include <QString>

namespace texto {

QString semAcentos(const QString& s);

} // namespace texto
