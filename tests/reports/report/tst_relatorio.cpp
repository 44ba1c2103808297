// The printed contact list: the line builder as a table of cases, and the report rendered to PDF
// through its real code over a real database, its text read back with pdftotext -layout.

#include "contacts/fr_contatos.h"
#include "data/db.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "reports/columns/colunas.h"
#include "reports/preview/preview.h"
#include "reports/report/linhas.h"
#include "reports/report/listagem.h"
#include "reports/report/qr_contatos.h"
#include "shell/messages.h"
#include "support/pdf_text.h"
#include "support/station.h"
#include "transfer/import/pacote.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using reports::Coluna_Impressao;
using station::Station;

namespace {
// Field, label and width in characters. A column occupies its width plus three blanks, so Nome
// takes 43 characters and Email 53.
const Coluna_Impressao Nome{"NOME", "Nome", 40}, Email{"EMAIL", "E-mail", 50},
    Endereco{"ENDERECO", "Endereço", 50}, Site{"SITE", "Site", 50}, Estado{"ESTADO", "Estado", 5},
    Aniversario{"DATA_ANIVERSARIO", "Aniversário", 12};
// A run of n blanks, which keeps the padding countable in the expected lines below.
QString b(int n) {
    return QString(n, QLatin1Char(' '));
}
} // namespace

class TstRelatorio : public QObject {
    Q_OBJECT
    std::unique_ptr<Station> st;
    std::unique_ptr<QTemporaryDir> pasta;
    TFrContatos* pagina = nullptr;

