/*
 * Makes verified backup copies of a database and brings one back in two stages. To copy, faz backs
 * up to a temporary file, restores that into a throwaway database, counts its rows and then gives
 * the copy its final name, with a text report beside it that descreve reads later. To go back,
 * restauraAoLado builds and checks a database beside the working one, preparaTroca names the files
 * of the exchange, gravaPedido and lePedido carry that order through a file, and troca does the
 * renames; descarta drops a restored database that will not be used. What lasts between calls lies
 * in file names, reports and settings, not in memory.
 */
#include "data/copias/copias.h"

#include "data/criacao.h"
#include "platform/platform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

namespace copias {
namespace {

// Fixed width with the largest unit first, so comparing two stamps as text compares them in time;
// poda relies on it. It has no colon, which Windows refuses in file names. The two patterns that
// look for it in names, in padraoDasCopias and dataDoNome, must change with it.
constexpr const char* kCarimbo = "yyyy-MM-dd_HH-mm-ss";
// Written by textoDoRelatorio and parsed by descreve: changing it makes the date in existing
// reports unreadable, and descreve then falls back to the file name.
constexpr const char* kDataRelatorio = "dd/MM/yyyy HH:mm:ss";
// A report is a small text of the program's; a bigger file, or more tables than a database of
// this program has, is not one.
constexpr qint64 kRelatorioMaximo = 64 * 1024;
constexpr int kTabelasMaximo = 1000;
// A station that died holding the lock of a shared folder of copies lets go after this long.
constexpr int kTravaVelha = 6 * 60 * 60 * 1000;
// How many times the kept database is opened again, a fifth of a second apart.
constexpr int kTentativasDeAbrir = 10;
// The backup file takes about this share of the database file (8 KiB pages, text columns).
constexpr double kParteDaBase = 0.45;

// Drops the carriage returns, so files with either line ending read alike. Text ending in a
// newline gives a last empty line, and empty input gives one empty line, which the callers have to
// tolerate.
QStringList linhasDe(const QByteArray& bytes) {
    QString texto = QString::fromUtf8(bytes);
    texto.remove(QLatin1Char('\r'));
    return texto.split(QLatin1Char('\n'));
}

// For a remote name the part up to the first colon goes, so "servidor:C:\dados\agenda.fdb" leaves
// "C:\dados\agenda.fdb", and then "agenda.fdb". The backslashes are turned because the path may be
// the server's, and QFileInfo does not split on them on each platform.
QString nomeDoArquivo(const QString& base) {
    QString caminho = db::nomeRemoto(base) ? base.mid(base.indexOf(QLatin1Char(':')) + 1) : base;
    caminho.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(caminho).fileName();
}

// Drops just the last extension: "agenda.v2.fdb" gives "agenda.v2". A name with nothing before its
// dot, such as ".fdb", would give an empty prefix, so "base" stands in. Databases with the same
// file name in different folders share this prefix, and so share their copies when kept in one
// folder.
QString radical(const QString& base) {
    const QString r = QFileInfo(nomeDoArquivo(base)).completeBaseName();
    return r.isEmpty() ? QStringLiteral("base") : r;
}

// The program's copies of one database: "<radical>_<date and time>[_<n>].fbk".
QRegularExpression padraoDasCopias(const QString& base) {
    // Anchored at both ends, and the digits must follow the prefix at once: the copies of "agenda"
    // do not take in those of "agenda_velha". The prefix is escaped because a file name may hold
    // characters with a meaning in a pattern, such as a dot or parentheses.
    return QRegularExpression(
        QStringLiteral("^%1_(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(?:_(\\d{1,4}))?\\.fbk$")
            .arg(QRegularExpression::escape(radical(base))));
}

// Takes the stamp from the end of the name whatever the prefix, since the database is not known
// here. A name without a stamp, or with an impossible one such as month 13, gives an invalid date,
// which descreve tests for.
QDateTime dataDoNome(const QString& arquivo) {
    static const QRegularExpression carimbo(
        QStringLiteral("_(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(?:_\\d{1,4})?\\.fbk$"));
    const QRegularExpressionMatch m = carimbo.match(QFileInfo(arquivo).fileName());
    return m.hasMatch() ? QDateTime::fromString(m.captured(1), QString::fromLatin1(kCarimbo)) : QDateTime();
}

// Writes the whole content under a temporary name and then moves it into place, so a full disk
// does not leave half a file under the final name. The caller gets false and a text in erro; the
// temporary file is removed on failure.
bool escreveNoLugar(const QString& arquivo, const QByteArray& conteudo, QString* erro) {
    const QString provisorio = db::nomeProvisorio(arquivo);
    QFile f(provisorio);
    // The flush is part of the test because write may only have filled a buffer: a disk error can
    // show up as late as here. The error text is taken before close and remove.
    if (!f.open(QIODevice::NewOnly) || f.write(conteudo) != conteudo.size() || !f.flush()) {
        *erro = QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString());
        f.close();
        QFile::remove(provisorio);
        return false;
    }
    f.close();
    try {
        db::poeNoLugar(provisorio, arquivo);
    } catch (const db::Error& e) {
        QFile::remove(provisorio);
        *erro = e.text();
        return false;
    }
    return true;
}

// The name and login must be set before connect. It returns the same object it was given, so a
// call can be chained, as in conecta(d, nome, login).drop(); the caller still owns it.
db::Database& conecta(db::Database& base, const QString& nome, const db::Login& login) {
    base.databaseName = nome;
    base.login = login;
    base.connect();
    return base;
}

// The first value of a select on a transaction of its own (null when it gives no row).
QVariant primeiro(db::Database& base, const QString& sql) {
    db::Transaction t(base);
    db::Query q(t, sql);
    q.open();
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.close();
    t.commit();
    return v;
}

// Rows with a code of zero or below are left out, so this can be less than the row count of
// CONTATOS that contaLinhas gives.
qint64 contaContatos(db::Database& base) {
    return primeiro(base, QStringLiteral("select count(*) from contatos where cod_contato > 0")).toLongLong();
}

// The schema version is kept as text in option 0. With no such row the null becomes an empty
// string, which restauraAoLado and troca then compare with the expected version like any other.
QString versaoDe(db::Database& base) {
    return primeiro(base, QStringLiteral("select valor from opcoes where cod_opcao = 0")).toString();
}

// Removes a database that will not be used: through the engine when it opens, else the file.
void apaga(const QString& nome, const QString& arquivo, const db::Login& login) {
    // Two names for one database: nome is what the engine opens, arquivo the path this station
    // sees, and they differ when a server holds it. A database that is damaged or was never
    // finished may not open, hence the plain removal; its result is not reported.
    try {
        db::Database d;
        conecta(d, nome, login).drop();
    } catch (const db::Error&) {
        QFile::remove(arquivo);
    }
}

// Compares the rows counted in a restored database with what the restore (and, when known,
// the backup) reported. Empty when they agree, else what differs.
QString confere(const db::Contagens& contadas, const db::Contagens& restauradas,
                const db::Contagens& escritas) {
    // First the tables the restore reported must exist; the pass after this one goes the other
    // way, from the tables counted. The first difference found ends the comparison.
    for (auto it = restauradas.cbegin(); it != restauradas.cend(); ++it)
        if (!contadas.contains(it.key()))
            return QStringLiteral("a tabela %1 não existe na cópia restaurada.").arg(it.key());
    for (auto it = contadas.cbegin(); it != contadas.cend(); ++it) {
        // A table the restore did not mention counts as 0 rows: an empty one agrees, while one
        // with 3 rows is reported as 0 in the copy and 3 restored.
        const qint64 lidas = restauradas.value(it.key(), 0);
        if (it.value() != lidas)
            return QStringLiteral("a tabela %1 tem %2 linha(s) na cópia e %3 depois de restaurada.")
                .arg(it.key())
                .arg(lidas)
                .arg(it.value());
    }
    // Empty means the backup's own counts are not known, as for a copy without a readable report;
    // the two passes above are then the whole check.
    if (escritas.isEmpty()) return {};
    for (auto it = escritas.cbegin(); it != escritas.cend(); ++it) {
        if (!contadas.contains(it.key()))
            return QStringLiteral("a tabela %1 não existe na cópia restaurada.").arg(it.key());
        if (contadas.value(it.key()) != it.value())
            return QStringLiteral("a tabela %1 tem %2 linha(s) na base de dados e %3 na cópia restaurada.")
                .arg(it.key())
                .arg(it.value())
                .arg(contadas.value(it.key()));
    }
    // The pass above looked up the backup's tables in the restored database. This one catches the
    // opposite, a restored table that the backup did not list, even when it is empty.
    for (auto it = contadas.cbegin(); it != contadas.cend(); ++it)
        if (!escritas.contains(it.key()))
            return QStringLiteral("a tabela %1 da cópia restaurada não foi copiada da base de dados.")
                .arg(it.key());
    return {};
}

// descreve finds its data by the exact texts "Feita em: ", "Contatos: " and "Tabela<tab>Linhas",
// so those must change in both places. The table rows come last because descreve takes what
// follows that heading as rows. A contatos of -1 (no such table) is written as it is and refused
// on reading.
QByteArray textoDoRelatorio(const QString& base, const QDateTime& quando, qint64 contatos,
                            const db::Contagens& linhas) {
    QString t = QStringLiteral("Cópia de segurança do Listavo\r\n");
    t += QStringLiteral("Base de dados: %1\r\n").arg(base);
    t += QStringLiteral("Feita em: %1\r\n").arg(quando.toString(QString::fromLatin1(kDataRelatorio)));
    t += QStringLiteral(
        "Verificada: restaurada numa base provisória, com as mesmas linhas em cada tabela.\r\n");
    t += QStringLiteral("Contatos: %1\r\n\r\nTabela\tLinhas\r\n").arg(contatos);
    for (auto it = linhas.cbegin(); it != linhas.cend(); ++it)
        t += it.key() + QLatin1Char('\t') + QString::number(it.value()) + QStringLiteral("\r\n");
    return t.toUtf8();
}

} // namespace

