#pragma once
// "Verificar retornos" without its window: reads the return mailbox's messages not read before
// (by any station), classifies each (classificador.h), ties it to a recipient row of a send
// through the sends' files kept in the data folder, and records the outcome: a request to stop
// goes to the opt-out list at once, a permanent return (and the third temporary one in a row for
// an address) is handed back to be offered, everything else is left alone. Each message used
// gets IMAP's \Seen; none is ever deleted or moved.
#include "compose/identificacao_text.h"
#include "returns/classificador.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace db {
class Database;
}
namespace sender {
struct CaixaRetorno;
}

namespace retornos {

// ---- The sends' files -----------------------------------------------------------------------
// Every send's file (the spool's "identificadores_de_envio.ini") is kept in the folder "envios"
// of the data folder, named "envio_<identifier>.ini", so that any station sharing the data folder
// can tie a return to the row it was sent to.
QString pastaEnvios(const QString& dataFolder);
// Copies the spool's file of the send just written into that folder (under a temporary name,
// renamed into place). False with `error`; a spool without the file (a test send) is no failure.
bool arquivaEnvio(const QString& spoolFolder, const QString& dataFolder, QString* error = nullptr);

// The row of a send a return was tied to.
struct Destino {
    QString envio;    // the send's identifier
    long linha = 0;   // its row, from 1
    QString endereco; // the list line
    QDateTime data;   // when the send was written
    QString assunto;  // its subject (fields as «key»)
};

class Envios {
public:
    explicit Envios(const QString& pasta);
    // The rows that `referencias` (Message-IDs, tokens) name and their codes confirm, and the
    // rows of `enderecos` (the newest send that holds each), each file read once.
    void resolve(const QList<spool::identificacao::Referencia>& referencias, const QStringList& enderecos);
    std::optional<Destino> porReferencia(const spool::identificacao::Referencia& r) const;
    std::optional<Destino> porEndereco(const QString& endereco) const;
    // The oldest send's date, or an invalid date when none is kept.
    QDateTime maisAntigo() const;

private:
    QString m_pasta;
    QList<QPair<QString, QDateTime>> m_arquivos; // identifier, date; newest first
    QHash<QString, Destino> m_porRef;            // "ID.N"
    QHash<QString, Destino> m_porEndereco;       // lower case
};

// ---- The check ------------------------------------------------------------------------------

struct Achado {
    enum Tipo { Permanente, Temporario, Descadastro } tipo = Permanente;
    QString endereco;
    Destino destino;
    QString dataOriginal, assuntoOriginal; // the message that came back: its date and subject
    QDateTime recebido;                    // when the return was written (its Date), else now
    QString status, diagnostico;
    int seguidos = 0;        // Temporario: returns in a row for the address, this one included
    bool oferecer = false;   // Permanente, and Temporario at three in a row
    bool adicionado = false; // Descadastro: added to the opt-out list now (false: it was there)
};

struct Opcoes {
    Limites limites;
    size_t bytesPorVerificacao = 64 * 1024 * 1024; // read in one check at most
    size_t mensagensPorVerificacao = 2000;
    int seguidosParaOferecer = 3;
    // Runs a long piece of the work (the network) and returns when it is done; none: in place.
    std::function<void(const std::function<void()>&)> aParte;
};

struct Resultado {
    bool ok = false;
    QString erro;
    QList<Achado> achados;
    int novas = 0;        // messages read for the first time in this check
    int ignoradas = 0;    // of those, not returns of a send (or automatic replies)
    int pendentes = 0;    // left for the next check (the limits of one check)
    int outraEstacao = 0; // recorded meanwhile by another station
};

// The reason of the opt-out list for each kind, with the return's date.
QString motivoDe(const Achado& a);

// The whole check. Database errors come back in `erro` (nothing of that message is recorded).
Resultado verifica(const sender::CaixaRetorno& caixa, const QString& dataFolder, db::Database& database,
                   const QString& estacao, const Opcoes& opcoes = {});

// Adds the addresses offered and answered "Sim" to the opt-out list; their temporary counts start
// again either way. Returns how many were added.
int aceitaOfertas(db::Database& database, const QList<Achado>& ofertas, bool aceitas, const QString& estacao);

} // namespace retornos
