/*
 * Splits letters from their accents by canonical decomposition, then drops the combining marks:
 * "ã" leaves "a".
 */
#include "contacts/sem_acentos.h"

namespace texto {

QString semAcentos(const QString& s) {
    const QString d = s.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing) r += c;
    return r;
}

} // namespace texto