// ---- Settings ------------------------------------------------------------------------------

Ajustes leAjustes(const QString& arquivo) {
    // Starts from the defaults of Ajustes and replaces just what reads well: a missing file, a
    // number outside kManterMinimo to kManterMaximo or an unknown mode leaves the default. The
    // lines go by position: folder, number to keep, mode. The folder is not trimmed, unlike the
    // other two.
    Ajustes a;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return a;
    const QStringList linhas = linhasDe(f.read(kRelatorioMaximo));
    a.pasta = linhas.value(0);
    bool ok = false;
    const int n = linhas.value(1).trimmed().toInt(&ok);
    if (ok && n >= kManterMinimo && n <= kManterMaximo) a.manter = n;
    const QString modo = linhas.value(2).trimmed().toLower();
    if (modo == QLatin1String("desligada"))
        a.automatica = Automatica::Desligada;
    else if (modo == QLatin1String("semanal"))
        a.automatica = Automatica::Semanal;
    return a;
}

// Writes the three lines in the order leAjustes reads them. QSaveFile keeps the old settings until
// commit, and commit returns false if a write before it failed, so the write needs no test of its
// own.
bool gravaAjustes(const QString& arquivo, const Ajustes& a) {
    const char* modo = a.automatica == Automatica::Desligada ? "desligada"
                       : a.automatica == Automatica::Semanal ? "semanal"
                                                             : "diaria";
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write((a.pasta + QStringLiteral("\r\n") + QString::number(a.manter) + QStringLiteral("\r\n") +
             QString::fromLatin1(modo) + QStringLiteral("\r\n"))
                .toUtf8());
    return f.commit();
}

