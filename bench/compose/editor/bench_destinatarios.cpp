// "Enviar e-mail para todos contatos listados" on a large list: every listed contact taken as a
// recipient with its values (the editor's list), the opt-outs left out and the spool's recipient
// list and values file written, through the code the contacts page and the editor run; against a
// bare loop that reads the same statement and writes the same two files, in the same run. Also
// the list of strings the editor held before (every row read into the list, a string list per
// recipient) through the same spool writer. Each mode runs in a process of its own, so each peak
// is its own; the peak is taken over a program that shows the list in a grid.
#include "compose/campos_text.h"
#include "compose/editor/campos.h"
#include "compose/editor/descadastro_envio.h"
#include "compose/lista_envio.h"
#include "compose/spool.h"
#include "data/db.h"
#include "data/grid/db_grid.h"
#include "data/grid/entrada_suspensa.h"
#include "data/grid/list_query.h"
#include "data/grid/list_read.h"
#include "data/modules/descadastros.h"
#include "data/modules/modules.h"

#include "support/driver.h"
#include "support/proc_status.h"
#include "support/median.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace {

// The contacts page's list statement, from its data module.
const QStringList Linhas = TDmContatos::linhasDaLista();

// The spool's message files do not matter here.
class SemDocumento : public spool::DocumentExporter {
public:
    bool exportHtml(const QString& path, const QString&, const QString&, QString*) override {
        return spool::writeLines(path, {"<html></html>"});
    }
    bool exportText(const QString& path, int, QString*) override { return spool::writeLines(path, {"texto"}); }
};

qint64 picoKb() {
    return procStatusKb("VmHWM");
}

QByteArray escapa(const QString& s) {
    const QByteArray u = s.toUtf8();
    return QByteArray::fromStdString(spool::campos::escapa(std::string_view(u.constData(), size_t(u.size()))));
}

