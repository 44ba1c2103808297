// The export's cell and file-name rules, and every writer's file read back by other programs:
// FreeXL and LibreOffice for the spreadsheets, LibreOffice for the document, Python's HTML parser.
#include "support/office.h"
#include "transfer/export/export_format.h"
#include "transfer/export/texto_writers.h"
#include "transfer/export/vcard_writer.h"
#include "transfer/export/xls_writer.h"
#include "transfer/export/xlsx_writer.h"
#include "transfer/import/formula.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace exportacao;

namespace {

// Cells made on request, so a large table costs no memory.
class TabelaGerada : public Tabela {
public:
    TabelaGerada(int linhas, int colunas) : m_l(linhas), m_c(colunas) {}
    int colunas() const override { return m_c; }
    int linhas() const override { return m_l; }
    // Resizing the caller's list first means a list reused from row to row always leaves with
    // exactly m_c cells. The text carries the zero-based row and column, so a test can tell which
    // cell it read: row 12345, column 3 gives L12345C3.
    void linha(int i, QStringList& celulas) const override {
        celulas.resize(m_c);
        for (int c = 0; c < m_c; ++c)
            celulas[c] = QStringLiteral("L%1C%2").arg(i).arg(c);
    }

private:
    int m_l, m_c;
};

// Accents, quotes, both delimiters, line breaks, characters beyond Latin-1 and Windows-1252,
// markup of both document formats, empty cells.
QVector<QStringList> amostra() {
    // Each row has three cells because the tests wrap this list in a TabelaMemoria of three
    // columns and compare whole lists. Line breaks here are a bare \n, which lidosDeVolta relies
    // on when it splits cells into lines.
    return {
        {"Ana; Maria", "ana@exemplo.com.br", "01/02/1980"},
        {"Bruno \"Bê\" Souza", "", "31/12/1999"},
        {"Çécile, Ltda", "cecile@x.fr", ""},
        {"João\nda Silva", "j@x.com", ""},
        {"Łukasz Żółć € …", "lz@pl.pl", ""},
        {"日本語 テスト", "", ""},
        {"<b>&amp;</b> {\\rtf1} \\par", "x@y.z", ""},
        {"", "só e-mail", ""},
    };
}

// A file that cannot be opened gives the same empty result as an empty file, so a missing output
// shows up as a failed comparison in the caller.
QByteArray le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so a path can be written again in the same test. The file
// closes when f goes out of scope, so its content is on disk before another program is started on
// it. The writer is not called when the open fails.
bool grava(const QString& arquivo, const std::function<bool(QIODevice&)>& escreve) {
    QFile f(arquivo);
    return f.open(QIODevice::WriteOnly) && escreve(f);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The class has no fields, so no test depends on what another left behind.
class TstExportWriters : public QObject {
    Q_OBJECT
private slots:
    void celula_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("delim");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("plain") << "Ana"
                               << ";"
                               << "Ana";
        // An empty cell becomes a pair of quotes rather than nothing, which is why the rows
        // expected in delimitado_data end in "" where the e-mail is empty.
        QTest::newRow("empty") << ""
                               << ";"
                               << "\"\"";
        QTest::newRow("delimiter") << "Ana; Maria"
                                   << ";"
                                   << "\"Ana; Maria\"";
        // Quoting depends on the delimiter in use: the semicolon is ordinary text in a comma file.
        QTest::newRow("other delimiter left alone") << "Ana; Maria"
                                                    << ","
                                                    << "Ana; Maria";
        // A quote alone is enough to have the cell wrapped, even with no delimiter in it, and each
        // inner quote is doubled.
        QTest::newRow("quote") << "Bruno \"Bê\""
                               << ";"
                               << "\"Bruno \"\"Bê\"\"\"";
        QTest::newRow("quote and delimiter") << "a\"b;c"
                                             << ";"
                                             << "\"a\"\"b;c\"";
        QTest::newRow("line feed") << "a\nb"
                                   << ","
                                   << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << ","
                                         << "\"a\rb\"";
        // One quote becomes four: the doubled quote plus the pair around the cell.
        QTest::newRow("only a quote") << "\""
                                      << ","
                                      << "\"\"\"\"";
        QTest::newRow("blank kept") << " "
                                    << ","
                                    << " ";
        // A cell a spreadsheet would take for a formula gets the apostrophe; a number as typed
        // (a telephone with its country code, a negative number) does not.
        QTest::newRow("formula") << "=1+2"
                                 << ";"
                                 << "'=1+2";
        // The apostrophe belongs to the content, so it sits inside the quotes. Before them, the
        // cell would no longer start with a quote and its semicolon would split it.
        QTest::newRow("formula with the delimiter") << "=SOMA(1;2)"
                                                    << ";"
                                                    << "\"'=SOMA(1;2)\"";
        QTest::newRow("formula with quotes") << "=HYPERLINK(\"http://x\")"
                                             << ","
                                             << "\"'=HYPERLINK(\"\"http://x\"\")\"";
        QTest::newRow("plus and a command") << "+cmd|' /C calc'!A0"
                                            << ";"
                                            << "'+cmd|' /C calc'!A0";
        // A sign followed by a digit is not enough to pass as a number; the rest of the text has
        // to look like one too.
        QTest::newRow("minus and sums") << "-2+3+cmd|' /C calc'!A0"
                                        << ";"
                                        << "'-2+3+cmd|' /C calc'!A0";
        QTest::newRow("at sign") << "@SUM(A1:A9)"
                                 << ";"
                                 << "'@SUM(A1:A9)";
        // A leading tab counts as the start of a formula but does not call for quotes. The
        // carriage return in the next row calls for both.
        QTest::newRow("tab first") << "\t=1"
                                   << ";"
                                   << "'\t=1";
        QTest::newRow("carriage return first") << "\r=1"
                                               << ";"
                                               << "\"'\r=1\"";
        QTest::newRow("minus before a word") << "- sem nome"
                                             << ";"
                                             << "'- sem nome";
        QTest::newRow("a sign alone") << "-"
                                      << ";"
                                      << "'-";
        // This is a valid number, but a spreadsheet would show it as 100000, so it is held as
        // text.
        QTest::newRow("exponent") << "+1E5"
                                  << ";"
                                  << "'+1E5";
        QTest::newRow("negative number") << "-5"
                                         << ";"
                                         << "-5";
        QTest::newRow("decimal") << "-1.234,56"
                                 << ";"
                                 << "-1.234,56";
        // The two rules are independent: as a number it gets no apostrophe, but its decimal comma
        // is the delimiter here, so it is quoted.
        QTest::newRow("decimal and the delimiter") << "-1,5"
                                                   << ","
                                                   << "\"-1,5\"";
        QTest::newRow("telephone with country code") << "+55 11 98765-4321"
                                                     << ";"
                                                     << "+55 11 98765-4321";
        QTest::newRow("telephone with area in parentheses") << "+55 (11) 3456-7890"
                                                            << ";"
                                                            << "+55 (11) 3456-7890";
        // Only the start of the cell matters; the same signs further in are harmless text.
        QTest::newRow("sign inside") << "a=b+c"
                                     << ";"
                                     << "a=b+c";
        // Without the extra apostrophe, a stored '=1 would be written just like a guarded =1.
        // Dropping one apostrophe on reading gives back the right text in both cases.
        QTest::newRow("own apostrophe kept by one more") << "'=1"
                                                         << ";"
                                                         << "''=1";
        // No formula character follows the apostrophe, so there is nothing to confuse it with and
        // the text stays as it is.
        QTest::newRow("apostrophe before text") << "'Ana"
                                                << ";"
                                                << "'Ana";
    }
    void celula() {
        QFETCH(QString, texto);
        QFETCH(QString, delim);
        QFETCH(QString, esperado);
        // delim[0] needs at least one character, so every row must give a delimiter.
        const QString r = celulaDelimitada(texto, delim[0]);
        QCOMPARE(r, esperado);
        // An unquoted cell never holds a doubled quote.
        if (!r.startsWith('"')) QVERIFY(!r.contains("\"\""));
    }

    void valor_data() {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("null") << QVariant() << "";
        // This variant has a type but no value, unlike the invalid one in the row above, and both
        // must give an empty cell.
        QTest::newRow("null date") << QVariant(QMetaType(QMetaType::QDate)) << "";
        // QDate takes year, month, day, so this is the first of February, written day first.
        QTest::newRow("birthday") << QVariant(QDate(1980, 2, 1)) << "01/02/1980";
        QTest::newRow("text as stored") << QVariant(QString(" Ana ")) << " Ana ";
        QTest::newRow("key") << QVariant(42) << "42";
    }
    void valor() {
        QFETCH(QVariant, valor);
        QFETCH(QString, esperado);
        QCOMPARE(textoCelula(valor), esperado);
    }

    void nome_data() {
        QTest::addColumn<QString>("escolhido");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("appended") << "/t/lista"
                                  << ".csv"
                                  << "/t/lista.csv";
        QTest::newRow("kept") << "/t/lista.csv"
                              << ".csv"
                              << "/t/lista.csv";
        // An extension that differs only in case is replaced by the one of the format, not
        // followed by a second one.
        QTest::newRow("case") << "/t/lista.CSV"
                              << ".csv"
                              << "/t/lista.csv";
        // The comparison is with the end of the name: Contatos.xlsx ends in "xlsx", not in ".xls",
        // so the extension is added.
        QTest::newRow("xlsx is not xls") << "/t/Contatos.xlsx"
                                         << ".xls"
                                         << "/t/Contatos.xlsx.xls";
        QTest::newRow("inside name kept") << "/t/a.csv.bak"
                                          << ".csv"
                                          << "/t/a.csv.bak.csv";
        // A name that already ends in the extension comes out with the same ending, however often
        // it is repeated before that.
        QTest::newRow("only final one") << "/t/a.csv.csv"
                                        << ".csv"
                                        << "/t/a.csv.csv";
        QTest::newRow("folder untouched") << "/t/dados.csv/lista"
                                          << ".csv"
                                          << "/t/dados.csv/lista.csv";
        QTest::newRow("other format") << "/t/lista.txt"
                                      << ".csv"
                                      << "/t/lista.txt.csv";
        QTest::newRow("html") << "/t/pagina.HTML"
                              << ".html"
                              << "/t/pagina.html";
    }
    void nome() {
        QFETCH(QString, escolhido);
        QFETCH(QString, ext);
        QFETCH(QString, esperado);
        QCOMPARE(nomeArquivo(escolhido, ext), esperado);
    }

    void filtro() {
        const QStringList f = filtrosDialogo();
        QCOMPARE(f.size(), 9);
        QCOMPARE(f[0], QStringLiteral("Excel (.xls) (*.xls)"));
        QCOMPARE(f[2], QStringLiteral("CSV - separado por ponto-e-vírgula (.csv) (*.csv)"));
        QCOMPARE(f[4], QStringLiteral("Página da Web (.html) (*.html)"));
        QCOMPARE(f[6], QStringLiteral("Arquivo de texto - separado por ponto-e-vírgula (.txt) (*.txt)"));
        QCOMPARE(f[7], QStringLiteral("Excel 2007 ou posterior (.xlsx) (*.xlsx)"));
        QCOMPARE(f[8], QStringLiteral("vCard (.vcf) (*.vcf)"));
        // The dialog list is indexed from zero but formatoDoIndice counts from one: index 3 is the
        // filter f[2], CSV with semicolon. In the same way index 6 is f[5], the comma text file
        // just before the semicolon one in f[6].
        QCOMPARE(formatoDoIndice(3).formato, Formato::CsvPontoVirgula);
        QCOMPARE(delimitador(formatoDoIndice(6).formato), QChar(','));
    }

    void delimitado_data() {
        QTest::addColumn<QVector<QStringList>>("linhas");
        QTest::addColumn<QString>("delim");
        QTest::addColumn<QByteArray>("esperado");
        QTest::addColumn<bool>("utf8");
        // Every character here exists in Windows-1252, so the first two cases stay in one byte per
        // character. The commas and semicolons are placed so that a different cell needs quotes
        // under each delimiter.
        const QVector<QStringList> base = {{"Ana; Maria", "ana@x.com"}, {"Bê \"B\"", ""}, {"Çé, €", "c@x"}};
        // The euro sign as the byte 0x80 tells Windows-1252 from Latin-1, which has no euro sign.
        // The last name holds a comma but no semicolon, so it is unquoted here and quoted in the
        // next case.
        QTest::newRow("semicolon") << base << ";"
                                   << QByteArray("\"Ana; Maria\";ana@x.com\r\n\"B\xEA \"\"B\"\"\";\"\"\r\n"
                                                 "\xC7\xE9, \x80;c@x\r\n")
                                   << false;
        QTest::newRow("comma") << base << ","
                               << QByteArray("Ana; Maria,ana@x.com\r\n\"B\xEA \"\"B\"\"\",\"\"\r\n"
                                             "\"\xC7\xE9, \x80\",c@x\r\n")
                               << false;
        // A character Windows-1252 cannot hold, late in the list: the whole file is UTF-8.
        QTest::newRow("utf-8 fallback")
            << QVector<QStringList>{{"Çé", "a"}, {"Łódź", "b"}} << ";"
            << QByteArray("\xEF\xBB\xBF\xC3\x87\xC3\xA9;a\r\n\xC5\x81\xC3\xB3\x64\xC5\xBA;b\r\n") << true;
        // With no rows the file is empty, without even a byte order mark, and the encoding
        // reported is not UTF-8.
        QTest::newRow("empty list") << QVector<QStringList>{} << ";" << QByteArray() << false;
    }
    void delimitado() {
        QFETCH(QVector<QStringList>, linhas);
        QFETCH(QString, delim);
        QFETCH(QByteArray, esperado);
        QFETCH(bool, utf8);
        QBuffer b;
        b.open(QIODevice::ReadWrite);
        Codificacao usada;
        // The encoding is chosen by the writer from the content and handed back through the last
        // argument, so the test checks both the bytes and what the caller is told.
        QVERIFY(escreveDelimitado(b, TabelaMemoria(2, linhas), delim[0], &usada));
        QCOMPARE(b.data(), esperado);
        QCOMPARE(usada == Codificacao::Utf8ComBom, utf8);
    }

    void html_e_rtf_escapam() {
        QCOMPARE(textoHtml("<a href=\"x\">&'"), QStringLiteral("&lt;a href=&quot;x&quot;&gt;&amp;&#39;"));
        // Backslash and braces are the syntax of RTF itself; unescaped, they would start a control
        // word or open and close a group.
        QCOMPARE(textoRtf("a\\b{c}"), QByteArray("a\\\\b\\{c\\}"));
        QCOMPARE(textoRtf("é€\r\nx"), QByteArray("\\u233?\\u8364?\\line x"));
        QCOMPARE(textoRtf(QString::fromUtf8("日")), QByteArray("\\u26085?"));
        QCOMPARE(textoRtf(QString(QChar(0xFF0B))), QByteArray("\\u-245?"));
        // Nothing outside ASCII reaches the document.
        for (char c : textoRtf(QString::fromUtf8("Łódź 日本 \x01")))
            QVERIFY(uchar(c) < 0x80 && uchar(c) >= 0x20);
    }

    // Every format of the sample written and read back by another program.
    void lidosDeVolta() {
        QTemporaryDir dir;
        const TabelaMemoria t(3, amostra());
        QString erro;
        const QString xls = dir.filePath("lista.xls"), xlsx = dir.filePath("lista.xlsx"),
                      doc = dir.filePath("lista.doc"), html = dir.filePath("lista.html");
        QVERIFY(grava(xls, [&](QIODevice& d) { return escreveXls(d, t, "Contatos", &erro); }));
        // This writer takes a path and opens the file itself, unlike the other three, which write
        // to the device that grava opens.
        QVERIFY2(escreveXlsx(xlsx, t, "Contatos", &erro), qPrintable(erro));
        QVERIFY(grava(doc, [&](QIODevice& d) { return escreveRtf(d, t); }));
        QVERIFY(grava(html, [&](QIODevice& d) { return escreveHtml(d, t); }));

        // The same list receives every reading and is compared whole each time, so a reader has to
        // replace its content, not append to it.
        QVector<QStringList> lido;
        QVERIFY2(office::leXls(xls, lido, &erro), qPrintable(erro));
        QCOMPARE(lido, amostra());
        QVERIFY2(office::leHtml(html, lido, &erro), qPrintable(erro));
        QCOMPARE(lido, amostra());
        QVERIFY(le(html).contains("<meta charset=\"utf-8\">"));

        QTemporaryDir saida;
        QString log;
        QVERIFY2(office::converte({xls, xlsx}, office::filtroCsv(), saida.path(), &log), qPrintable(log));
        const QByteArray csvXls = le(saida.filePath("lista.csv"));
        QVERIFY2(!csvXls.isEmpty(), qPrintable(log));
        // The .xlsx converts to the same name: convert it alone to compare.
        QCOMPARE(office::leCsv(QString::fromUtf8(csvXls)), amostra());
        // Removing the first result ensures that the next comparison reads what the .xlsx gave and
        // not a file left over from the earlier conversion.
        QVERIFY(QFile::remove(saida.filePath("lista.csv")));
        QVERIFY2(office::converte({xlsx}, office::filtroCsv(), saida.path(), &log), qPrintable(log));
        QCOMPARE(office::leCsv(QString::fromUtf8(le(saida.filePath("lista.csv")))), amostra());

        QVERIFY2(office::converte({doc}, "txt:Text (encoded):UTF8", saida.path(), &log), qPrintable(log));
        const QString txt = QString::fromUtf8(le(saida.filePath("lista.txt")));
        // Writer's text export puts each table cell on its own line, in order.
        QStringList esperado;
        // A cell with a line break counts as two lines, João and da Silva, while an empty cell
        // still gives one empty line because split keeps empty parts.
        for (const QStringList& l : amostra())
            for (const QString& c : l)
                esperado << c.split('\n');
        QStringList obtido = txt.split(QRegularExpression("\r?\n"));
        // The byte order mark may stand alone on the first line or be joined to the first cell;
        // these two lines handle both, so that it is not taken for text.
        if (obtido.startsWith(QString(QChar(0xFEFF)))) obtido.removeFirst();
        if (!obtido.isEmpty() && obtido.first().startsWith(QChar(0xFEFF))) obtido.first().remove(0, 1);
        // The sample ends in an empty cell and a text file may end in line breaks of its own, so
        // trailing empty lines cannot be compared. They are dropped from both lists; empty cells
        // further up still count.
        while (!obtido.isEmpty() && obtido.last().isEmpty())
            obtido.removeLast();
        while (!esperado.isEmpty() && esperado.last().isEmpty())
            esperado.removeLast();
        QCOMPARE(obtido, esperado);
        // And Writer sees one table of the list's rows and columns.
        QVERIFY2(office::converte({doc}, "html:HTML (StarWriter)", saida.path(), &log), qPrintable(log));
        // One table in all shows that the rows were joined, rather than each becoming a table of
        // its own.
        QCOMPARE(le(saida.filePath("lista.html")).count("<table"), 1);
        QVERIFY2(office::leHtml(saida.filePath("lista.html"), lido, &erro), qPrintable(erro));
        // Only the shape is compared here, since the cell texts were already checked through the
        // text export.
        QCOMPARE(lido.size(), amostra().size());
        for (const QStringList& l : lido)
            QCOMPARE(l.size(), 3);
    }

    // A spreadsheet opening the delimited text reads back exactly the cells (quotes, delimiters,
    // line breaks, characters only UTF-8 holds); the columns are opened as text, as a user opening
    // a list of names would, so that the birthday is not turned into a date.
    void csvLidoDeVolta() {
        QTemporaryDir dir;
        const QString csv = dir.filePath("lista.txt");
        Codificacao usada;
        QVERIFY(grava(csv, [&](QIODevice& d) {
            return escreveDelimitado(d, TabelaMemoria(3, amostra()), ';', &usada);
        }));
        // The sample holds Polish and Japanese letters that Windows-1252 lacks, so the writer must
        // have fallen back to UTF-8; the import options below count on it.
        QCOMPARE(usada, Codificacao::Utf8ComBom);
        QTemporaryDir saida;
        QString log;
        // The import options give the delimiter and the quote as character codes, 59 for ; and 34
        // for ", then 76 for UTF-8 and 1 for the first line. The pairs after that set columns 1, 2
        // and 3 to type 2, text. A change of delimiter or of column count in the sample must be
        // repeated here.
        QVERIFY2(office::converte({"--infilter=Text - txt - csv (StarCalc):59,34,76,1,1/2/2/2/3/2", csv},
                                  office::filtroCsv(), saida.path(), &log),
                 qPrintable(log));
        QCOMPARE(office::leCsv(QString::fromUtf8(le(saida.filePath("lista.csv")))), amostra());
    }

    // Cells that a spreadsheet would run as formulas, opened by LibreOffice as a user opens the
    // files (formulas in delimited text evaluated, as the first line shows): every one of them is
    // text, with its apostrophe in the delimited files and as it is in the workbooks; numbers
    // and telephones read as the user typed them.
    void formulasComoTexto() {
        const QVector<QStringList> linhas = {
            {"=1+2", "-5"},
            {"=HYPERLINK(\"http://x.invalid/\";\"a\")", "+55 11 98765-4321"},
            {"+1+1", "+55 (11) 3456-7890"},
            {"-1+1", "-"},
            {"@SUM(1;2)", "(11) 3456-7890"},
            {"\t=1+2", "1234"},
        };
        const TabelaMemoria t(2, linhas);
        // This copy is what the delimited files must read back as; the untouched list serves for
        // the workbooks, where no apostrophe may appear.
        QVector<QStringList> comApostrofo = linhas;
        for (QStringList& l : comApostrofo)
            for (QString& c : l)
                c = importacao::protegeFormula(c);
        // The expected cells come from protegeFormula itself, so two rows are also spelled out by
        // hand. Otherwise a protegeFormula that changed nothing would go unnoticed here.
        QCOMPARE(comApostrofo[0], (QStringList{"'=1+2", "-5"}));
        QCOMPARE(comApostrofo[3], (QStringList{"'-1+1", "'-"}));

        QTemporaryDir dir;
        QString erro, log;
        for (const char* d : {",", ";"}) {
            const QString csv =
                dir.filePath(QStringLiteral("lista%1.csv").arg(d[0] == ',' ? "virgula" : "ponto"));
            QVERIFY(grava(csv, [&](QIODevice& dev) { return escreveDelimitado(dev, t, QLatin1Char(d[0])); }));
            // The same file with the first line written as before: LibreOffice runs it.
            const QString antigo = dir.filePath(QStringLiteral("antigo.csv"));
            // The line is written straight to the device, past escreveDelimitado, so that no
            // apostrophe is added.
            QVERIFY(grava(antigo,
                          [&](QIODevice& dev) { return dev.write(QByteArray("=1+2") + d + "-5\r\n") > 0; }));
            // Both files go through the same import options, so only their content can make the
            // results differ.
            for (const QString& arquivo : {csv, antigo}) {
                QTemporaryDir saida;
                // The delimiter goes in as its character code, 44 or 59. No column types are
                // given, so LibreOffice decides for itself what each cell is.
                const QString filtro =
                    QStringLiteral("--infilter=Text - txt - csv (StarCalc):%1,34,76,1").arg(int(d[0]));
                QVERIFY2(office::converte({filtro, arquivo}, office::filtroCsv(), saida.path(), &log),
                         qPrintable(log));
                // LibreOffice names its output after the input file, so the result is looked up by
                // the base name of whichever file was converted.
                const QVector<QStringList> lido = office::leCsv(
                    QString::fromUtf8(le(saida.filePath(QFileInfo(arquivo).completeBaseName() + ".csv"))));
                // The unguarded cell has to come back as 3. If it did not, formulas would not be
                // running in this setup and the guarded file reading back as text would prove
                // nothing.
                if (arquivo == antigo)
                    QCOMPARE(lido, (QVector<QStringList>{{"3", "-5"}}));
                else
                    QCOMPARE(lido, comApostrofo);
            }
        }
        const QString xls = dir.filePath("lista.xls"), xlsx = dir.filePath("lista.xlsx");
        QVERIFY(grava(xls, [&](QIODevice& dev) { return escreveXls(dev, t, "Contatos", &erro); }));
        QVERIFY2(escreveXlsx(xlsx, t, "Contatos", &erro), qPrintable(erro));
        // Both workbooks convert to lista.csv, so each gets a new output folder and neither can be
        // checked against the result of the other.
        for (const QString& arquivo : {xls, xlsx}) {
            QTemporaryDir saida;
            QVERIFY2(office::converte({arquivo}, office::filtroCsv(), saida.path(), &log), qPrintable(log));
            QCOMPARE(office::leCsv(QString::fromUtf8(le(saida.filePath("lista.csv")))), linhas);
        }
    }

    // Shared strings past one record: CONTINUE records split Latin-1 and UTF-16 strings. FreeXL
    // reads strings of up to two records (the longest text a contact holds, 8,000 characters,
    // in UTF-16); LibreOffice also the longest cell a .xls holds.
    void xlsContinue() {
        QVector<QStringList> linhas;
        // The number makes each name different, so the shared table cannot merge them. At 56 to 64
        // characters each, the 400 names come to about 25,000 bytes, well past the 8,224 bytes of
        // data that one record of the format holds.
        for (int i = 0; i < 400; ++i)
            linhas << QStringList{QStringLiteral("Nome número %1 ").arg(i).repeated(4), "x"};
        // The first text is 8,000 characters that fit in one byte each; the second is 7,998 that
        // need two, about 16,000 bytes. Both kinds of string are thus cut at least once if one
        // record holds 8,224 bytes.
        linhas << QStringList{QString("ação ").repeated(1600), QString::fromUtf8("日本語").repeated(2666)};
        // The short text after the long one shows that the reader finds its place again once the
        // split string ends.
        linhas << QStringList{QString::fromUtf8("Ł").repeated(8000), "fim"};
        QTemporaryDir dir;
        const QString xls = dir.filePath("grande.xls");
        QString erro;
        QVERIFY(grava(
            xls, [&](QIODevice& d) { return escreveXls(d, TabelaMemoria(2, linhas), "Contatos", &erro); }));
        QVector<QStringList> lido;
        QVERIFY2(office::leXls(xls, lido, &erro), qPrintable(erro));
        QCOMPARE(lido, linhas);

        // These cells are added only after FreeXL has read the file. The second one has 15,000
        // characters, or 30,000 bytes, and so needs at least four records.
        linhas << QStringList{QString("b").repeated(XlsMaxCaracteres),
                              QString::fromUtf8("日本語").repeated(5000)};
        QVERIFY(grava(
            xls, [&](QIODevice& d) { return escreveXls(d, TabelaMemoria(2, linhas), "Contatos", &erro); }));
        QString log;
        QVERIFY2(office::converte({xls}, office::filtroCsv(), dir.path(), &log), qPrintable(log));
        QCOMPARE(office::leCsv(QString::fromUtf8(le(dir.filePath("grande.csv")))), linhas);
    }

    // The largest list a .xls holds needs DIFAT sectors in the compound file; one row more is
    // refused with nothing written.
    void xlsLimite() {
        QTemporaryDir dir;
        const QString xls = dir.filePath("max.xls");
        QString erro;
        QVERIFY(grava(xls, [&](QIODevice& d) {
            return escreveXls(d, TabelaGerada(XlsMaxLinhas, 10), "Contatos", &erro);
        }));
        // The header of a compound file has room for 109 allocation sectors, each listing 128
        // sectors of 512 bytes, which covers 7,143,424 bytes. Only a larger file needs DIFAT, so
        // this check fails if the table ever becomes too small to reach that case.
        QVERIFY(QFileInfo(xls).size() > 109 * 128 * 512);
        QVector<QStringList> lido;
        QVERIFY2(office::leXls(xls, lido, &erro), qPrintable(erro));
        QCOMPARE(lido.size(), XlsMaxLinhas);
        // Rows and columns count from zero, so the last of 65535 rows is 65534 and the last of ten
        // columns is 9.
        QCOMPARE(lido.last().last(), QStringLiteral("L65534C9"));
        QCOMPARE(lido[12345][3], QStringLiteral("L12345C3"));

        QBuffer b;
        b.open(QIODevice::WriteOnly);
        // Two columns are enough, as the number of rows alone causes the refusal. The check has to
        // come before the first write for the buffer to stay empty.
        QVERIFY(!escreveXls(b, TabelaGerada(XlsMaxLinhas + 1, 2), "Contatos", &erro));
        QVERIFY(erro.contains("65535"));
        QCOMPARE(b.size(), 0);
    }

    void vcardLinhas_data() {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("esperado");
        // The input backslash is doubled, but those added before the comma and the semicolon are
        // not, so backslashes must be escaped first or in the same pass. The \r\n becomes one
        // backslash and the letter n.
        QTest::newRow("escapes") << "a,b;c\\d\r\ne"
                                 << "a\\,b\\;c\\\\d\\ne";
        QTest::newRow("plain") << "Ana Maria"
                               << "Ana Maria";
    }
    void vcardLinhas() {
        QFETCH(QString, entrada);
        QFETCH(QString, esperado);
        QCOMPARE(escapaVCard(entrada), esperado);
    }

    void vcardDobra() {
        // 74 ASCII octets then a two-octet character: the fold goes before it, not through it.
        const QString l = QString("N").repeated(74) + QString::fromUtf8("é") + QString("x").repeated(100);
        const QByteArray d = dobraLinha(l);
        // Splitting at \n leaves the \r on each part, so 76 here means 75 octets of text, counting
        // the leading space of a continued line.
        for (const QByteArray& parte : d.split('\n'))
            QVERIFY(parte.size() <= 76); // with its CR
        // With é the first line would have 74 + 2 = 76 octets, one over the limit, so it ends at
        // 74 and é opens the next line after the space.
        QVERIFY(d.startsWith(QByteArray(74, 'N') + "\r\n \xC3\xA9"));
        // Taking out each line break with its space must restore the original text exactly. The
        // last two bytes removed below are the \r\n that dobraLinha puts at the end.
        QByteArray unida = d;
        unida.replace("\r\n ", "");
        QCOMPARE(QString::fromUtf8(unida.chopped(2)), l);
    }

    void vcardContato() {
        ContatoVCard c;
        c.formaTratamento = "Sra.";
        // The last word goes to the family name and the rest to the given names, giving
        // N:Silva;Maria da, with the form of address in the fourth field.
        c.nome = "Maria da Silva";
        c.email = "maria@exemplo.com.br";
        c.empresa = "Silva, Souza; Cia";
        c.cargo = "Gerente";
        c.endereco = "Rua A, 10";
        c.bairro = "Centro";
        c.cidade = "São Paulo";
        c.estado = "SP";
        c.cep = "01000-000";
        c.pais = "Brasil";
        c.aniversario = QDate(1980, 2, 1);
        c.obs = "linha 1\r\nlinha 2";
        // An area code is put in parentheses before the number, and an empty one leaves no
        // parentheses. The flag becomes PREF=1, and the Portuguese label selects the TYPE.
        c.telefones = {{"11", "98765-4321", "Celular", true},
                       {"", "3333-4444", "Comercial", false},
                       {"", "5555", "Recado", false}};
        // The comma between categories separates values and stays bare, while a comma inside a
        // value, as in the company name, is escaped.
        c.categorias = {"Clientes", "VIP"};
        const QByteArray v = vcard(c);
        const QByteArray esperado =
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Maria da Silva\r\nN:Silva;Maria da;;Sra.;\r\n"
            "ORG:Silva\\, Souza\\; Cia\r\nTITLE:Gerente\r\nEMAIL:maria@exemplo.com.br\r\n"
            "ADR:;Centro;Rua A\\, 10;S\xC3\xA3o Paulo;SP;01000-000;Brasil\r\nBDAY:19800201\r\n"
            "TEL;TYPE=cell;PREF=1:(11) 98765-4321\r\nTEL;TYPE=work:3333-4444\r\n"
            "TEL;TYPE=voice,msg:5555\r\nCATEGORIES:Clientes,VIP\r\n"
            "NOTE:linha 1\\nlinha 2\r\nEND:VCARD\r\n";
        // The card is compared byte for byte, so the order of the properties is fixed as well as
        // their content.
        QCOMPARE(v, esperado);
        // A contact with only a name still makes a valid card (FN and N are always there).
        ContatoVCard s;
        // A single word counts as the family name, leaving the given name empty, and the fields
        // not filled in produce no lines at all.
        s.nome = "Zé";
        QCOMPARE(
            vcard(s),
            QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Z\xC3\xA9\r\nN:Z\xC3\xA9;;;;\r\nEND:VCARD\r\n"));
    }
};

// This macro supplies main and runs the class. The .moc file is included after it because a
// Q_OBJECT class defined in a .cpp needs its generated code in the same unit.
QTEST_MAIN(TstExportWriters)
#include "tst_export_writers.moc"