QString pastaPadrao(const QString& pastaDados, bool instalado, const QString& dadosDoUsuario) {
    if (instalado) return QDir(dadosDoUsuario).filePath(QStringLiteral("copias"));
    // cleanPath takes off a trailing slash. Without that, path() of "D:/app/dados/" would be the
    // data folder itself; with it the result is "D:/app/copias", beside the data and not inside
    // it.
    const QString dados = QDir::cleanPath(QDir(pastaDados).absolutePath());
    return QDir(QFileInfo(dados).path()).filePath(QStringLiteral("copias"));
}

// ---- The copies in a folder -------------------------------------------------------------------

QString nomeDaCopia(const QString& base, const QDateTime& quando) {
    // For "agenda.fdb" this gives "agenda_", the stamp and ".fbk", the form padraoDasCopias
    // recognises. Two calls within one second give the same name; faz adds the number that tells
    // them apart.
    return radical(base) + QLatin1Char('_') + quando.toString(QString::fromLatin1(kCarimbo)) +
           QStringLiteral(".fbk");
}

// "x.fbk" and "x.FBK" both give "x.txt". A name without that ending keeps its whole self and gains
// ".txt".
QString relatorioDe(const QString& copia) {
    QString r = copia;
    if (r.endsWith(QLatin1String(".fbk"), Qt::CaseInsensitive)) r.chop(4);
    return r + QStringLiteral(".txt");
}

// Does not fail: a report that is missing, too big or damaged leaves the fields it would have
// filled at their defaults. An empty linhas tells restauraAoLado that there are no counts to
// compare with.
Copia descreve(const QString& arquivo) {
    Copia c;
    c.arquivo = arquivo;
    QFile f(relatorioDe(arquivo));
    if (f.open(QIODevice::ReadOnly) && f.size() <= kRelatorioMaximo) {
        bool tabelas = false;
        for (const QString& linha : linhasDe(f.readAll())) {
            if (tabelas) {
                const QStringList partes = linha.split(QLatin1Char('\t'));
                bool ok = false;
                const qint64 n = partes.value(1).toLongLong(&ok);
                // A line that is not a name, a tab and a number of zero or more is skipped, among
                // them the empty one after the last line ending. The limit on tables bounds what a
                // foreign text can put in the map.
                if (partes.size() == 2 && ok && n >= 0 && c.linhas.size() < kTabelasMaximo)
                    c.linhas.insert(partes[0], n);
            } else if (linha.startsWith(QLatin1String("Feita em: "))) {
                c.feitaEm =
                    QDateTime::fromString(linha.mid(10).trimmed(), QString::fromLatin1(kDataRelatorio));
            } else if (linha.startsWith(QLatin1String("Contatos: "))) {
                bool ok = false;
                const qint64 n = linha.mid(10).trimmed().toLongLong(&ok);
                if (ok && n >= 0) c.contatos = n;
            } else if (linha == QLatin1String("Tabela\tLinhas")) {
                tabelas = true;
            }
        }
    }
    // The date comes from the report, else from the stamp in the name, else from the file's last
    // change. The last can mislead for a file that was edited, so it is tried at the end.
    if (!c.feitaEm.isValid()) c.feitaEm = dataDoNome(arquivo);
    if (!c.feitaEm.isValid()) c.feitaEm = QFileInfo(arquivo).lastModified();
    return c;
}

