#pragma once
// What the office owes the person whose data it holds, without a window: the whole record of one
// contact as a readable PDF and as JSON ("Dados do Titular"), and the deletion that keeps only what
// stops mailing them again ("Excluir e Anonimizar").
//
// The opt-out list (table DESCADASTROS, keyed by the e-mail trimmed and in lower case) is read
// only when the database has it; nothing here ever deletes or changes it.

#include "data/db.h"

#include <QJsonObject>
#include <QString>

namespace titular {

// True when the database has the opt-out list.
bool temDescadastros(db::Transaction& t);

// The contact's record: "campos" (every column, by its label), "telefones", "categorias",
// "consentimento" and "descadastro" ({"lista": bool, "descadastrado": bool, "data", "motivo"}),
// with "codigo" and "gerado_em". An empty object when the contact does not exist.
QJsonObject dados(db::Transaction& t, int contato);

// The same record as a page of HTML for the PDF.
QString html(const QJsonObject& dados);

// Write the PDF and the JSON file through a temporary file renamed into place. False with the
// reason in `erro`.
bool gravaPdf(const QString& arquivo, const QJsonObject& dados, QString* erro);
bool gravaJson(const QString& arquivo, const QJsonObject& dados, QString* erro);

// Deletes the contact with its telephones, category links, consent record and "not duplicates"
// pairs, on `t` (the caller commits), their texts overwritten first. Its opt-out entry, when there
// is one, stays. The file keeps the former bytes until the database is rebuilt (see
// GravadorContatos::exclui).
void excluiEAnonimiza(db::Transaction& t, int contato);

} // namespace titular