// One measurement: prints "<ms> <peak before kB> <peak after kB> <bytes of both files> <stall ms>
// <recipients>".
int umModo(const QString& base, const QString& modo, QTextStream& out) {
    db::Database database;
    bench::connect(database, base);
    const QHash<QString, descadastro::Entrada> descadastros = descadastro::todos(database);
    db::Transaction t(database);
    QTemporaryDir dir;
    const QString pasta = dir.path() + "/";
    ListQuery qy(t);
    qy.setLines(Linhas);
    qy.setFields(TDmContatos::camposDaLista());
    QWidget janela;
    janela.resize(900, 600);
    auto* grid = new DbGrid(&janela);
    grid->resize(900, 600);
    grid->setQuery(&qy);
    qy.open();
    grid->setColumns({{"NOME", "Nome"}, {"EMAIL", "E-mail"}, {"TELEFONE", "Telefone"}, {"CIDADE", "Cidade"}});
    janela.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const qint64 antes = picoKb();
    QElapsedTimer ultimoTurno;
    qint64 maiorParada = 0;
    QTimer turnos;
    turnos.setInterval(5);
    QObject::connect(&turnos, &QTimer::timeout, [&] { maiorParada = std::max(maiorParada, ultimoTurno.restart()); });
    turnos.start();
    ultimoTurno.start();
    QElapsedTimer timer;
    timer.start();
    QString erro;
    qint64 destinatarios = 0;
    const QStringList chaves = compose::chavesCampos();
    if (modo == "bare") {
        // What any send must at least do: read the rows and write the list and the values.
        db::Query q(t, Linhas.join('\n'));
        q.open();
        QFile lista(pasta + spool::ListaDeEnvio), campos(pasta + spool::campos::Arquivo);
        lista.open(QIODevice::WriteOnly);
        campos.open(QIODevice::WriteOnly);
        QVector<int> idx;
        for (const compose::CampoContato& c : compose::camposContato())
            idx << q.fieldIndex(c.coluna);
        const int email = q.fieldIndex("EMAIL");
        QByteArray bl, bc("\xEF\xBB\xBF");
        while (q.next()) {
            const QString e = q.value(email).toString();
            if (e.isEmpty() || descadastros.contains(descadastro::normaliza(e))) continue;
            bl += e.toLatin1() + "\r\n";
            bc += escapa(e);
            for (int i : idx) {
                const QVariant v = q.value(i);
                bc += '\t';
                bc += escapa(v.typeId() == QMetaType::QDate ? v.toDate().toString("dd/MM/yyyy") : v.toString());
            }
            bc += "\r\n";
            if (bc.size() > 256 * 1024) {
                lista.write(bl);
                campos.write(bc);
                bl.clear();
                bc.clear();
            }
            ++destinatarios;
        }
        lista.write(bl);
        campos.write(bc);
    } else {
        spool::ListaEnvio lista;
        spool::Mensagem m;
        m.campos = chaves;
        QStringList linhas;
        QList<QStringList> valores;
        std::optional<EntradaSuspensa> suspensa;
        if (modo == "listavo") {
            // As "Listavo_todos" fills the editor's list, and the send writes it: input held, the
            // window painting.
            suspensa.emplace();
            compose::destinatariosDaGrade(grid, true, lista);
            const compose::Separacao s = compose::separa(lista, descadastros);
            m.lista = &lista;
            m.linhasDaLista = s.mantidas;
            m.linhasReduzidas = s.reduzidas;
            m.naoEnviados = s.naoEnviados;
            m.aoAndar = compose::pintaAoAndar();
            m.aParte = listread::executaAParte;
            destinatarios = s.mantidas.size();
        } else {
            // The editor's list as it was: every row read into the list, strings per recipient.
            qy.fetchAll();
            for (int r = 0; r < qy.fetchedCount(); ++r) {
                const QString e = qy.value(r, "EMAIL").toString();
                if (e.isEmpty()) continue;
                linhas << e;
                valores << compose::valoresDaLinha(qy, r);
            }
            const compose::Separacao s = compose::separa(linhas, descadastros);
            m.destinatarios = s.destinatarios;
            m.naoEnviados = s.naoEnviados;
            for (qsizetype i : s.mantidas)
                m.valores << valores.value(i);
            destinatarios = s.destinatarios.size();
        }
        SemDocumento documento;
        if (!spool::Salvar_Email(pasta, m, documento, &erro)) {
            out << "erro: " << erro << "\n";
            return 1;
        }
    }
    const qint64 ms = timer.elapsed();
    maiorParada = std::max(maiorParada, ultimoTurno.elapsed());
    const qint64 bytes = QFileInfo(pasta + spool::ListaDeEnvio).size() + QFileInfo(pasta + spool::campos::Arquivo).size();
    out << ms << ' ' << antes << ' ' << picoKb() << ' ' << bytes << ' ' << maiorParada << ' ' << destinatarios << "\n";
    // The files of each mode, for a comparison by hand: LISTAVO_BENCH_GUARDA=<folder>.
    const QString guarda = qEnvironmentVariable("LISTAVO_BENCH_GUARDA");
    if (!guarda.isEmpty()) {
        QDir().mkpath(guarda);
        for (const QString& f : {spool::ListaDeEnvio, QString::fromLatin1(spool::campos::Arquivo)}) {
            QFile::remove(guarda + "/" + modo + "_" + f);
            QFile::copy(pasta + f, guarda + "/" + modo + "_" + f);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    const QString bin = bench::useEngine();
    if (args.isEmpty()) {
        out << "uso: LISTAVO_BIN=<build>/bin bench_destinatarios <base com contatos> [repetições] [modos, ex.: "
               "bare,listavo,strings]\n";
        return 2;
    }
    if (args.size() == 3 && args[1] == "--modo") return umModo(args[0], args[2], out);

    const int reps = args.value(1, "1").toInt();
    const QStringList modos = args.value(2, "bare,listavo,strings").split(',', Qt::SkipEmptyParts);
    {
        // One contact in a thousand on the opt-out list, so that the separation has work to do.
        db::Database database;
        bench::connect(database, args[0]);
        db::Transaction t(database);
        db::Query q(t, "select first 1 1 from descadastros");
        q.open();
        const bool tem = q.next();
        q.close();
        if (!tem) {
            db::Query e(t, "select email from contatos where mod(cod_contato, 1000) = 7 and email <> ''");
            e.open();
            QStringList emails;
            while (e.next())
                emails << e.value(0).toString();
            e.close();
            t.commit();
            for (const QString& x : emails)
                descadastro::adiciona(database, x, descadastro::MotivoPedido, "bench");
        }
    }
    QHash<QString, QVector<double>> tempo, memoria, parada;
    QHash<QString, qint64> bytes, quantos;
    for (int r = 0; r < reps; ++r)
        for (const QString& m : modos) {
            const bench::Child c = bench::runChild({args[0], "--modo", m});
            const QStringList& v = c.fields;
            if (v.size() != 6) {
                out << m << ": " << v.join(' ') << c.errors << "\n";
                return 1;
            }
            tempo[m] << v[0].toDouble();
            memoria[m] << (v[2].toDouble() - v[1].toDouble()) / 1024.0;
            bytes[m] = v[3].toLongLong();
            parada[m] << v[4].toDouble();
            quantos[m] = v[5].toLongLong();
        }
    const double base = median(tempo.value("bare", {1}));
    out << "every listed contact as a recipient (median of " << reps << "):\n";
    for (const QString& m : modos)
        out << "  ratio " << QString::number(median(tempo[m]) / base, 'f', 2) << " " << m << " vs bare: "
            << QString::number(median(tempo[m]), 'f', 0) << " ms vs " << QString::number(base, 'f', 0)
            << " ms; peak over idle +" << QString::number(median(memoria[m]), 'f', 1) << " MiB; longest stall "
            << QString::number(median(parada[m]), 'f', 0) << " ms; " << quantos[m] << " recipients; files "
            << bytes[m] / 1024 << " KiB\n";
    return 0;
}
