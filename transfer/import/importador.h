#pragma once
// The import run without its window: each row of the file becomes a new or updated contact,
// following the chosen rules for repeated names and e-mails.
//
// The whole run is one transaction of its own, on statements of its own (no window can commit,
// roll back or write through them while it lasts): a row that fails (a value too long for its
// column, a character the database cannot store, a constraint) is undone alone, counted and
// listed as refused, and the run goes on. Nothing is visible to other stations before the final
// commit; a failed commit is rolled back and reported, with nothing imported.
// Every value from the file reaches the database as a bound parameter.

#include "data/db.h"
#include "data/modules/modules.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

namespace contacts {
class GravadorContatos;
}

namespace importacao {

// The fields the file can bring, in the order of the mapping table (which is also the
// order of the suffixes in a column's title).
enum Campo {
    Nome,
    Cep,
    Uf,
    Cargo,
    Bairro,
    CnpjCpf,
    Endereco,
    Cidade,
    Inscricao,
    Email,
    Empresa,
    Obs,
    Pais,
    Site,
    DadosBancarios,
    Contato,
    // The consent record (legal basis, date, source, text shown).
    BaseLegal,
    DataConsentimento,
    OrigemConsentimento,
    TextoConsentimento,
    Num_Campos
};

struct DefinicaoCampo {
    const char* rotulo; // caption beside the number box
    const char* numero; // the number box's name
    const char* sufixo; // appended to the title of the column it reads
    const char* caixa;  // the "Inexistente" box's name (none for the name)
    int grupo;          // pairs the box with its number box
    const char* coluna; // CONTATOS column
};
extern const std::array<DefinicaoCampo, Num_Campos> Campos;

// Grid column (0-based) each field reads; -1 when the file does not have it.
using Mapa = std::array<int, Num_Campos>;

// "Coluna N" followed by the suffix of every field that reads column `coluna` (0-based).
QString tituloColuna(int coluna, const Mapa& mapa);

enum class ModoNome { NaoImportar, Duplicar, Numero, AtualizarAdicionar, AtualizarSubstituir };
enum class ModoEmail { NaoImportar, Duplicar };

struct Opcoes {
    Mapa mapa{};
    ModoNome nome = ModoNome::NaoImportar;
    ModoEmail email = ModoEmail::NaoImportar;
    QList<int> categorias; // keys of the categories every imported contact receives
    // Grid columns (0-based) that only a vCard has: its telephones as "Tipo: número; …" (the
    // first one the main telephone) and its birthday as dd/mm/yyyy. -1 for every other file.
    int telefones = -1;
    int aniversario = -1;
};

struct Resultado {
    int importados = 0;
    int recusados = 0;
    QStringList recusas;     // "nome - email" of each refused row
    bool confirmado = false; // the final commit went through
    QString erro;            // why the run was undone, when it was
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
    bool importaLinha(const QString& nome, const QString& email, const Celula& celula, int linha,
                      const Opcoes& opcoes);
    bool atualizaContato(int codigo, const QString& email, const Celula& celula, int linha, const Opcoes& o);
    QDate aniversarioDoCartao(const Celula& celula, int linha, const Opcoes& o) const;
    ModulosContexto m_ctx; // the modules' context without the list refresh: the page searches once, after
    db::Transaction m_t;
    TDmContatos m_contatos; // the run's own contact writer, on m_t
    // An existing contact is updated through the contact-saving service, on m_t.
    std::unique_ptr<contacts::GravadorContatos> m_gravador;
    void importaTelefones(int contato, const QString& celula);
    std::unique_ptr<db::Query> m_porNome, m_existeNome, m_contaNome, m_existeEmail, m_existeNomeEmail, m_liga,
        m_temTelefone, m_insTelefone;
    QHash<QString, int> m_tipos; // telephone kind (lower case) -> its key
    int m_tipoPadrao = 0;        // the kind of a telephone without one: the lowest key
};

} // namespace importacao
