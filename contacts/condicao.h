#pragma once
// The condition texts the contacts and categories pages hand to the list runner, built from what
// their filters hold and nothing else. Texts match ignoring case and accents (through the search
// keys the database keeps), telephones by their digits, and typed text is text: "%", "_" and "\"
// match themselves, and no typed text makes a statement the database refuses.

#include <QString>

namespace contacts {

struct FiltrosContatos {
    QString nome, email, telefone, endereco, empresa;
    int categoria = -1; // the chosen category's key; -1 none
};

// " and ..." per filled filter (a filter of blanks only is left out), in the order of the page:
// name, e-mail, company, address (its street, district, city, postal code or state), telephone,
// category. Empty when no filter is filled.
QString condicaoContatos(const FiltrosContatos& filtros);

// The categories page's name filter.
QString condicaoCategorias(const QString& nome);

} // namespace contacts