    QString savePath() const { return pasta->path() + QStringLiteral("/Listavo_pc01_"); }
    void grava(const char* nome, const QByteArray& bytes) {
        QFile f(savePath() + QString::fromLatin1(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The PDF's pages as text, one list of lines per page.
    QList<QStringList> paginasPdf(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(60000)) return {};
        QList<QStringList> paginas;
        const QStringList blocos = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        for (const QString& bloco : blocos) {
            QStringList linhas;
            for (const QString& l : bloco.split(QLatin1Char('\n')))
                if (!l.trimmed().isEmpty()) linhas << l;
            if (!linhas.isEmpty()) paginas << linhas;
        }
        return paginas;
    }
    // The left edge (points) of the first occurrence of each word on page 1.
    QHash<QString, double> palavrasPrimeiraPagina(const QString& pdf) {
        QHash<QString, double> xs;
        for (const pdftext::Word& w : pdftext::words(pdf, 1, 1).value(0).words)
            if (!w.text.isEmpty() && !xs.contains(w.text)) xs.insert(w.text, w.x0);
        return xs;
    }
    void cemContatos(int n) {
        db::Transaction t(st->base().database());
        db::Query q(
            t, QStringLiteral("insert into contatos (nome, email, endereco, site, data_aniversario) values "
                              "(:nome, :email, :endereco, :site, :aniv)"));
        for (int i = 1; i <= n; ++i) {
            q.bind(QStringLiteral("nome"), QStringLiteral("Contato %1").arg(i, 3, 10, QLatin1Char('0')));
            q.bind(QStringLiteral("email"), QStringLiteral("c%1@exemplo.com.br").arg(i));
            q.bind(QStringLiteral("endereco"), QStringLiteral("Rua %1, %2").arg(i).arg(i * 7));
            q.bind(QStringLiteral("site"), QStringLiteral("www.c%1.com.br").arg(i));
            q.bind(QStringLiteral("aniv"), QDate(1980, 1 + i % 12, 1 + i % 28));
            q.exec();
        }
        t.commit();
    }

private slots:
    void initTestCase() {
        // Set before any window or report exists, as the expected dates and decimals are in the
        // Brazilian form.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        st = std::make_unique<Station>();
        pasta = std::make_unique<QTemporaryDir>();
        // Handed over as a function, so the path is worked out when the report asks for it.
        reports::setSavePathSource([this] { return savePath(); });
        reports::registerContactList();
        pagina = new TFrContatos(st->modulos());
        st->showPage(pagina);
    }
    // Destroys the station while the application is still running. This is the pointer's own
    // reset(), unlike st->reset() in init(), which calls the station's and keeps it.
    void cleanupTestCase() { st.reset(); }
    void init() {
        st->reset();
        // The folder is emptied and made again under the same path, so settings files and PDFs of
        // one test do not reach the next; several tests rely on colunas.ini being absent.
        QDir(pasta->path()).removeRecursively();
        QDir().mkpath(pasta->path());
    }

    // ---- the line builder ---------------------------------------------------------------------

    void linhas_data() {
        QTest::addColumn<QVector<Coluna_Impressao>>("colunas");
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<int>("largura");
        QTest::addColumn<QStringList>("esperadas");
        // The two columns take 43 + 53 = 96 of the 107 characters of a portrait line. The last
        // column is padded as well, so trailing blanks are part of the result.
        QTest::newRow("defaults-portrait")
            << QVector<Coluna_Impressao>{Nome, Email} << QStringList{"Nome", "E-mail"} << 107
            << QStringList{"Nome" + b(39) + "E-mail" + b(47)};
        // 43 + 53 + 53 = 149 fit in 154; Site would reach 202.
        QTest::newRow("landscape-break-after-three")
            << QVector<Coluna_Impressao>{Nome, Email, Endereco, Site}
            << QStringList{"Nome", "E-mail", "Endereço", "Site"} << 154
            << QStringList{"Nome" + b(39) + "E-mail" + b(47) + "Endereço" + b(45), "Site" + b(49)};
        // A third column would reach 149, past 107, so it opens a new line; there Endereço and
        // Site take 53 + 53 = 106 and just fit.
        QTest::newRow("portrait-two-lines")
            << QVector<Coluna_Impressao>{Nome, Email, Endereco, Site}
            << QStringList{"Nome", "E-mail", "Endereço", "Site"} << 107
            << QStringList{"Nome" + b(39) + "E-mail" + b(47), "Endereço" + b(45) + "Site" + b(49)};
        // The label has 6 characters in a column of 5, and it eats into the three blanks instead
        // of being cut or widening the column. Nome still starts at character 8, where it would
        // start over any state.
        QTest::newRow("label-longer-than-width")
            << QVector<Coluna_Impressao>{Estado, Nome} << QStringList{"Estado", "Nome"} << 107
            << QStringList{"Estado  Nome" + b(39)};
        QTest::newRow("value-exactly-width") << QVector<Coluna_Impressao>{Estado} << QStringList{"SP-RJ"}
                                             << 107 << QStringList{"SP-RJ" + b(3)};
        // One empty line and not an empty list, so the number of lines in a record does not fall
        // to zero.
        QTest::newRow("empty-choice-one-empty-line")
            << QVector<Coluna_Impressao>{} << QStringList{} << 107 << QStringList{QString()};
        // An empty value still takes its full 12 + 3 characters, which keeps the columns after it
        // in place.
        QTest::newRow("null-prints-blanks")
            << QVector<Coluna_Impressao>{Aniversario, Estado} << QStringList{"", "PE"} << 107
            << QStringList{b(15) + "PE" + b(6)};
    }
    void linhas() {
        QFETCH(QVector<Coluna_Impressao>, colunas);
        QFETCH(QStringList, textos);
        QFETCH(int, largura);
        QFETCH(QStringList, esperadas);
        QCOMPARE(reports::Monta_Linhas(colunas, textos, largura), esperadas);
    }

    void celula_data() {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("largura");
        QTest::addColumn<QString>("texto");
        QTest::newRow("null") << QVariant() << 12 << "";
        QTest::newRow("birthday") << QVariant(QDate(1980, 3, 5)) << 12 << "05/03/1980";
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2001, 12, 31), QTime(23, 59))) << 12
                                   << "31/12/2001";
        // Cut to the column's width, which leaves the three blanks after it free.
        QTest::newRow("cut-to-width") << QVariant(QStringLiteral("Pernambuco")) << 5 << "Perna";
        // Whole numbers get no thousands separator, while decimals, in the next row, get both the
        // separator and two places.
        QTest::newRow("whole-number") << QVariant(1234) << 10 << "1234";
        QTest::newRow("decimal") << QVariant(1234.5) << 15 << "1.234,50";
        // Carriage return and line feed become one blank each, so a value with line breaks cannot
        // break the printed line and keeps its length.
        QTest::newRow("line-break-as-blank")
            << QVariant(QStringLiteral("Rua A\r\nfundos")) << 50 << "Rua A  fundos";
    }
    void celula() {
        QFETCH(QVariant, valor);
        QFETCH(int, largura);
        QFETCH(QString, texto);
        QCOMPARE(reports::Texto_Celula(valor, largura), texto);
    }

    // ---- the report as PDF --------------------------------------------------------------------

    void pdf_data() {
        QTest::addColumn<QByteArray>("colunas");
        QTest::addColumn<QByteArray>("orientacao");
        QTest::addColumn<QStringList>("cabecalho"); // header lines, blanks collapsed
        QTest::addColumn<int>("linhasPorRegistro");
        QTest::addColumn<QStringList>("colunasX"); // header words and the character column each starts at
        // "<ausente>" means that the file is not written at all, so this row covers the choice of
        // columns and the orientation used without settings.
        QTest::newRow("portrait-defaults")
            << QByteArray("<ausente>") << QByteArray("<ausente>") << QStringList{"Nome E-mail"} << 1
            << QStringList{"Nome=0", "E-mail=43"};
        // Chosen as Site, E-mail, Nome, Endereço: printed in the list's order all the same.
        QTest::newRow("landscape-four")
            << QByteArray("Site\r\nE-mail\r\nNome\r\nEndere\xe7o\r\n") << QByteArray("PAISAGEM\r\n")
            << QStringList{"Nome E-mail Endereço", "Site"} << 2
            << QStringList{"E-mail=43", "Endereço=96", "Site=0"};
        // Chosen with the birthday before the state, but printed the other way round, in the
        // list's order: Estado at 43 and Aniversário at 43 + 5 + 3 = 51.
        QTest::newRow("portrait-birthday")
            << QByteArray("Nome\r\nAnivers\xe1rio\r\nEstado\r\n") << QByteArray("RETRATO\r\n")
            << QStringList{"Nome Estado Aniversário"} << 1 << QStringList{"Estado=43", "Aniversário=51"};
    }
    void pdf() {
        QFETCH(QByteArray, colunas);
        QFETCH(QByteArray, orientacao);
        QFETCH(QStringList, cabecalho);
        QFETCH(int, linhasPorRegistro);
        QFETCH(QStringList, colunasX);
        // Asked first, so that a machine without the tool gets this message and not a puzzling
        // count of zero pages.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext (poppler-utils) is needed");
        if (colunas != "<ausente>") grava("colunas.ini", colunas);
        if (orientacao != "<ausente>") grava("colunas_imp.ini", orientacao);
        cemContatos(200);
        st->showPage(pagina);
        ListQuery* q = pagina->Grid->query();
        QVERIFY(q->fetchedCount() < 200); // the grid read only what it shows
        // The columns go into the grid and its query before Prepara, which takes the list from
        // that same query.
        reports::Carrega_Colunas_Grid_Conforme_Arquivo(savePath() + "colunas.ini", pagina->Grid, q);
        TQrContatos* r = reports::QrContatos();
        r->Prepara(q, savePath() + "colunas_imp.ini");
        // Prepara has to read the rest of the list by itself, as the grid had fetched only part of
        // it.
        QCOMPARE(r->registros(), 200);
        const QString pdf = pasta->path() + QStringLiteral("/lista.pdf");
        QString erro;
        // Salva_PDF receives the drawing as a function and calls it with the printer, so the PDF
        // goes through the same Imprime as the paper.
        QVERIFY2(reports::preview::Salva_PDF(
                     r->printer(), [r](QPrinter* p) { r->Imprime(p); }, pdf, &erro),
                 qPrintable(erro));
        // No partly written file may be left beside the finished one.
        QVERIFY(!QFile::exists(pdf + ".parcial"));

        const QList<QStringList> paginas = paginasPdf(pdf);
        QVERIFY(paginas.size() > 1);
        QStringList nomes;
        int porPagina = -1;
        for (int p = 0; p < paginas.size(); ++p) {
            const QStringList& linhas = paginas[p];
            QCOMPARE(linhas.value(0).trimmed(), QStringLiteral("Listagem de Contatos"));
            // Checked on each page, so the header has to be repeated and not only printed on the
            // first.
            for (int h = 0; h < cabecalho.size(); ++h)
                QCOMPARE(linhas.value(1 + h).simplified(), cabecalho[h]);
            const QStringList registros = linhas.mid(1 + cabecalho.size());
            // Whole records only on every page.
            QCOMPARE(registros.size() % linhasPorRegistro, 0);
            for (int i = 0; i < registros.size(); i += linhasPorRegistro) {
                const QString primeira = registros[i].simplified();
                QVERIFY2(primeira.startsWith(QStringLiteral("Contato ")), qPrintable(primeira));
                // The name is made of the first two words, "Contato 001", and its second word
                // gives n = 1, from which the other values are worked out again.
                const QString nome = primeira.section(QLatin1Char(' '), 0, 1);
                const int n = nome.section(QLatin1Char(' '), 1).toInt();
                nomes << nome;
                if (linhasPorRegistro == 2) {
                    QCOMPARE(primeira,
                             QStringLiteral("%1 c%2@exemplo.com.br Rua %2, %3").arg(nome).arg(n).arg(n * 7));
                    QCOMPARE(registros[i + 1].simplified(), QStringLiteral("www.c%1.com.br").arg(n));
                } else if (cabecalho[0].contains("Aniversário")) {
                    // The same formula as in cemContatos. The state is null in these rows, so only
                    // blanks stand between name and date, and simplified() joins them into one.
                    const QDate d(1980, 1 + n % 12, 1 + n % 28);
                    QCOMPARE(primeira, nome + QLatin1Char(' ') + d.toString("dd/MM/yyyy"));
                } else {
                    QCOMPARE(primeira, QStringLiteral("%1 c%2@exemplo.com.br").arg(nome).arg(n));
                }
            }
            const int aqui = int(registros.size()) / linhasPorRegistro;
            // The first page sets the number of records, the pages in the middle must match it,
            // and the last one may hold fewer.
            if (p == 0)
                porPagina = aqui;
            else if (p < paginas.size() - 1)
                QCOMPARE(aqui, porPagina);
        }
        QStringList esperados;
        for (int i = 1; i <= 200; ++i)
            esperados << QStringLiteral("Contato %1").arg(i, 3, 10, QLatin1Char('0'));
        // The names gathered over all the pages, in order, show that no record is lost, repeated
        // or moved at a page break.
        QCOMPARE(nomes, esperados);
        QCOMPARE(paginas.size(), (200 + porPagina - 1) / porPagina);

        // The header words sit on the fixed pitch: 753 or 1080 units of 1/96 inch over 107 or 154
        // characters, from the 5 mm margin.
        const bool retrato = orientacao != "PAISAGEM\r\n";
        // One character is about 5.28 points wide in portrait (753 / 107 * 72 / 96) and 5.26 in
        // landscape, so the two orientations can be told apart by measuring.
        const double passo = (retrato ? 753.0 / 107 : 1080.0 / 154) * 72 / 96;
        const QHash<QString, double> xs = palavrasPrimeiraPagina(pdf);
        for (const QString& c : colunasX) {
            const QString palavra = c.section('=', 0, 0);
            QVERIFY2(xs.contains(palavra), qPrintable(palavra));
            // The distance from "Nome", which starts at character 0, counted in characters. A
            // tenth of a character is the tolerance, tight enough to notice a proportional font or
            // a missing blank.
            const double coluna = (xs[palavra] - xs["Nome"]) / passo;
            QVERIFY2(qAbs(coluna - c.section('=', 1).toInt()) < 0.1,
                     qPrintable(c + " at " + QString::number(coluna)));
        }
        // 5 mm are 14.17 points.
        QVERIFY(qAbs(xs["Nome"] - 5 * 72 / 25.4) < 0.5);
        qInfo("%s: %d pages, %d records a page", QTest::currentDataTag(), int(paginas.size()), porPagina);
    }

    // The preview's spreadsheet: the header labels, then one row per record of the whole list (not
    // only the rows the grid read), the printed columns in their printed order, values whole.
    void planilhaDasColunasImpressas() {
        // The reverse of the printed order, so a sheet that followed the file and not the list
        // would fail on its first row.
        grava("colunas.ini", "Anivers\xE1rio\r\nE-mail\r\nNome\r\n");
        cemContatos(150);
        st->showPage(pagina);
        ListQuery* q = pagina->Grid->query();
        reports::Carrega_Colunas_Grid_Conforme_Arquivo(savePath() + "colunas.ini", pagina->Grid, q);
        QVERIFY(q->fetchedCount() < 150);
        TQrContatos* r = reports::QrContatos();
        r->Prepara(q, savePath() + "colunas_imp.ini");
        const QString xlsx = pasta->path() + QStringLiteral("/lista.xlsx");
        QString erro;
        QVERIFY2(r->Salva_Planilha(xlsx, &erro), qPrintable(erro));
        QVERIFY(!QFile::exists(xlsx + ".parcial"));
        // Read back by the program's own importer, so the file has to be a workbook that it can
        // open and not merely exist.
        const importacao::Leitura l = importacao::carregaXlsx(xlsx);
        QVERIFY2(l.ok(), qPrintable(l.erro));
        // The header row plus the 150 records.
        QCOMPARE(l.tabela.linhas.size(), 151);
        QCOMPARE(l.tabela.linhas[0], QStringList({"Nome", "E-mail", "Aniversário"}));
        QCOMPARE(l.tabela.linhas[1], QStringList({"Contato 001", "c1@exemplo.com.br", "02/02/1980"}));
        QCOMPARE(l.tabela.linhas[150].value(0), QString("Contato 150"));
        // A folder that cannot take the file: refused, with the reason.
        QVERIFY(!r->Salva_Planilha(pasta->path() + QStringLiteral("/nao/existe.xlsx"), &erro));
        QVERIFY(!erro.isEmpty());
    }

    // A page turned in the preview gets lines of its own width, not the clipped ones of the other.
    void paginaVirada() {
        cemContatos(3);
        st->showPage(pagina);
        reports::Carrega_Colunas_Grid_Conforme_Arquivo(savePath() + "colunas.ini", pagina->Grid,
                                                       pagina->Grid->query());
        TQrContatos* r = reports::QrContatos();
        r->Prepara(pagina->Grid->query(), savePath() + "colunas_imp.ini");
        // There is no settings file, so the report starts out in portrait.
        QVERIFY(r->Retrato);
        // Turned after Prepara, as a user does in the preview: the lines prepared for 107
        // characters no longer serve, and Imprime must build them again for 154.
        r->printer().setPageOrientation(QPageLayout::Landscape);
        const QString pdf = pasta->path() + QStringLiteral("/virada.pdf");
        QVERIFY(reports::preview::Salva_PDF(
            r->printer(), [r](QPrinter* p) { r->Imprime(p); }, pdf));
        QCOMPARE(r->Largura_Linha, reports::Largura_Paisagem);
        const QHash<QString, double> xs = palavrasPrimeiraPagina(pdf);
        QVERIFY(xs.contains("E-mail"));
        // E-mail is at character 43 in both orientations, so the test lies in the pitch: the
        // distance must match the landscape character of 5.26 points.
        QVERIFY(qAbs((xs["E-mail"] - xs["Nome"]) / (1080.0 / 154 * 72 / 96) - 43) < 0.1);
    }

    // The preview shows as many pages as the printed PDF has, goes to each from the keyboard and
    // draws the one on screen; the PDF saved from it is the list's whole.
    void previewPaginaComoOPdf() {
        cemContatos(200);
        st->showPage(pagina);
        ListQuery* q = pagina->Grid->query();
        QVERIFY(q->fetchedCount() < 200);
        const QString pdf = pasta->path() + QStringLiteral("/previa.pdf");
        int paginasPrevia = -1, ultima = -1, primeira = -1;
        bool larguraMaior = false, voltouInteira = false;
        QString erro;
        // Registered before the click, which does not return until the preview is closed. A failed
        // QVERIFY in here would leave only this function, so the results go into variables and are
        // checked after the click.
        Station::onModal([&](QWidget* w) {
            auto* d = qobject_cast<reports::preview::TFPreview*>(w);
            if (!d) {
                erro = QStringLiteral("another window: ") + w->objectName();
                // An unexpected window is closed as well; otherwise the click would never return
                // and the test would hang.
                w->close();
                return;
            }
            paginasPrevia = d->pageCount();
            // A portrait page in a wide window: fitted to the width it is larger than fitted whole.
            const double inteira = d->zoom();
            d->AcAjustar_Largura->trigger();
            larguraMaior = !d->ajustada() && d->zoom() > inteira;
            d->AcAjustar->trigger();
            voltouInteira = d->ajustada() && qFuzzyCompare(d->zoom(), inteira);
            // Keys go to the widget that has the focus, as a user's would; the dialog itself
            // stands in when none has it.
            QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : d;
            QTest::keyClick(foco, Qt::Key_End);
            ultima = d->currentPage();
            QTest::keyClick(foco, Qt::Key_Home);
            primeira = d->currentPage();
            // Saved from the open preview, so the pages counted there and the pages of the file
            // come from the same report.
            if (!d->salvaPdf(pdf, &erro) && erro.isEmpty()) erro = QStringLiteral("not saved");
            d->reject();
        });
        QTest::mouseClick(pagina->BtImprimir, Qt::LeftButton);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        const QList<QStringList> paginas = paginasPdf(pdf);
        QVERIFY(paginas.size() > 1);
        QCOMPARE(paginasPrevia, int(paginas.size()));
        QVERIFY(larguraMaior);
        QVERIFY(voltouInteira);
        // Pages are numbered from 1, so End arrives at the page count itself.
        QCOMPARE(ultima, paginasPrevia);
        QCOMPARE(primeira, 1);
        QCOMPARE(paginas.last().last().simplified(), QStringLiteral("Contato 200 c200@exemplo.com.br"));
        QVERIFY(st->messages.isEmpty());
    }

    // The database stops the walk after many rows: the report refuses with the engine's reason and
    // holds no records, never a list cut short passed for the whole.
    void erroDoBancoNaoImprimeMetade() {
        cemContatos(300);
        db::Transaction t(st->base().database());
        int alvo = 0;
        {
            // The key of the 250th contact is looked up instead of being taken as 250, as keys
            // need not start at 1. The block ends the query before the list opens on the same
            // transaction.
            db::Query q(
                t, QStringLiteral("select cod_contato from contatos order by cod_contato rows 250 to 250"));
            q.open();
            QVERIFY(q.next());
            alvo = q.value(0).toInt();
        }
        ListQuery qy(t);
        // The division fails with a divide by zero at that one contact. The 249 rows before it
        // read well, so the error appears only in the middle of the walk.
        qy.setLines({QStringLiteral("select c.cod_contato, c.nome, 1000/(c.cod_contato - %1) as d").arg(alvo),
                     QStringLiteral("from contatos c"), QStringLiteral("where c.cod_contato>0"), QString(),
                     QStringLiteral("order by c.cod_contato")});
        qy.open();
        // Opening reads just a first batch, short of the failing row, so it is Prepara that meets
        // the error.
        QVERIFY(!qy.allFetched());
        // A report of its own, so the records count cannot come from an earlier test through the
        // one that QrContatos() returns.
        TQrContatos r;
        QString erro;
        QVERIFY(!r.Prepara(&qy, savePath() + "colunas_imp.ini", &erro));
        QVERIFY(!erro.isEmpty());
        QCOMPARE(r.registros(), 0);
        QVERIFY(qy.isOpen()); // the list itself is left as it was
    }

    // A temp folder that takes no file: "Imprimir" says so in a message box and opens nothing.
    void imprimirSemPastaTemporaria() {
        cemContatos(3);
        st->showPage(pagina);
        const QByteArray antes = qgetenv("TMPDIR");
        qputenv("TMPDIR", (pasta->path() + QStringLiteral("/nao/existe")).toLocal8Bit());
        bool abriu = false;
        Station::onModal(
            [&](QWidget* w) {
                abriu = qobject_cast<reports::preview::TFPreview*>(w) != nullptr;
                w->close();
            },
            1500);
        QTest::mouseClick(pagina->BtImprimir, Qt::LeftButton);
        if (antes.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", antes);
        QTest::qWait(1600);
        QVERIFY(!abriu);
        QCOMPARE(st->messages.size(), 1);
        QCOMPARE(st->messages[0].kind, shell::MessageKind::Erro);
        QVERIFY2(st->messages[0].text.contains(QStringLiteral("arquivo temporário")),
                 qPrintable(st->messages[0].text));
    }

    // "Imprimir": nothing with an empty list; otherwise the preview, maximised and fitted to the
    // page, over every row of the list, and the user's row where it was.
    void imprimir() {
        st->showPage(pagina);
        // init() has just reset the station, so the list starts with no contacts.
        QVERIFY(pagina->Grid->query()->isEmpty());
        bool abriu = false;
        Station::onModal(
            [&](QWidget* w) {
                abriu = true;
                w->close();
            },
            300);
        QTest::mouseClick(pagina->BtImprimir, Qt::LeftButton);
        // Longer than the 300 above, so the first handler has had its time before the list is
        // filled and the second one is registered.
        QTest::qWait(400);
        QVERIFY(!abriu);

        cemContatos(150);
        st->showPage(pagina);
        ListQuery* q = pagina->Grid->query();
        QVERIFY(q->fetchedCount() < 150);
        // Preparing the report walks the query to its end, past the rows the grid has read. A row
        // other than the first is chosen so that a list sent back to its start would be noticed.
        pagina->Grid->goToRow(7);
        const QVariant atual = q->currentValue(QStringLiteral("COD_CONTATO"));
        QString erro;
        bool maximizada = false, ajustada = false, salvarPdf = false;
        int registros = -1;
        Station::onModal([&](QWidget* w) {
            auto* d = qobject_cast<reports::preview::TFPreview*>(w);
            if (!d) {
                erro = QStringLiteral("another window: ") + w->objectName();
                w->close();
                return;
            }
            // Read while the window is open, because reject() ends the preview and the click then
            // returns.
            maximizada = d->windowState().testFlag(Qt::WindowMaximized);
            ajustada = d->ajustada();
            salvarPdf = d->findChild<QAction*>(QStringLiteral("AcSalvar_PDF")) != nullptr &&
                        d->findChild<QAction*>(QStringLiteral("AcSalvar_Planilha")) != nullptr;
            // The preview prints from the report that QrContatos() returns, so its count can be
            // asked for from here.
            registros = reports::QrContatos()->registros();
            d->reject();
        });
        QTest::mouseClick(pagina->BtImprimir, Qt::LeftButton);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QVERIFY(maximizada);
        QVERIFY(ajustada);
        QVERIFY(salvarPdf);
        QCOMPARE(registros, 150);
        // Both are compared, the record's key and the row number, so the cursor has to be back on
        // the same contact and in the same place.
        QCOMPARE(q->currentValue(QStringLiteral("COD_CONTATO")), atual);
        QCOMPARE(pagina->Grid->currentRowNumber(), 7);
    }
};

QTEST_MAIN(TstRelatorio)
#include "tst_relatorio.moc"
