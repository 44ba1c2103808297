#pragma once
// A station's backup copies of its database, made with the engine's own backup
// (data/servicos.h) into a folder of copies. Each copy is verified by restoring it into a
// temporary database and comparing the rows of every table; only a verified copy gets its final
// name, with a report beside it that says what it holds. A copy is restored into a new database
// beside the working one, checked, and put in its place at the next start, when no station is
// connected. Every file is made under a temporary name ("<final>.criando-<random>",
// data/criacao.h) and renamed into place, so that a run killed midway leaves nothing half-made
// under a final name, and the working database is only ever read until the swap.
// No widgets: the windows (shell/copias/) run these on a thread of their own.

#include "data/servicos.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace copias {

// ---- Settings ------------------------------------------------------------------------------
enum class Automatica { Desligada, Diaria, Semanal };

struct Ajustes {
    QString pasta; // the folder of copies; empty: the default one
    int manter = 10;
    Automatica automatica = Automatica::Diaria;
};

// The station's settings file, three lines: the folder, the number of copies kept, and
// "desligada", "diaria" or "semanal". A missing file, a missing line or a value out of place
// gives that setting's default.
Ajustes leAjustes(const QString& arquivo);
bool gravaAjustes(const QString& arquivo, const Ajustes& ajustes);
inline constexpr int kManterMinimo = 1;
inline constexpr int kManterMaximo = 999;

// The default folder of copies: "copias" beside the data folder, or in the user's own data
// folder (`dadosDoUsuario`) for an installed copy.
QString pastaPadrao(const QString& pastaDados, bool instalado, const QString& dadosDoUsuario);

// ---- The copies in a folder -------------------------------------------------------------------
struct Copia {
    QString arquivo;
    QDateTime feitaEm;
    qint64 contatos = -1; // -1: not known (a backup file without the program's report)
    db::Contagens linhas; // rows per table as verified; empty when not known
};

// "<database file's name without extension>_AAAA-MM-DD_HH-MM-SS.fbk".
QString nomeDaCopia(const QString& base, const QDateTime& quando);
// The report beside a copy: its name with ".txt" for ".fbk".
QString relatorioDe(const QString& copia);
// A backup file as a copy: date and counts from its report, else its date of change.
Copia descreve(const QString& arquivo);
// The backup files (*.fbk) in the folder, newest first.
QList<Copia> lista(const QString& pasta);
// When the newest of the program's copies of `base` in the folder was made; invalid when there
// is none.
QDateTime ultima(const QString& pasta, const QString& base);
// Removes the program's copies of `base` in the folder beyond the newest `manter`, with their
// reports; files of other names are never touched. Returns the copies removed.
QStringList poda(const QString& pasta, const QString& base, int manter);

// ---- Making a copy -------------------------------------------------------------------------
enum class Fase { Copiando, Verificando, Restaurando };
// How far a run is: its phase and thousandths of it. Called on the working thread.
using Andamento = std::function<void(Fase fase, int milesimos)>;

struct Resultado {
    bool ok = false;
    QString erro; // why not, for a person
    Copia copia;
    qint64 msCopia = 0, msVerificacao = 0;
};

// Backs up `base` into `pasta` (made when missing), verifies the copy, gives it its name and
// report, then keeps the newest `manter` copies of that database. One run at a time per folder:
// a second one is refused while the first works; the first to run after a run that died removes
// what that run left.
Resultado faz(const QString& base, const db::Login& login, const QString& pasta, int manter,
              const Andamento& andamento = {}, const QDateTime& agora = QDateTime::currentDateTime());

// ---- Restoring -----------------------------------------------------------------------------
// The working database's file as this station reaches it: the local path itself, or for a
// server's database its file name in the data folder (which holds it, see docs/setup.md).
QString arquivoDaBase(const QString& base, const QString& pastaDados);
// The engine's name of a file beside the working database ("host:/folder/name" on a server).
QString nomeNoMotor(const QString& base, const QString& arquivoAoLado);

struct Restauracao {
    bool ok = false;
    QString erro;
    QString provisoria;        // the restored database, as the engine names it
    QString provisoriaArquivo; // the same file as this station reaches it
    db::Contagens linhas;
    qint64 contatos = 0;
};

// Restores `copia` into a new database beside the working one under a temporary name (through
// the server's service for a server's database) and checks it: every table holds the rows the
// restore reported, and the rows of the copy's report when it has one; and it is this program's
// database in version `versao`. On failure nothing is left behind. Called while no other station
// is connected: what an earlier restore that died left beside the database is removed first.
Restauracao restauraAoLado(const QString& base, const QString& pastaDados, const db::Login& login,
                           const QString& copia, const QString& versao, const Andamento& andamento = {});
// Drops a restored database that will not be used.
void descarta(const Restauracao& r, const db::Login& login);

// ---- Putting a restored database in place ----------------------------------------------------
// An order to swap, written to the station's settings and carried out by the next start before
// it connects (this process's own attachments cannot all be closed while it runs).
struct Troca {
    qint64 processo = 0; // the program that ordered it, which must have ended first
    QString base; // the working database, as line 1 of config.ini names it
    QString baseArquivo;
    QString provisoriaArquivo;
    QString guardadaArquivo; // where the working database is kept: its name with the date
    QString descricao;       // the copy, for the message after
    // The database it replaces is overwritten and removed once the restored one is in place,
    // instead of kept: after an anonymisation it still holds what was deleted, and the verified
    // copy just made holds everything else. An order file without the line keeps it.
    bool apagaGuardada = false;
};

Troca preparaTroca(const QString& base, const QString& pastaDados, const Restauracao& r,
                   const QString& descricao, const QDateTime& agora = QDateTime::currentDateTime());
bool gravaPedido(const QString& arquivo, const Troca& t);
// False when there is no order in the file (or it cannot be read).
bool lePedido(const QString& arquivo, Troca& t);

struct ResultadoTroca {
    bool ok = false;
    bool feita = false; // the restored database is in place (now or by an earlier run)
    bool guardadaApagada = false; // with apagaGuardada: the database it replaced is gone
    QString erro;                 // with apagaGuardada and feita: why the replaced one stayed
    QStringList conectados; // who kept it from happening
};

// Closes the working database to every attachment (those open get `segundos` to end), renames
// it to the kept name, renames the restored one to its name and opens both again. A swap cut
// short between its two renames is completed. Refused, with nothing changed: an order whose files
// are not beside the working database under the names preparaTroca gives, a restored database
// that does not open as this program's in version `versao`, or attachments that stay (named in
// `conectados`). With apagaGuardada the replaced database is then wiped (platform::wipeFile) and
// not opened again; a failure of that leaves the swap done, the reason in `erro`.
ResultadoTroca troca(const Troca& t, const db::Login& login, const QString& versao, int segundos);

} // namespace copias