// Lists the copies of whatever database, newest first. The directory gives them by name and the
// sort is stable, so copies of the same date stay in name order. A folder that does not exist
// gives an empty list.
QList<Copia> lista(const QString& pasta) {
    QList<Copia> copias;
    const QFileInfoList arquivos =
        QDir(pasta).entryInfoList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Name);
    for (const QFileInfo& a : arquivos)
        copias << descreve(a.absoluteFilePath());
    std::stable_sort(copias.begin(), copias.end(),
                     [](const Copia& a, const Copia& b) { return a.feitaEm > b.feitaEm; });
    return copias;
}

// lista is newest first, so the first name that fits this database is its latest copy. With none,
// the date returned is invalid.
QDateTime ultima(const QString& pasta, const QString& base) {
    const QRegularExpression padrao = padraoDasCopias(base);
    for (const Copia& c : lista(pasta))
        if (padrao.match(QFileInfo(c.arquivo).fileName()).hasMatch()) return c.feitaEm;
    return {};
}

// Keeps the newest `manter` copies of this database and removes the rest with their reports,
// returning the copies really removed. Files whose names do not fit the pattern are neither
// counted nor touched. Age is judged by the name alone, so a changed report or file date does not
// alter what goes.
QStringList poda(const QString& pasta, const QString& base, int manter) {
    const QRegularExpression padrao = padraoDasCopias(base);
    struct Achada {
        QString nome, carimbo;
        int numero;
    };
    QList<Achada> achadas;
    for (const QString& nome : QDir(pasta).entryList({QStringLiteral("*.fbk")}, QDir::Files)) {
        const QRegularExpressionMatch m = padrao.match(nome);
        // A name without a number gives an empty capture, which toInt makes 0: it ranks as older
        // than "_2" of the same second. As integers, "_10" is newer than "_9", which text order
        // would reverse.
        if (m.hasMatch()) achadas.append({nome, m.captured(1), m.captured(2).toInt()});
    }
    std::sort(achadas.begin(), achadas.end(), [](const Achada& a, const Achada& b) {
        return a.carimbo != b.carimbo ? a.carimbo > b.carimbo : a.numero > b.numero;
    });
    QStringList removidas;
    const QDir dir(pasta);
    // With 5 copies found and manter 3, indexes 3 and 4 go. Zero or a negative manter starts at
    // index 0 and so takes them all.
    for (qsizetype i = qMax(manter, 0); i < achadas.size(); ++i) {
        const QString arquivo = dir.filePath(achadas[i].nome);
        // The report goes only after its copy is gone: a copy that cannot be removed, for instance
        // because it is open, keeps its counts.
        if (QFile::remove(arquivo)) {
            QFile::remove(relatorioDe(arquivo));
            removidas << arquivo;
        }
    }
    return removidas;
}

// ---- Making a copy -------------------------------------------------------------------------

