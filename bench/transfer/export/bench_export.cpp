// The list export of a large contact list (CSV, .xls, .xlsx) against a bare loop that reads the
// same statement and writes each row as a line, in the same run; and the peak memory each adds
// to a program that already shows the list in a grid. Every mode runs in a process of its own,
// so that each peak is its own.
#include "data/db.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "data/modules/modules.h"
#include "transfer/export/exportar_grid.h"

#include "support/driver.h"
#include "support/proc_status.h"
#include "support/median.h"
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QLocale>
#include <QTextStream>
#include <QTimer>
#include <algorithm>

namespace {

// The contacts page's list statement, from its data module, optionally cut to `rows` rows.
QStringList linhas(int rows) {
    QStringList l = TDmContatos::linhasDaLista();
    if (rows > 0) l << QStringLiteral("rows %1").arg(rows);
    return l;
}

qint64 picoKb() {
    return procStatusKb("VmHWM");
}

// The file's SHA-256, so that runs of two builds can show their output is the same.
QString resumo(const QString& arquivo) {
    QFile f(arquivo);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f)) return QStringLiteral("-");
    return QString::fromLatin1(h.result().toHex().left(16));
}

// One measurement in this process: prints "<ms> <peak before kB> <peak after kB> <bytes> <stall ms>
// <digest>".
int umModo(const QString& base, const QString& modo, int rows, QTextStream& out) {
    db::Database database;
    bench::connect(database, base);
    db::Transaction t(database);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("lista");
    ListQuery qy(t);
    qy.setLines(linhas(rows));
    qy.setFields(TDmContatos::camposDaLista());
    QWidget janela;
    janela.resize(900, 600);
    auto* grid = new DbGrid(&janela);
    grid->resize(900, 600);
    grid->setQuery(&qy);
    qy.open();
    // The contacts page counts its list as it shows it ("N registros"), so the export finds the
    // count known; untimed here, as on the page.
    qy.exactCount();
    grid->setColumns({{"NOME", "Nome"},
                      {"EMAIL", "E-mail"},
                      {"TELEFONE", "Telefone"},
                      {"CIDADE", "Cidade"},
                      {"DATA_ANIVERSARIO", "Aniversário"}});
    janela.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const qint64 antes = picoKb();
    // The window's longest stall: the longest wait between two turns of its event loop (a timer
    // due every 5 ms is served at each turn that paints).
    QElapsedTimer ultimoTurno;
    qint64 maiorParada = 0;
    QTimer turnos;
    turnos.setInterval(5);
    QObject::connect(&turnos, &QTimer::timeout, [&] {
        maiorParada = std::max(maiorParada, ultimoTurno.restart());
    });
    turnos.start();
    ultimoTurno.start();
    QElapsedTimer timer;
    timer.start();
    QString erro;
    if (modo == "bare") {
        // What any export must at least do: read the rows and write their texts.
        db::Query q(t, linhas(rows).join('\n'));
        q.open();
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        const QStringList campos = {"NOME", "EMAIL", "TELEFONE", "CIDADE", "DATA_ANIVERSARIO"};
        QVector<int> idx;
        for (const QString& c : campos)
            idx << q.fieldIndex(c);
        while (q.next()) {
            QString linha;
            for (int i = 0; i < idx.size(); ++i) {
                if (i) linha += ';';
                linha += exportacao::textoCelula(q.value(idx[i]));
            }
            linha += "\r\n";
            f.write(linha.toLatin1());
        }
    } else if (modo == "barevcf") {
        // What a vCard export must at least do: read each listed contact whole, with its telephones
        // and categories, in the list's order, and write their texts; here with one statement that
        // joins them all (a row for each telephone and category pair).
        db::Query q(
            t, QStringLiteral(
                   "select c.cod_contato, c.forma_tratamento, c.nome, c.email, c.cnpj_cpf, "
                   "c.inscricao_estadual, c.endereco, c.cep, c.bairro, c.cidade, c.estado, c.pais, c.cargo, "
                   "c.empresa, c.site, c.data_aniversario, c.contato, c.dados_bancarios, c.obs, t.ddd_ddi, "
                   "t.telefone, t.principal, p.nome as tipo, k.nome as categoria from contatos c "
                   "left join contatos_telefones t on t.cod_contato = c.cod_contato "
                   "left join tipos_telefones p on p.cod_tipo = t.cod_tipo "
                   "left join contatos_categorias l on l.cod_contato = c.cod_contato "
                   "left join categorias k on k.cod_categoria = l.cod_categoria "
                   "where c.cod_contato > 0 "
                   "order by c.nome_busca, c.cod_contato, t.principal desc, t.cod_telefone, k.nome %1")
                   .arg(rows > 0 ? QStringLiteral("rows %1").arg(rows) : QString()));
        q.open();
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        QByteArray bloco;
        while (q.next()) {
            QString linha;
            for (int i = 1; i < 24; ++i) {
                if (i > 1) linha += ';';
                linha += exportacao::textoCelula(q.value(i));
            }
            linha += "\r\n";
            bloco += linha.toUtf8();
            if (bloco.size() > 64 * 1024) {
                f.write(bloco);
                bloco.clear();
            }
        }
        f.write(bloco);
    } else if (modo == "fetch") {
        // The list reading every row, as any export of the grid's list must: the rest is the export's.
        qy.fetchAll();
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
    } else {
        // The export as the save dialog runs it: every row of the grid's list.
        const QHash<QString, exportacao::Formato> formatos = {{"csv", exportacao::Formato::CsvPontoVirgula},
                                                             {"xls", exportacao::Formato::Xls},
                                                             {"xlsx", exportacao::Formato::Xlsx},
                                                             {"html", exportacao::Formato::Html},
                                                             {"doc", exportacao::Formato::Doc},
                                                             {"vcf", exportacao::Formato::VCard}};
        if (!exportacao::exportaGrid(grid, arquivo, formatos.value(modo), &erro)) {
            out << "erro: " << erro << "\n";
            return 1;
        }
    }
    const qint64 ms = timer.elapsed();
    maiorParada = std::max(maiorParada, ultimoTurno.elapsed());
    // Each mode's file, for a comparison by hand (two builds' .xlsx differ only in their dates):
    // LISTAVO_BENCH_GUARDA=<folder>.
    const QString guarda = qEnvironmentVariable("LISTAVO_BENCH_GUARDA");
    if (!guarda.isEmpty()) {
        QDir().mkpath(guarda);
        const QString copia = guarda + "/" + modo + "_" + QString::number(rows);
        QFile::remove(copia);
        QFile::copy(arquivo, copia);
    }
    out << ms << ' ' << antes << ' ' << picoKb() << ' ' << QFileInfo(arquivo).size() << ' ' << maiorParada
        << ' ' << resumo(arquivo) << "\n";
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
        out << "uso: LISTAVO_BIN=<build>/bin bench_export <base com contatos> [repetições] [formatos, ex.: "
               "csv,xlsx,html,doc,vcf]\n";
        return 2;
    }
    if (args.size() == 4 && args[1] == "--modo") return umModo(args[0], args[2], args[3].toInt(), out);

    const int reps = args.value(1, "3").toInt();
    // The formats of the whole list (vCard reads every contact whole: slow on a million).
    const QStringList pedidos = args.value(2, "csv,xlsx,html,doc,vcf").split(',', Qt::SkipEmptyParts);
    qint64 contatos = 0;
    {
        db::Database database;
        bench::connect(database, args[0]);
        db::Transaction t(database);
        db::Query q(t, "select count(*) from contatos where cod_contato>0");
        q.open();
        if (q.next()) contatos = q.value(0).toLongLong();
    }
    struct Caso {
        QString nome, modo;
        int linhas;
    };
    // A .xls holds at most 65,535 rows, so its case and its own baseline stop there.
    const QVector<QPair<QString, int>> grupos = {{QLocale(QLocale::English).toString(contatos) + " contacts", 0},
                                                 {"65,535 contacts", 65535}};
    for (const auto& [grupo, rows] : grupos) {
        QStringList modos = rows ? QStringList{"bare", "fetch", "xls"} : QStringList{"bare", "fetch"} + pedidos;
        // A vCard holds every field, telephone and category: its own baseline reads them all too.
        if (modos.contains("vcf")) modos.insert(modos.indexOf("vcf"), "barevcf");
        QHash<QString, QVector<double>> tempo, memoria, parada;
        QHash<QString, qint64> bytes;
        QHash<QString, QString> digest;
        for (int r = 0; r < reps; ++r)
            for (const QString& m : modos) { // interleaved, so that drift hits every mode alike
                const bench::Child c = bench::runChild({args[0], "--modo", m, QString::number(rows)});
                const QStringList& v = c.fields;
                if (v.size() != 6) {
                    out << m << ": " << v.join(' ') << c.errors << "\n";
                    return 1;
                }
                tempo[m] << v[0].toDouble();
                memoria[m] << (v[2].toDouble() - v[1].toDouble()) / 1024.0;
                bytes[m] = v[3].toLongLong();
                digest[m] = v[5];
                parada[m] << v[4].toDouble();
            }
        out << grupo << " (median of " << reps << "):\n";
        const double base = median(tempo["bare"]);
        for (const QString& m : modos)
            out << "  " << m.leftJustified(7) << QString::number(median(tempo[m]), 'f', 0).rightJustified(7)
                << " ms  ratio " << QString::number(median(tempo[m]) / base, 'f', 2) << "  peak +"
                << QString::number(median(memoria[m]), 'f', 1) << " MiB  file " << bytes[m] / 1024
                << " KiB  sha256 " << digest[m] << "\n";
        // Ratio first: the time against the bare loop, then the peak over the idle program (a
        // grid showing the list's first rows) and the window's longest stall.
        for (const QString& m : modos)
            out << "  ratio " << QString::number(median(tempo[m]) / base, 'f', 2) << " " << m << " vs bare: "
                << QString::number(median(tempo[m]), 'f', 0) << " ms vs " << QString::number(base, 'f', 0)
                << " ms; peak over idle +" << QString::number(median(memoria[m]), 'f', 1)
                << " MiB; longest stall " << QString::number(median(parada[m]), 'f', 0) << " ms\n";
        if (modos.contains("vcf")) {
            const double b = median(tempo["barevcf"]);
            out << "  ratio " << QString::number(median(tempo["vcf"]) / b, 'f', 2)
                << " vcf vs bare loop over the same fields, telephones and categories: "
                << QString::number(median(tempo["vcf"]), 'f', 0) << " ms vs " << QString::number(b, 'f', 0)
                << " ms\n";
        }
        out.flush();
    }
    return 0;
}
