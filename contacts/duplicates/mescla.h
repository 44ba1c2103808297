#pragma once
// Finding candidate pairs in the database and merging one pair, without a window.

#include "contacts/duplicates/regras.h"
#include "contacts/gravacao_contato.h"
#include "data/db.h"

#include <QVariant>
#include <functional>
#include <vector>

namespace duplicados {

// Reads every contact's name, e-mail and CPF/CNPJ, every telephone and the pairs set aside, and
// gives the candidate pairs. `progresso` is called every few hundred rows with the share done
// (0..1); the caller lets the window paint there.
// `nomes`, when given, receives the name of every contact of a pair.
QVector<Par> localiza(db::Transaction& t, const std::function<void(double)>& progresso = {},
                      QHash<int, QString>* nomes = nullptr);

// Remembers that the two contacts are not duplicates: the pair is never offered again.
void marcaNaoDuplicados(db::Transaction& t, int contato1, int contato2);

// A line of the side-by-side comparison: one value the user chooses from either contact. The
// consent record is one line of four columns (its parts belong together); the notes may keep both.
struct CampoMescla {
    const char* rotulo;
    std::vector<const char*> colunas;
    bool juntaAmbos = false; // both values may be kept, one after the other
};
const std::vector<CampoMescla>& camposMescla();

// One contact's stored values for every column of camposMescla(), by column name.
QHash<QString, QVariant> valoresDoContato(db::Transaction& t, int contato);
// A value as the comparison shows it (dates dd/mm/yyyy; a line's columns joined by " — ").
QString textoDoCampo(const CampoMescla& campo, const QHash<QString, QVariant>& valores);
// The contact's telephones ("(DDD) número") and categories, as the comparison lists them.
QStringList telefonesDoContato(db::Transaction& t, int contato);
QStringList categoriasDoContato(db::Transaction& t, int contato);

// Merges `sai` into `fica`, both as the window loaded them, on `t` through the contact-saving
// service (the caller commits when the answer is a save, else rolls back; database errors go to
// the caller): `fica` takes `valores` (column -> value), every telephone of both, one per number
// by chaveTelefone() (a mobile with and without its ninth digit is one number, kept in the form
// with it; `fica` keeps its main one, else takes `sai`'s), every category of both (each once), and
// `sai` is deleted with its
// own. A change another station made meanwhile is kept where the merge does not touch it; one it
// does touch, or a change of `sai`, or either contact gone, is the answer instead (nothing to keep).
contacts::Situacao mescla(db::Transaction& t, const contacts::Contato& fica, const contacts::Contato& sai,
                          const QHash<QString, QVariant>& valores);

} // namespace duplicados