Resultado faz(const QString& base, const db::Login& login, const QString& pasta, int manter,
              const Andamento& andamento, const QDateTime& agora) {
    Resultado r;
    const auto avisa = [&](Fase f, qint64 milesimos) {
        // Progress is in thousandths. The limits are applied here because the callbacks below
        // compute from estimated sizes and can pass 1000. andamento may be empty.
        if (andamento) andamento(f, int(qBound(qint64(0), milesimos, qint64(1000))));
    };
    if (!QDir().mkpath(pasta)) {
        r.erro = QStringLiteral("Não foi possível criar a pasta das cópias %1.").arg(pasta);
        return r;
    }
    // One run at a time per folder, also between stations that share it. tryLock(0) does not wait,
    // and the lock is let go when this object leaves scope, whichever return is taken. It must be
    // held before the leftovers are removed, or the files of a run still going could be deleted.
    QLockFile trava(QDir(pasta).filePath(QStringLiteral(".copias.trava")));
    trava.setStaleLockTime(kTravaVelha);
    if (!trava.tryLock(0)) {
        r.erro = trava.error() == QLockFile::LockFailedError
                     ? QStringLiteral("Outra cópia de segurança está sendo feita na pasta %1.").arg(pasta)
                     : QStringLiteral("Não foi possível gravar na pasta das cópias %1.").arg(pasta);
        return r;
    }
    // What a run that died left (it held the lock, now ours) goes first.
    const QDir dir(pasta);
    for (const QString& resto : dir.entryList({QStringLiteral("*.criando-*")}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(resto));

    QString final = dir.filePath(nomeDaCopia(base, agora));
    // A second copy within the same second gets "_2", the next "_3". A report left without its
    // copy also counts as a name taken, so it is not overwritten.
    for (int n = 2; QFileInfo::exists(final) || QFileInfo::exists(relatorioDe(final)); ++n)
        final = dir.filePath(
            nomeDaCopia(base, agora).replace(QLatin1String(".fbk"), QStringLiteral("_%1.fbk").arg(n)));
    const QString provisoria = db::nomeProvisorio(final);
    const QString verificacao =
        db::nomeProvisorio(dir.filePath(radical(base) + QStringLiteral(".verificacao.fdb")));

    // The size of the last copy of this database, else a share of the database's, tells how far
    // the backup is.
    qint64 estimativa = 0;
    const QRegularExpression padrao = padraoDasCopias(base);
    // The list is newest first, so the first match is the last copy made and the loop can stop
    // there.
    for (const Copia& c : lista(pasta))
        if (padrao.match(QFileInfo(c.arquivo).fileName()).hasMatch()) {
            estimativa = QFileInfo(c.arquivo).size();
            break;
        }
    QElapsedTimer relogio;
    try {
        if (estimativa <= 0) {
            if (!db::nomeRemoto(base)) {
                // A database file of 100,000,000 bytes is expected to give a backup of about
                // 45,000,000. For a remote one the file may not be visible from here, so the
                // branch below asks the engine for its pages times the page size.
                estimativa = qint64(double(QFileInfo(base).size()) * kParteDaBase);
            } else {
                db::Database d;
                const QVariant bytes =
                    primeiro(conecta(d, base, login),
                             QStringLiteral("select mon$pages * mon$page_size from mon$database"));
                estimativa = qint64(bytes.toDouble() * kParteDaBase);
            }
        }
        // The estimate is a divisor below; an empty file or a null answer would make it 0.
        estimativa = qMax<qint64>(estimativa, 1);

        relogio.start();
        avisa(Fase::Copiando, 0);
        db::Contagens escritas;
        {
            db::Servico servico(base, login);
            escritas = servico.copia(provisoria, [&](qint64 b) {
                // With an estimate of 45,000,000 bytes, 22,500,000 written show as 500. At
                // 50,000,000 the sum gives 1111 and is held at 990, so the full mark waits until
                // copia has returned.
                avisa(Fase::Copiando, qMin<qint64>(b * 1000 / estimativa, 990));
            });
        }
        avisa(Fase::Copiando, 1000);
        r.msCopia = relogio.elapsed();

        // Verified on this station's own engine, whatever engine serves the database.
        relogio.restart();
        avisa(Fase::Verificando, 0);
        // Here the size is known, since the restore reads the file just written; at least 1, again
        // as a divisor. Reading goes up to 950 and leaves the rest for counting the rows.
        const qint64 tamanho = qMax<qint64>(QFileInfo(provisoria).size(), 1);
        db::Contagens restauradas;
        {
            db::Servico local(verificacao, login);
            restauradas = local.restaura(provisoria, verificacao,
                                         [&](qint64 b) { avisa(Fase::Verificando, b * 950 / tamanho); });
        }
        db::Contagens contadas;
        // -1 means that there is no CONTATOS table to count, as distinct from a table with no
        // contacts.
        qint64 contatos = -1;
        {
            db::Database d;
            conecta(d, verificacao, login);
            contadas = db::contaLinhas(d);
            if (contadas.contains(QStringLiteral("CONTATOS"))) contatos = contaContatos(d);
            // The counts are all that is needed from the restored database, so it is dropped
            // before the comparison, whose early return then leaves nothing of it behind.
            d.drop();
        }
        avisa(Fase::Verificando, 1000);
        r.msVerificacao = relogio.elapsed();
        // Three counts must agree: the rows the backup wrote, the rows the restore read and the
        // rows found by counting in the restored database.
        const QString diferenca = confere(contadas, restauradas, escritas);
        if (!diferenca.isEmpty()) {
            QFile::remove(provisoria);
            r.erro = QStringLiteral(
                         "A cópia de segurança não confere com a base de dados: %1 Ela não foi guardada.")
                         .arg(diferenca);
            return r;
        }
        QString erro;
        // The report goes into place before the copy. The copy gets its final name as the last
        // step, so by the time lista can find it under that name it has been verified and its
        // report is there.
        if (!escreveNoLugar(relatorioDe(final), textoDoRelatorio(base, agora, contatos, contadas), &erro)) {
            QFile::remove(provisoria);
            r.erro = erro;
            return r;
        }
        db::poeNoLugar(provisoria, final);
        r.copia.arquivo = final;
        r.copia.feitaEm = agora;
        r.copia.contatos = contatos;
        r.copia.linhas = contadas;
    } catch (const db::Error& e) {
        QFile::remove(provisoria);
        // Reached when the restore or the counting failed part way. The verification database is a
        // local path, so its engine name and its file name are the same.
        if (QFileInfo::exists(verificacao)) apaga(verificacao, verificacao, login);
        r.erro = QStringLiteral("A cópia de segurança não pôde ser feita.\r\r%1").arg(e.text());
        return r;
    }
    // Pruning comes after the new copy is in place: the failures above have returned, so a run
    // that fails costs no older copy. The new one counts among those kept.
    poda(pasta, base, manter);
    r.ok = true;
    return r;
}

// ---- Restoring -----------------------------------------------------------------------------

QString arquivoDaBase(const QString& base, const QString& pastaDados) {
    // A server's path means nothing on this station. With pastaDados "Z:/dados",
    // "servidor:D:\dados\agenda.fdb" becomes "Z:/dados/agenda.fdb": the data folder must be that
    // same folder as seen from here.
    if (!db::nomeRemoto(base)) return base;
    return QDir(pastaDados).filePath(nomeDoArquivo(base));
}

// The way back from arquivoDaBase: the folder part of base, server included, with the other file's
// name. "servidor:D:\dados\agenda.fdb" and "Z:/dados/nova.fdb" give "servidor:D:\dados\nova.fdb".
// Both kinds of slash are looked for, since the server may run on another system.
QString nomeNoMotor(const QString& base, const QString& arquivoAoLado) {
    if (!db::nomeRemoto(base)) return arquivoAoLado;
    const qsizetype fim = qMax(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    return base.left(fim + 1) + QFileInfo(arquivoAoLado).fileName();
}

// Restores the copy to a new database in the working one's folder, so that troca needs renames and
// not a copy across disks. The working database is not changed here. On success the caller owns
// the new one and passes it on to preparaTroca or to descarta; on failure it is removed here.
Restauracao restauraAoLado(const QString& base, const QString& pastaDados, const db::Login& login,
                           const QString& copia, const QString& versao, const Andamento& andamento) {
    Restauracao r;
    // What a restore that died left beside the database: nobody else is connected now, so no
    // other station is restoring.
    const QFileInfo atual(arquivoDaBase(base, pastaDados));
    for (const QString& resto :
         atual.dir().entryList({atual.fileName() + QStringLiteral(".criando-*")}, QDir::Files | QDir::Hidden))
        QFile::remove(atual.dir().filePath(resto));
    r.provisoriaArquivo = db::nomeProvisorio(atual.filePath());
    // One file under two names: provisoria for the engine, which creates and opens it, and
    // provisoriaArquivo for the checks and renames done from this station.
    r.provisoria = nomeNoMotor(base, r.provisoriaArquivo);
    const qint64 tamanho = qMax<qint64>(QFileInfo(copia).size(), 1);
    // Every refusal below goes through here, so that a rejected database does not stay on disk. A
    // connection to it must be closed first, hence the disconnect before the calls made while d is
    // in scope.
    const auto falha = [&](const QString& erro) {
        apaga(r.provisoria, r.provisoriaArquivo, login);
        r.erro = erro;
        return r;
    };
    try {
        db::Contagens restauradas;
        {
            db::Servico servico(r.provisoria, login);
            restauradas = servico.restaura(copia, r.provisoria, [&](qint64 b) {
                if (andamento) andamento(Fase::Restaurando, int(qMin<qint64>(b * 950 / tamanho, 950)));
            });
        }
        // The server made the file; the swap renames it where this station sees it.
        if (!QFileInfo::exists(r.provisoriaArquivo))
            return falha(
                QStringLiteral("A base de dados restaurada pelo servidor não aparece na pasta de dados "
                               "desta estação (%1, a 2ª linha do arquivo de configuração), onde ela "
                               "precisa ser renomeada para substituir a atual.")
                    .arg(pastaDados));
        db::Database d;
        conecta(d, r.provisoria, login);
        r.linhas = db::contaLinhas(d);
        // Tested before the two selects that follow: on a foreign database they would fail with an
        // engine message about an unknown table, where this says plainly what is wrong.
        if (!r.linhas.contains(QStringLiteral("CONTATOS")) || !r.linhas.contains(QStringLiteral("OPCOES"))) {
            d.disconnect();
            return falha(
                QStringLiteral("O arquivo %1 não é uma cópia de uma base de dados do Listavo.").arg(copia));
        }
        const QString v = versaoDe(d);
        r.contatos = contaContatos(d);
        d.disconnect();
        if (v != versao)
            return falha(
                QStringLiteral(
                    "A cópia é de uma base de dados da versão \"%1\"; este programa usa a versão %2.")
                    .arg(v, versao));
        const Copia descrita = descreve(copia);
        // The restored rows are first held against what the restore reported, which works for a
        // copy with no report. When the report lists tables, the second call adds the counts taken
        // when the copy was made, and so notices a copy and a report that do not belong together.
        QString diferenca = confere(r.linhas, restauradas, {});
        if (diferenca.isEmpty() && !descrita.linhas.isEmpty())
            diferenca = confere(r.linhas, restauradas, descrita.linhas);
        if (!diferenca.isEmpty())
            return falha(QStringLiteral("A cópia restaurada não confere: %1").arg(diferenca));
    } catch (const db::Error& e) {
        return falha(QStringLiteral("A cópia não pôde ser restaurada.\r\r%1").arg(e.text()));
    }
    if (andamento) andamento(Fase::Restaurando, 1000);
    r.ok = true;
    return r;
}

// Nothing to remove when the restore did not get as far as naming its database. The removal goes
// through the engine under provisoria and falls back to the file.
void descarta(const Restauracao& r, const db::Login& login) {
    if (!r.provisoria.isEmpty()) apaga(r.provisoria, r.provisoriaArquivo, login);
}

// ---- Putting a restored database in place ----------------------------------------------------

Troca preparaTroca(const QString& base, const QString& pastaDados, const Restauracao& r,
                   const QString& descricao, const QDateTime& agora) {
    Troca t;
    t.base = base;
    t.baseArquivo = arquivoDaBase(base, pastaDados);
    t.provisoriaArquivo = r.provisoriaArquivo;
    const QFileInfo info(t.baseArquivo);
    // The extension is put back after the stamp: "agenda.fdb" is kept as "agenda_substituida_",
    // the stamp and ".fdb". A name without an extension gets no trailing dot. troca accepts the
    // kept file only with this prefix, so the two must change together.
    const QString sufixo = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    t.guardadaArquivo = info.dir().filePath(info.completeBaseName() + QStringLiteral("_substituida_") +
                                            agora.toString(QString::fromLatin1(kCarimbo)) + sufixo);
    t.descricao = descricao;
    return t;
}

// One "key=value" line per field, the form lePedido reads. QSaveFile makes it whole or not at all:
// an order cut in half could name the wrong files. The wipe of the replaced database is written
// just when asked for, so its absence means no.
bool gravaPedido(const QString& arquivo, const Troca& t) {
    QString texto =
        QStringLiteral("processo=%1\r\nbase=%2\r\narquivo=%3\r\nprovisoria=%4\r\nguardada=%5\r\ncopia=%6\r\n")
            .arg(QString::number(t.processo), t.base, t.baseArquivo, t.provisoriaArquivo, t.guardadaArquivo,
                 t.descricao);
    if (t.apagaGuardada) texto += QStringLiteral("apagar_guardada=1\r\n");
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(texto.toUtf8());
    return f.commit();
}

// Reads into a local order and assigns t at the end, so t is unchanged when this returns false.
// Unknown keys and lines without "=" are passed over. It checks that the names are there, not that
// they make sense together: troca does that.
bool lePedido(const QString& arquivo, Troca& t) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kRelatorioMaximo) return false;
    Troca lida;
    for (const QString& linha : linhasDe(f.readAll())) {
        // Splits at the first "=" so that a value may hold others, as a path can.
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0) continue;
        const QString chave = linha.left(igual), valor = linha.mid(igual + 1);
        if (chave == QLatin1String("processo"))
            lida.processo = valor.toLongLong();
        else if (chave == QLatin1String("base"))
            lida.base = valor;
        else if (chave == QLatin1String("arquivo"))
            lida.baseArquivo = valor;
        else if (chave == QLatin1String("provisoria"))
            lida.provisoriaArquivo = valor;
        else if (chave == QLatin1String("guardada"))
            lida.guardadaArquivo = valor;
        else if (chave == QLatin1String("copia"))
            lida.descricao = valor;
        else if (chave == QLatin1String("apagar_guardada"))
            lida.apagaGuardada = valor == QLatin1String("1");
    }
    // The process number and the description may be missing; without one of these four names there
    // is no exchange to make.
    if (lida.base.isEmpty() || lida.baseArquivo.isEmpty() || lida.provisoriaArquivo.isEmpty() ||
        lida.guardadaArquivo.isEmpty())
        return false;
    t = lida;
    return true;
}

