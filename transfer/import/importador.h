#pragma once
// The import run without its window: each row of the file becomes a new or updated contact,
// following the chosen rules for repeated names and e-mails.
//
// The whole run is one transaction of its own, on statements of its own (no window can commit,
// roll back or write through them while it lasts). A row is imported whole (the contact, its
// telephones, its categories, its consent) or not at all: one that fails (a character the
// database cannot store, a constraint, a contact held by another station) is undone alone under
// its savepoint, counted and listed as refused with its reason, and the run goes on. Nothing is
// visible to other stations before the final commit; a failed commit is rolled back and
// reported, with nothing imported. Every value from the file reaches the database as a bound
// parameter.
//
// No value is a reason to lose the contact for its length (ajustes.h): a state written out
// becomes its UF, what does not fit its column goes into Obs under the field's name, and the run's
// report says so. Telephones are split the Brazilian way (contacts/numero_telefone.h); a number
// the contact already has (the same digits of DDD and number) is not added again. A consent date,
// source or text without a legal basis is not imported, as the editor refuses it; the contact is.
// A CPF or CNPJ with wrong check digits refuses its row; a valid one is stored with its mask.

#include "data/db.h"
#include "data/modules/modules.h"
#include "transfer/import/campos.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace contacts {
class GravadorContatos;
}

namespace importacao {

enum class ModoNome { NaoImportar, Duplicar, Numero, AtualizarAdicionar, AtualizarSubstituir };
enum class ModoEmail { NaoImportar, Duplicar };

struct Opcoes {
    Mapa mapa{};
    ModoNome nome = ModoNome::NaoImportar;
    ModoEmail email = ModoEmail::NaoImportar;
    QList<int> categorias; // keys of the categories every imported contact receives
    // The kind (COD_TIPO) of each telephone field's numbers whose cell names no kind of its own
    // ("Celular: …"); 0 for the default kind ("Comercial", else the kind of lowest key).
    std::array<int, Num_Telefones> tiposTelefone{};
};

// One line of the run's report: a row not imported and why, or a value moved or changed so that
// the row could be imported.
struct Ocorrencia {
    int linha = 0; // the preview's row, 0-based
    QString nome, email;
    bool importado = true; // false: the row was not imported
    QString campo;         // the field a change concerns; empty for a refusal
    QString texto;         // the reason, or what was done with the value
};

struct Resultado {
    int importados = 0;
    int recusados = 0;
    QStringList recusas;     // "nome - email" of each refused row
    bool confirmado = false; // the final commit went through
    QString erro;            // why the run was undone, when it was
    // Every refused row with its reason, and every value moved or changed, by row.
    QList<Ocorrencia> ocorrencias;
};

// The first `maximo` refusals, one a line, then "… e mais N" for the rest.
QString textoRecusas(const QStringList& recusas, int maximo = 50);

class Importador {
public:
    // Works on the database of `modulos` through a transaction and a contact writer of its own.
    explicit Importador(Modulos& modulos);
    ~Importador();

    using Celula = std::function<QString(int linha, int coluna)>;
    using Progresso = std::function<void(int linha, const Resultado&)>;

    // Imports rows 0 .. linhas-1. A database failure outside a row (a lost connection, a failed
    // commit) rolls the whole run back and comes back in `erro`, with nothing imported.
    Resultado executa(int linhas, const Celula& celula, const Opcoes& opcoes,
                      const Progresso& progresso = {});

private:
    struct Linha;
    struct Telefones;
    Linha prepara(const Celula& celula, int linha, const Opcoes& o, const Telefones& telefones) const;
    QString importaLinha(Linha& l, const Opcoes& o);
    QString atualizaContato(int codigo, Linha& l, const Opcoes& o);
    int tipoDoTelefone(const QString& rotulo, int padrao) const;
    int largura(const char* coluna) const;
    ModulosContexto m_ctx; // the modules' context without the list refresh: the page searches once, after
    db::Transaction m_t;
    TDmContatos m_contatos; // the run's own contact writer, on m_t
    // An existing contact is updated through the contact-saving service, on m_t.
    std::unique_ptr<contacts::GravadorContatos> m_gravador;
    std::unique_ptr<db::Query> m_porNome, m_existeNome, m_contaNome, m_existeEmail, m_existeNomeEmail, m_liga,
        m_insTelefone;
    QHash<QString, int> m_tipos; // telephone kind (chaveDeTexto of its name) -> its key
    int m_tipoPadrao = 0;        // "Comercial", else the kind of lowest key; 0 when there is none
    // Characters each column holds (0: no limit), as the database says.
    QHash<QString, int> m_larguras;
    int m_larguraDdd = 0, m_larguraTelefone = 0;
};

} // namespace importacao
