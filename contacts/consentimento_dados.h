#pragma once
// The consent record of a contact, without a window: the legal basis on which the office keeps
// the person's data, the date, where it came from and the text the person was shown. It lives in
// four columns of CONTATOS, so it goes wherever the contact goes (deleted with it, merged with it).

#include "data/db.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace consentimento {

// The legal bases the office may choose from, the usual first; the field also takes any other text.
const QStringList& basesLegais();

struct Registro {
    QString base;   // BASE_LEGAL
    QDate data;     // DATA_CONSENTIMENTO (invalid: none)
    QString origem; // ORIGEM_CONSENTIMENTO
    QString texto;  // TEXTO_CONSENTIMENTO
    bool vazio() const { return base.trimmed().isEmpty() && !data.isValid() && origem.trimmed().isEmpty() &&
                                texto.trimmed().isEmpty(); }
    bool operator==(const Registro& o) const {
        return base == o.base && data == o.data && origem == o.origem && texto == o.texto;
    }
};

// Widths of the columns (what the fields accept).
constexpr int kBase = 40, kOrigem = 100, kTexto = 2000;

// The contact's record as stored (empty for a contact without one or that does not exist).
Registro le(db::Transaction& t, int contato);
// Writes the record over the contact's; the caller commits.
void grava(db::Transaction& t, int contato, const Registro& r);

// A date as a file brings it: dd/mm/yyyy, d/m/yyyy, dd-mm-yyyy, yyyy-mm-dd, or with a time after
// it. Invalid when the text holds none.
QDate dataDoTexto(const QString& texto);

} // namespace consentimento