// Puts the restored database in the working one's place with two renames: working to kept, then
// restored to working. Which of the three files exist tells how far an earlier call got, so the
// same order can be given again after an interruption. On failure erro says why; conectados is
// filled when other stations hold the database.
ResultadoTroca troca(const Troca& t, const db::Login& login, const QString& versao, int segundos) {
    ResultadoTroca r;
    // The replaced database, closed to every attachment, goes for good.
    const auto apaga = [&t](ResultadoTroca& res) {
        QString erro;
        // A file already gone counts as wiped, so repeating the order succeeds. A wipe that fails
        // puts its text in erro but does not undo the exchange: the result can be ok with
        // guardadaApagada false.
        res.guardadaApagada =
            !QFileInfo::exists(t.guardadaArquivo) || platform::wipeFile(t.guardadaArquivo, &erro);
        if (!res.guardadaApagada) res.erro = erro;
    };
    const QFileInfo base(t.baseArquivo), provisoria(t.provisoriaArquivo), guardada(t.guardadaArquivo);
    // Only the names preparaTroca gives, beside the working database: an order in a settings
    // file renames nothing else.
    const QString pasta = base.absolutePath();
    // A local base must be the very file to be renamed. A remote one holds the server's path,
    // which cannot equal this station's, so there the file names are compared.
    if (provisoria.absolutePath() != pasta || guardada.absolutePath() != pasta ||
        !provisoria.fileName().startsWith(base.fileName() + QStringLiteral(".criando-")) ||
        !guardada.fileName().startsWith(base.completeBaseName() + QStringLiteral("_substituida_")) ||
        (db::nomeRemoto(t.base) ? nomeDoArquivo(t.base) != base.fileName() : t.base != t.baseArquivo)) {
        r.erro = QStringLiteral("O pedido de restauração não corresponde à base de dados %1.").arg(t.base);
        return r;
    }
    const QString nomeProvisoria = nomeNoMotor(t.base, t.provisoriaArquivo);
    const QString nomeGuardada = nomeNoMotor(t.base, t.guardadaArquivo);
    // Taken once, before anything moves: the choices below depend on the state at the start and
    // not on what the renames change.
    const bool temBase = base.exists(), temProvisoria = provisoria.exists(), temGuardada = guardada.exists();
    try {
        db::Servico servico(t.base, login);
        // Ends both the normal exchange and one found already done: the replaced database, still
        // closed under its new name, is wiped or opened again.
        const auto abreGuardada = [&] {
            if (t.apagaGuardada) {
                apaga(r);
                return;
            }
            // The engine may still be letting go of the file it closed a moment ago.
            for (int tentativa = 0; tentativa < kTentativasDeAbrir; ++tentativa) {
                try {
                    servico.abre(nomeGuardada);
                    return;
                } catch (const db::Error&) {
                    QThread::msleep(200);
                }
            }
            // Left closed (or open already): the working database is in place either way.
        };
        // The restored file is gone and a working one is there. With a kept file the exchange was
        // finished, and what may be left is to open or wipe that file.
        if (temBase && !temProvisoria) {
            // Done by an earlier start (cut short before it said so), or given up. An order to
            // wipe the replaced database finds it gone once it is done.
            if (!temGuardada && t.apagaGuardada) {
                r.ok = r.feita = r.guardadaApagada = true;
                return r;
            }
            if (!temGuardada) {
                r.erro =
                    QStringLiteral("A base de dados restaurada %1 não existe mais.").arg(t.provisoriaArquivo);
                return r;
            }
            abreGuardada();
            r.ok = r.feita = true;
            return r;
        }
        // Working missing, restored and kept present: an earlier call stopped between the two
        // renames, and the second remains. The normal start is working and restored present with
        // no kept file. Other combinations are refused, since a rename could then lose a database.
        const bool retoma = !temBase && temProvisoria && temGuardada;
        if (!retoma && !(temBase && temProvisoria && !temGuardada)) {
            r.erro =
                QStringLiteral("Os arquivos da restauração não estão como deviam na pasta %1.").arg(pasta);
            return r;
        }
        {
            db::Database d;
            conecta(d, nomeProvisoria, login);
            // The version is read before the working database is closed, so a wrong one is refused
            // without disturbing anybody. It disconnects here because the file is about to be
            // renamed.
            const QString v = versaoDe(d);
            d.disconnect();
            if (v != versao) {
                r.erro = QStringLiteral("A base de dados restaurada não é da versão %1.").arg(versao);
                return r;
            }
        }
        // When resuming, the working database was closed and renamed by the earlier call, and no
        // file is left under its name to close.
        if (!retoma) {
            try {
                servico.fecha(t.base, segundos);
            } catch (const db::Error& e) {
                // Asks who is connected, to give the operator a more useful message. This may fail
                // too; conectados then stays empty and the first error, from closing, is the one
                // shown.
                try {
                    db::Database d;
                    r.conectados = db::outrasConexoes(conecta(d, t.base, login));
                } catch (const db::Error&) {
                }
                r.erro = r.conectados.isEmpty()
                             ? e.text()
                             : QStringLiteral("Outras estações estão conectadas à base de dados.");
                return r;
            }
            if (!QFile::rename(t.baseArquivo, t.guardadaArquivo)) {
                // Nothing has moved yet, but the database is closed: without this the stations
                // could not come back to it.
                servico.abre(t.base);
                r.erro = QStringLiteral("Não foi possível renomear %1 para %2.")
                             .arg(t.baseArquivo, t.guardadaArquivo);
                return r;
            }
        }
        try {
            db::poeNoLugar(t.provisoriaArquivo, t.baseArquivo);
        } catch (const db::Error& e) {
            // Undoes the first rename and reopens the database, which is possible only once it has
            // its own name again. When resuming nothing is put back: the restored and kept files
            // stay as found, and a later call can try the second rename again.
            if (!retoma && QFile::rename(t.guardadaArquivo, t.baseArquivo)) servico.abre(t.base);
            r.erro = e.text();
            return r;
        }
        abreGuardada();
    } catch (const db::Error& e) {
        r.erro = e.text();
        return r;
    }
    // Tells that the exchange itself is done. Whether the replaced database was wiped is told
    // apart, in guardadaApagada.
    r.ok = r.feita = true;
    return r;
}

} // namespace copias
