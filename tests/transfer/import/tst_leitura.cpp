// The import's file readers: separator choice, quoting, encodings, number formats, vCard, and
// spreadsheets that LibreOffice writes from a CSV (.xls, .xlsx, .ods), damaged files included.

#include "transfer/import/celulas.h"
#include "transfer/import/conteudo.h"
#include "transfer/import/grade.h"
#include "transfer/import/pacote.h"
#include "transfer/import/texto.h"
#include "transfer/import/vcard.h"
#include "transfer/import/xls.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <cstdio>
#include <cstring>

using namespace importacao;

namespace {

// Flattens a table for comparison: cells are joined by a bar and rows by a line break. The text is
// not reversible. A line break inside a cell looks like a new row, and a table with no rows and
// one with a single empty row both give an empty string. Tests where that matters also check the
// column or row count.
QString linhasDe(const Tabela& t) {
    QStringList l;
    for (const QStringList& r : t.linhas)
        l << r.join(QLatin1Char('|'));
    return l.join(QLatin1Char('\n'));
}

// The length comes from the first zero byte, so this suits only texts without one. Binary cases in
// this file pass an explicit length to QByteArray instead.
QByteArray latin(const char* s) {
    return QByteArray(s);
}

// `esperado` is the table, or "!" for a refusal that leaves no rows.
void confere(const Leitura& r, const QString& esperado) {
    // QVERIFY and QCOMPARE return from the function they stand in, which here is this helper and
    // not the test that called it. Both callers therefore make this call their last step; code put
    // after it would run even when the check failed.
    if (esperado == QLatin1String("!")) {
        QVERIFY2(!r.ok(), qPrintable(linhasDe(r.tabela).left(200)));
        QVERIFY(r.tabela.linhas.isEmpty());
    } else {
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QCOMPARE(linhasDe(r.tabela), esperado);
    }
}

// An .ods content.xml around the given rows (one table).
QByteArray conteudoOds(const QByteArray& linhas) {
    // The rows are pasted in as raw XML, so the caller must give balanced elements and escape its
    // own text. The closing tags at the end must stay byte for byte the ones fimOds returns,
    // because inicioOds cuts this string by their length.
    return "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
           "<table:table table:name=\"P\">" +
           linhas + "</table:table></office:spreadsheet></office:body></office:document-content>";
}
// Extra attributes go in after the value type, for example a repeat count such as
// table:number-columns-repeated. The text is not escaped, so it must hold no markup characters.
QByteArray celulaOds(const char* texto, const char* atributos = "") {
    return QByteArray("<table:table-cell office:value-type=\"string\" ") + atributos + "><text:p>" + texto +
           "</text:p></table:table-cell>";
}
// The smallest worksheet the tests need. It goes to leXlsx directly as the last argument, with the
// other parts left empty.
QByteArray planilhaXlsx(const QByteArray& linhas) {
    return "<worksheet><sheetData>" + linhas + "</sheetData></worksheet>";
}
// The text is stored inline, so a sheet made of these cells needs no shared strings part. The
// reference, such as B2, places the cell and must agree with the row element the caller wraps
// around it.
QByteArray celulaXlsx(const char* ref, const char* texto) {
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + texto + "</t></is></c>";
}

// Closes what inicioOds leaves open. A change to the closing tags of conteudoOds has to be
// repeated here, or inicioOds would cut at the wrong byte.
QByteArray fimOds() {
    return "</table:table></office:spreadsheet></office:body></office:document-content>";
}
// Builds a document with no rows and drops the closing tags from its end, which leaves the table
// element open. Rows can then be written piece by piece after it, with fimOds as the last piece.
QByteArray inicioOds() {
    return conteudoOds(QByteArray()).chopped(fimOds().size());
}

// One part of a zip package, described without holding it whole: escrevePacote writes inicio once,
// then bloco as often as vezes says, then fim. A part of 200 MB thus costs the test one block of
// about 1 MB. With vezes at 0 the block is not written, which is how the small fixed parts are
// given.
struct Entrada {
    QString nome;
    QByteArray inicio, bloco;
    qint64 vezes = 0;
    QByteArray fim;
};

// About 1 MB of rows of empty cells (`celula` as the format writes one).
QByteArray linhaDeVazias(const char* celula, const char* linha = "table:table-row") {
    // One row of 50 cells. With the cell <table:table-cell/> of 19 bytes and the default row
    // element this comes to 17 + 950 + 18 = 985 bytes.
    const QByteArray uma =
        QByteArray("<") + linha + ">" + QByteArray(celula).repeated(50) + "</" + linha + ">";
    // The division rounds down, so the block holds whole rows and stays a little under 1 MB: with
    // rows of 985 bytes it is 1,064 rows, or 1,048,040 bytes. Whole rows matter because the block
    // is written many times in succession and each copy must leave the XML balanced.
    return uma.repeated((1 << 20) / uma.size());
}
// The sheet points at its part through rId1, which must match the Id in relacoes.
QByteArray livro() {
    return "<workbook "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
           "<sheet name=\"P\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}
// The target is relative to the folder of the workbook part, so it resolves to
// xl/worksheets/sheet1.xml. That is the name the package built in memoriaDoPacote_data gives its
// sheet.
QByteArray relacoes() {
    return "<Relationships><Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
           "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
}
// Reads one memory figure, in kB, from the status text that Linux keeps for the running process.
// The name must include its colon, as in VmRSS:, because whatever follows it is trimmed and cut at
// the first space: "VmRSS:   5120 kB" gives 5120. The result is -1 when the file cannot be opened
// or has no such line.
qint64 kbDoProcesso(const char* campo) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(campo)) return l.mid(qstrlen(campo)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A BIFF8 record.
QByteArray registro(quint16 tipo, const QByteArray& dados) {
    // The type and the data length go first, each as two bytes with the low one leading: type
    // 0x0809 with 16 bytes of data starts 09 08 10 00. The length field has 16 bits and is not
    // checked, so a caller with a long text must divide it into records itself, as
    // xlsFormulasDeTexto does.
    QByteArray r;
    r.append(char(tipo & 0xFF)).append(char(tipo >> 8));
    r.append(char(dados.size() & 0xFF)).append(char(dados.size() >> 8));
    return r + dados;
}
// Low byte first, as the .xls format stores its numbers. le32 is built from two of these, low half
// first.
QByteArray le16(quint16 v) {
    return QByteArray(1, char(v & 0xFF)) + char(v >> 8);
}
QByteArray le32(quint32 v) {
    return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16));
}
// Copies the value in the memory order of the machine, so the result is little-endian only where
// the machine is. Unlike le16, it does not reorder the bytes.
QByteArray leDouble(double v) {
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}
// A FORMULA record at row 0: its stored result (8 bytes), no tokens; format 16 is the date one.
QByteArray formula(quint16 coluna, const QByteArray& resultado, quint16 formato = 15) {
    // The format argument is an index into the list of cell formats that xlsFeito writes, where 15
    // is the plain one. The eight bytes of the result are either a double or, when the last two
    // are FF FF, a mark for a text, a truth value or an error.
    return registro(0x0006, le16(0) + le16(coluna) + le16(formato) + resultado + le16(0) + le32(0) + le16(0));
}
// An .xls as Excel writes one, reduced to what a reader needs: one sheet "Dados" whose cells are
// `celulas` (records after its DIMENSIONS), the workbook stream in sectors of its own.
QByteArray xlsFeito(const QByteArray& celulas) {
    // The pieces that contain a zero byte are given with their length; built from a plain literal
    // they would end at that zero. The 5 in front of Arial is its count of letters, so another
    // font name needs another count.
    QByteArray fonte = le16(200) + le16(0) + le16(0x7FFF) + le16(400) + le16(0) + QByteArray(4, '\0') +
                       QByteArray("\x05\x00", 2) + "Arial";
    QByteArray xf = le16(0) + le16(0) + le16(0xFFF5) + QByteArray("\x20", 1) + QByteArray(11, '\0') +
                    QByteArray("\x20\xC0", 2);
    QByteArray globais = registro(0x0809, le16(0x0600) + le16(5) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(6)) +
                         registro(0x0042, le16(1200)) + registro(0x0022, le16(0));
    for (int i = 0; i < 5; ++i)
        globais += registro(0x0031, fonte);
    globais += registro(0x041E, le16(164) + le16(10) + QByteArray(1, '\0') + "dd/mm/yyyy");
    // The position of an entry in this list is its index. These fifteen take 0 to 14, so the two
    // appended after them become 15, the plain format of ordinary cells, and 16, the date format.
    // Adding or removing one here would shift both and break the numbers used in formula and in
    // the sheet below.
    for (int i = 0; i < 15; ++i)
        globais += registro(0x00E0, xf);
    // Takes the common entry but replaces its first three 16-bit fields, which are the six bytes
    // that mid(6) skips. The next entry differs only in its second field, 164, the number under
    // which dd/mm/yyyy was registered above.
    globais += registro(0x00E0, le16(0) + le16(0) + le16(1) + xf.mid(6));
    globais += registro(0x00E0, le16(0) + le16(164) + le16(1) + xf.mid(6));
    // Padding, so that the stream is no small one of the mini stream.
    for (int i = 0; i < 40; ++i)
        globais += registro(0x005C, QByteArray(112, ' '));
    const QByteArray nome = QByteArray("\x05\x00", 2) + "Dados";
    // Where the sheet will start in the stream, worked out before the records in between exist,
    // because the next record has to state it. That record takes 4 + 6 + 7 bytes, the one with the
    // text Ana 4 + 8 + 3 + 3, and the closing one 4: 39 bytes past the present size. Any change to
    // those three records must change this sum too.
    const int posicaoDaFolha = int(globais.size() + 4 + 6 + nome.size() + 4 + 8 + 3 + 3 + 4);
    globais += registro(0x0085, le32(quint32(posicaoDaFolha)) + QByteArray(2, '\0') + nome);
    globais += registro(0x00FC, le32(1) + le32(1) + le16(3) + QByteArray(1, '\0') + "Ana");
    globais += registro(0x000A, {});
    // The sheet opens with a record of the same type as the one that opens the workbook, but with
    // 0x10 where that one has 5. xlsIlegivel relies on this difference to find the sheet's record
    // by its bytes. The dimensions state one row and eight columns, so `celulas` may use columns 1
    // to 7; column 0 already holds Ana.
    const QByteArray folha = registro(0x0809, le16(0x0600) + le16(0x10) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(6)) +
                             registro(0x0200, le32(0) + le32(1) + le16(0) + le16(8) + le16(0)) +
                             registro(0x00FD, le16(0) + le16(0) + le16(15) + le32(0)) + celulas + registro(0x000A, {});
    QByteArray livro = globais + folha;
    // The true length is kept apart because the directory entry must state it, while the stream
    // itself is padded with zeros to whole sectors of 512 bytes. A stream of 5,000 bytes takes
    // (5000 + 511) / 512 = 10 sectors and gets 120 bytes of padding; an exact multiple gets none.
    const int tamanho = int(livro.size());
    const int setores = (tamanho + 511) / 512;
    livro.append(QByteArray(setores * 512 - tamanho, '\0'));
    QByteArray cabeca(512, '\0');
    cabeca.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    cabeca.replace(0x18, 10, le16(0x3E) + le16(3) + le16(0xFFFE) + le16(9) + le16(6));
    cabeca.replace(0x2C, 8, le32(1) + le32(1));
    // 4096 is the size below which a stream belongs in the mini stream. The forty padding records
    // above take 116 bytes each, 4,640 in all, so the workbook stream is past it whatever cells
    // the caller gives.
    cabeca.replace(0x38, 16, le32(4096) + le32(0xFFFFFFFE) + le32(0) + le32(0xFFFFFFFE));
    // The 109 slots fill the header from 0x4C to its end at 512. Only the first is used and names
    // sector 0 as the one allocation sector; the rest are marked as unused.
    for (int i = 0; i < 109; ++i)
        cabeca.replace(0x4C + 4 * i, 4, le32(i == 0 ? 0 : 0xFFFFFFFF));
    // The sectors after the header are laid out as 0 for this allocation table, 1 for the
    // directory and 2 onwards for the workbook. The table marks itself first, and then the
    // directory as a chain of one sector.
    QByteArray fat = le32(0xFFFFFFFD) + le32(0xFFFFFFFE);
    // Entry i + 2 belongs to sector i of the workbook and points to the sector after it; the last
    // one holds the end mark. With three sectors the entries are 3, 4 and the end mark.
    for (int i = 0; i < setores; ++i)
        fat += le32(i + 1 < setores ? quint32(i + 3) : 0xFFFFFFFE);
    // The remaining entries are filled with FF, which marks free sectors. One table sector
    // describes 128 sectors and two are taken, so the workbook may have at most 126 of them, or
    // 64,512 bytes. A larger one would need a second table sector, which this builder does not
    // make.
    fat.append(QByteArray(512 - fat.size(), '\xFF'));
    // Builds one directory entry of 128 bytes. The name is in UTF-16, and its stated length is in
    // bytes with the terminator counted: Workbook has 8 letters, so 18. Both neighbours are set to
    // none, and only the child link is given by the caller.
    const auto entrada = [](const QString& n, char tipo, quint32 inicio, quint32 bytes, quint32 filho) {
        QByteArray e(128, '\0');
        for (int i = 0; i < n.size(); ++i)
            e.replace(2 * i, 2, le16(n[i].unicode()));
        e.replace(0x40, 2, le16(quint16(2 * n.size() + 2)));
        e[0x42] = tipo;
        e[0x43] = 1;
        e.replace(0x44, 12, le32(0xFFFFFFFF) + le32(0xFFFFFFFF) + le32(filho));
        e.replace(0x74, 8, le32(inicio) + le32(bytes));
        return e;
    };
    // The root's child is entry 1, the workbook stream, which starts at sector 2 and states its
    // unpadded length. The 256 zero bytes leave the other two of the four slots empty and fill the
    // directory sector to 512 bytes.
    const QByteArray dir = entrada(QStringLiteral("Root Entry"), 5, 0xFFFFFFFE, 0, 1) +
                           entrada(QStringLiteral("Workbook"), 2, 2, quint32(tamanho), 0xFFFFFFFF) +
                           QByteArray(256, '\0');
    return cabeca + fat + dir + livro;
}

} // namespace

// Lets a vector of entries travel through the QVariant that Qt Test keeps for a data column. It
// must stand outside any namespace and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(QVector<Entrada>)

class TstLeitura : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Writes `bytes` to a file of that name in the test folder.
    QString escreve(const QString& nome, const QByteArray& bytes) {
        // The path is returned even when the file could not be opened, so such a failure shows up
        // in the test that reads it. The file is closed when the function ends, before the caller
        // uses the path. A second call with the same name replaces the content.
        const QString arquivo = dir.filePath(nome);
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        return arquivo;
    }

    // Converts a UTF-8 CSV with LibreOffice (Brazilian locale, dates and numbers recognised).
    QString converte(const QString& csv, const QString& formato) {
        // The source name is fixed, and with it the output name: planilha.xls, planilha.xlsx or
        // planilha.ods. A later conversion to the same format replaces the earlier file, so a test
        // that needs two workbooks of one format at once cannot take both from here.
        const QString fonte = dir.filePath(QStringLiteral("planilha.csv"));
        QFile f(fonte);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(csv.toUtf8());
        // Closing writes out what Qt still buffers. LibreOffice is another process and would
        // otherwise find an incomplete CSV.
        f.close();
        QProcess p;
        // The profile lies in the test folder, so a LibreOffice the user already has open neither
        // receives this command nor blocks it, and no personal setting influences the result. In
        // the import options, 44 and 34 are the character codes of the comma and the double quote.
        p.start(QStringLiteral("soffice"),
                {QStringLiteral("--headless"),
                 QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("perfil")),
                 QStringLiteral("--infilter=CSV:44,34,76,1,,1046,false,true"), QStringLiteral("--convert-to"),
                 formato, QStringLiteral("--outdir"), dir.path(), fonte});
        // Waits up to three minutes, since the first run also has to create the profile. Success
        // is judged by the output file and not by the exit code; an empty string tells the caller
        // that there is none.
        p.waitForFinished(180000);
        const QString saida = dir.filePath(QStringLiteral("planilha.") + formato);
        return QFile::exists(saida) ? saida : QString();
    }

    // An entry of a package written in pieces: its start, `bloco` `vezes` times, its end.
    bool escrevePacote(const QString& arquivo, const QVector<Entrada>& entradas) {
        // The parts are written in the order given, and each is compressed as it is written.
        // Memory use therefore follows the size of a block and not that of the part, which lets
        // the tests make parts of hundreds of megabytes.
        QuaZip zip(arquivo);
        if (!zip.open(QuaZip::mdCreate)) return false;
        for (const Entrada& e : entradas) {
            QuaZipFile f(&zip);
            // Best compression is what makes the repeated blocks shrink to almost nothing. The
            // tests depend on this: they check that the package is small on disk while its parts
            // inflate to a large size.
            if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(e.nome), nullptr, 0, Z_DEFLATED,
                        Z_BEST_COMPRESSION))
                return false;
            f.write(e.inicio);
            for (qint64 i = 0; i < e.vezes; ++i)
                f.write(e.bloco);
            f.write(e.fim);
            f.close();
        }
        // The zip's central directory is written on closing, so the error code is read only
        // afterwards. Read before, it would miss a failure in that last step.
        zip.close();
        return zip.getZipError() == 0;
    }

private slots:
    void separador_data() {
        QTest::addColumn<QString>("linha1");
        QTest::addColumn<QString>("linha2");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("virgula") << "a,b,c"
                                 << "d,e,f"
                                 << ",";
        QTest::newRow("ponto e virgula") << "a;b;c"
                                         << "d;e;f"
                                         << ";";
        QTest::newRow("cerquilha") << "a#b"
                                   << "c#d"
                                   << "#";
        QTest::newRow("tab") << "a\tb\tc"
                             << "d\te\tf"
                             << "\t";
        QTest::newRow("barra") << "a|b"
                               << "c|d"
                               << "|";
        // The comma appears once in each line and the semicolon twice in each. Both have equal
        // counts across the two lines, so the larger count decides.
        QTest::newRow("mais ocorrencias vence") << "a,b;c;d"
                                                << "e,f;g;h"
                                                << ";";
        // Comma and semicolon both appear once in each line, so neither count nor equality
        // separates them; the comma must win.
        QTest::newRow("empate: a anterior") << "a,b;c"
                                            << "d,e;f"
                                            << ",";
        // The comma is more frequent in the first line, but it appears twice there and once in the
        // second. The semicolon appears once in both, and this agreement weighs more than
        // frequency.
        QTest::newRow("contagem diferente perde") << "a,b,c;d"
                                                  << "e,f;g"
                                                  << ";";
        QTest::newRow("dobrado nao conta na primeira") << "a;;b,c"
                                                       << "d;e,f"
                                                       << ",";
        QTest::newRow("dobrado conta na segunda") << "a;;b"
                                                  << "c;d;e"
                                                  << ";";
        // The semicolon appears three times and then not at all, the comma not at all and then
        // once. With no separator that agrees across the lines, the more frequent one is taken.
        QTest::newRow("sem igualdade: mais frequente") << "a;b;c;d"
                                                       << "e,f"
                                                       << ";";
        // The comma lies inside quotes and is part of the cell, so only the semicolon is counted.
        QTest::newRow("separador entre aspas nao conta") << "\"a,b\";c"
                                                         << "d;e"
                                                         << ";";
        // A file with one line has nothing to compare with, and the first line alone must be
        // enough to choose.
        QTest::newRow("uma linha so") << "a;b;c"
                                      << ""
                                      << ";";
        QTest::newRow("nenhum") << "abc"
                                << "def"
                                << "";
    }
    void separador() {
        QFETCH(QString, linha1);
        QFETCH(QString, linha2);
        QFETCH(QString, esperado);
        const QChar s = escolheSeparador(linha1, linha2);
        // No separator is reported as a null character. Turned straight into a QString it would be
        // a string of length one holding that null, which differs from the empty string the data
        // uses, hence the separate case.
        QCOMPARE(s.isNull() ? QString() : QString(s), esperado);
    }

    void campos_data() {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("simples") << "a;b;c" << QStringList{"a", "b", "c"};
        // A separator at the end opens one more field: three separators give four fields. Dropping
        // the last one would shorten rows whose final cell is empty.
        QTest::newRow("vazios") << "a;;c;" << QStringList{"a", "", "c", ""};
        QTest::newRow("aspas com separador") << "\"x;y\";z" << QStringList{"x;y", "z"};
        QTest::newRow("aspas dobradas") << "\"diz \"\"oi\"\"\";b" << QStringList{"diz \"oi\"", "b"};
        // A doubled quote means one quote even in a field that is not quoted. A single quote at
        // the end of such a field, as in the case b", is dropped instead.
        QTest::newRow("aspas dobradas fora de aspas") << "a\"\"b;c" << QStringList{"a\"b", "c"};
        QTest::newRow("ultimo campo entre aspas") << "a;\"b\"" << QStringList{"a", "b"};
        QTest::newRow("ultimo campo com aspa final") << "a;b\"" << QStringList{"a", "b"};
        // A quote that never closes takes the rest of the line, so the second separator is text
        // and there are two fields instead of three.
        QTest::newRow("aspas sem fim") << "a;\"b;c" << QStringList{"a", "b;c"};
        // An empty line is one empty field and not zero fields. This is what keeps a blank line in
        // the middle of a file as a row of its own in the tests of whole texts below.
        QTest::newRow("linha vazia") << "" << QStringList{""};
    }
    void campos() {
        QFETCH(QString, linha);
        QFETCH(QStringList, esperado);
        QCOMPARE(divideLinha(linha, QLatin1Char(';')), esperado);
    }

    void texto_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("linhas");
        QTest::addColumn<int>("colunas");
        QTest::newRow("quebra final nao cria linha") << "a,b\nc,d\n"
                                                     << "a|b\nc|d" << 2;
        QTest::newRow("crlf") << "a,b\r\nc,d\r\n"
                              << "a|b\nc|d" << 2;
        QTest::newRow("linha vazia no meio") << "a,b\n\nc,d"
                                             << "a|b\n\nc|d" << 2;
        // The column count is that of the longest row, while shorter rows keep their own length
        // and are not padded. Code that uses a table must therefore not assume that every row has
        // `colunas` cells.
        QTest::newRow("linha mais longa define colunas") << "a,b\nc,d,e,f\ng,h"
                                                         << "a|b\nc|d|e|f\ng|h" << 4;
        QTest::newRow("uma linha") << "Ana;ana@x.com"
                                   << "Ana|ana@x.com" << 2;
        QTest::newRow("sem separador") << "Ana\nBeto"
                                       << "Ana\nBeto" << 1;
        // An empty text is a valid table with no rows and no columns, not an error; the test
        // checks ok() for this row as well.
        QTest::newRow("vazio") << ""
                               << "" << 0;
        // A line break inside quotes belongs to the cell, and CR LF becomes a single line feed
        // there. In the expected text the break looks like a new row, so it is the column count of
        // 3 that shows the first row was kept together.
        QTest::newRow("campo entre aspas com quebra de linha") << "Ana;\"linha 1\r\nlinha 2\";x\nBeto;b;y\n"
                                                               << "Ana|linha 1\nlinha 2|x\nBeto|b|y" << 3;
        // The search for the closing quote fails, so the damage stays within its line: the opening
        // quote goes, the rest of the line becomes one cell, and Beto still starts a row of his
        // own.
        QTest::newRow("aspas que nunca fecham ficam na linha") << "Ana;\"sem fim;x\nBeto;b;y\n"
                                                               << "Ana|sem fim;x\nBeto|b|y" << 3;
        // The apostrophe the export puts before what a spreadsheet would run goes; any other stays.
        QTest::newRow("apostrofo de formula sai") << "'=1+2;\"'=SOMA(1;2)\";'- Ana;''@x"
                                                  << "=1+2|=SOMA(1;2)|- Ana|'@x" << 4;
        // What follows the apostrophe decides. Before "- Ana" in the case above it is removed, but
        // before -5 or +55 11 it stays, since a sign followed by a digit is a number or a
        // telephone and not a formula. An apostrophe alone stays too.
        QTest::newRow("outros apostrofos ficam") << "'Ana;'-5;'+55 11 98765-4321;'"
                                                 << "'Ana|'-5|'+55 11 98765-4321|'" << 4;
        // Excel's first line naming the separator is no row, and its separator holds.
        QTest::newRow("sep= do Excel") << "sep=;\nAna, Lima;a@x\nBeto;b@x\n"
                                       << "Ana, Lima|a@x\nBeto|b@x" << 2;
        // A spreadsheet that saves the file again pads the first line with separators up to the
        // width of the table. The extra commas do not stop it from being the mark, and the
        // semicolon in Ana;1 remains text.
        QTest::newRow("sep= salvo de novo") << "sep=,,,\r\nAna;1,b,c\r\n"
                                            << "Ana;1|b|c" << 3;
        QTest::newRow("sep= com tab") << "sep=\t\na,b\tc\n"
                                      << "a,b|c" << 2;
        // The mark counts only on the first line. Further down it is data, and here it splits into
        // the cell sep= and an empty one.
        QTest::newRow("sep= no meio e texto") << "a;b\nsep=;\n"
                                              << "a|b\nsep=|" << 2;
        // Text after the separator means the line is an ordinary row, so it is kept and split like
        // any other.
        QTest::newRow("sep seguido de texto nao e marca") << "sep=;x\n"
                                                          << "sep=|x" << 2;
    }
    void texto() {
        QFETCH(QString, texto);
        QFETCH(QString, linhas);
        QFETCH(int, colunas);
        const Leitura r = leTexto(texto);
        QVERIFY(r.ok());
        QCOMPARE(linhasDe(r.tabela), linhas);
        QCOMPARE(r.tabela.colunas, colunas);
    }

    void codificacao_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("esperado");
        const QString joao = QStringLiteral("João;Ação");
        QTest::newRow("utf-8 sem bom") << joao.toUtf8() << joao;
        QTest::newRow("utf-8 com bom") << QByteArray("\xEF\xBB\xBF") + joao.toUtf8() << joao;
        // Both byte orders are built from the same text, one 16-bit unit at a time: low byte first
        // after the mark FF FE, high byte first after FE FF.
        QByteArray le("\xFF\xFE"), be("\xFE\xFF");
        for (QChar c : joao) {
            le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        }
        QTest::newRow("utf-16 le com bom") << le << joao;
        QTest::newRow("utf-16 be com bom") << be << joao;
        // The byte E3 starts a three-byte sequence in UTF-8, but a plain letter o follows it. The
        // bytes are thus not valid UTF-8, and without a mark the decoder has to fall back to
        // Windows-1252.
        QTest::newRow("windows-1252") << latin("Jo\xE3o;A\xE7\xE3o") << joao;
        // 93 and 94 are curly quotes in Windows-1252 but control codes in ISO-8859-1. This case
        // tells the two apart, which the accented letters of the case above cannot do.
        QTest::newRow("windows-1252 com aspas curvas") << latin("\x93oi\x94") << QStringLiteral("“oi”");
        QTest::newRow("ascii") << latin("Joao;Acao") << QStringLiteral("Joao;Acao");
    }
    void codificacao() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, esperado);
        QCOMPARE(decodificaTexto(bytes), esperado);
    }

    void numeros_data() {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("esperado");
        // Spreadsheets keep such identifiers as doubles. All eleven digits must come back with no
        // exponent, grouping or decimal part, or the imported number would be useless.
        QTest::newRow("cpf inteiro") << 12345678901.0 << "12345678901";
        QTest::newRow("cnpj") << 12345678000195.0 << "12345678000195";
        QTest::newRow("decimal") << 1234.5 << "1234,5";
        QTest::newRow("negativo") << -0.25 << "-0,25";
        // The usual short form of this value is 1e-06, so the formatter has to ask for fixed
        // notation and still not leave trailing zeros.
        QTest::newRow("pequeno sem expoente") << 0.000001 << "0,000001";
        // The value is above the largest 64-bit integer, about 9.2e18, so whole numbers cannot
        // simply be converted to one before they are printed.
        QTest::newRow("grande sem expoente") << 1e20 << "100000000000000000000";
    }
    void numeros() {
        QFETCH(double, valor);
        QFETCH(QString, esperado);
        QCOMPARE(formataNumero(valor), esperado);
    }

    void datas() {
        QCOMPARE(formataDataIso(QStringLiteral("1985-03-15")), QStringLiteral("15/03/1985"));
        // A time of midnight is what a plain date carries when a source writes both, so it is
        // dropped. The next case has a real time, which is kept.
        QCOMPARE(formataDataIso(QStringLiteral("1985-03-15 00:00:00")), QStringLiteral("15/03/1985"));
        QCOMPARE(formataDataIso(QStringLiteral("1985-03-15T10:30:00")),
                 QStringLiteral("15/03/1985 10:30:00"));
        // Serial numbers count days, with 1 January 1985 as 31048. Adding 73 days gives 31121,
        // which is 15 March.
        QCOMPARE(formataDataSerial(31121.0), QStringLiteral("15/03/1985"));
    }

    void arquivoInexistente() {
        const Leitura r = carregaTexto(dir.filePath(QStringLiteral("nao-existe.csv")));
        QVERIFY(!r.ok());
        QVERIFY(r.tabela.linhas.isEmpty());
    }

    // ---- vCard ----------------------------------------------------------------------------

    void vcard_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("esperado");
        // One card with a property for each column that the following rows check. It mixes escaped
        // commas and semicolons, a birthday without dashes, quoted parameter values and a
        // telephone given as a URI.
        const QString v4 = QStringLiteral(
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:João da Silva\r\nN:Silva;João;;;\r\n"
            "EMAIL;TYPE=work:joao@empresa.com.br\r\nORG:Empresa\\, Ltda;Vendas\r\n"
            "TITLE:Gerente\r\nADR;TYPE=work:;Sala 3;Rua A\\, 10;São Paulo;SP;01001-000;Brasil\r\n"
            "BDAY:19850315\r\nNOTE:linha 1\\nlinha 2\\; fim\r\n"
            "TEL;TYPE=\"cell,voice\";VALUE=uri:tel:+55-11-99999-0000\r\n"
            "TEL;TYPE=work:+55 11 3333-4444\r\nEND:VCARD\r\n");
        QTest::newRow("4.0 nome") << v4 << int(VcNome) << "João da Silva";
        QTest::newRow("4.0 email") << v4 << int(VcEmail) << "joao@empresa.com.br";
        // The semicolon separates the company from its department, and only the first part is
        // taken. The backslash keeps the comma inside that part.
        QTest::newRow("4.0 virgula escapada") << v4 << int(VcEmpresa) << "Empresa, Ltda";
        QTest::newRow("4.0 cargo") << v4 << int(VcCargo) << "Gerente";
        QTest::newRow("4.0 rua") << v4 << int(VcEndereco) << "Rua A, 10";
        // An address is a list of seven parts with the post box first, empty here. The second
        // part, Sala 3, is what this column takes, and the street comes from the third. The empty
        // first part must be counted, or every later column would receive its neighbour's text.
        QTest::newRow("4.0 bairro") << v4 << int(VcBairro) << "Sala 3";
        QTest::newRow("4.0 cidade") << v4 << int(VcCidade) << "São Paulo";
        QTest::newRow("4.0 uf") << v4 << int(VcUf) << "SP";
        QTest::newRow("4.0 cep") << v4 << int(VcCep) << "01001-000";
        QTest::newRow("4.0 pais") << v4 << int(VcPais) << "Brasil";
        QTest::newRow("4.0 aniversario") << v4 << int(VcAniversario) << "15/03/1985";
        QTest::newRow("4.0 nota") << v4 << int(VcObs) << "linha 1\nlinha 2; fim";
        // All telephones share one cell, each preceded by its kind and separated by a semicolon.
        // Of the two types cell and voice only the first gives a kind, and the tel: prefix of the
        // URI is not part of the number.
        QTest::newRow("4.0 telefones")
            << v4 << int(VcTelefones) << "Celular: +55-11-99999-0000; Comercial: +55 11 3333-4444";
        // This card has no FN, so the name must be put together from N, which lists the family
        // name first: Souza;Maria;Clara becomes Maria Clara Souza.
        const QString v3 =
            QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nN:Souza;Maria;Clara;;\nEMAIL;TYPE=INTERNET:ma\n"
                           " ria@x.com\nTEL;TYPE=HOME:1111\nTEL;TYPE=FAX:2222\nBDAY:1990-12-01\n"
                           "END:VCARD\n");
        QTest::newRow("3.0 nome de N") << v3 << int(VcNome) << "Maria Clara Souza";
        QTest::newRow("3.0 linha dobrada") << v3 << int(VcEmail) << "maria@x.com";
        QTest::newRow("3.0 telefones") << v3 << int(VcTelefones) << "Residencial: 1111; Fax: 2222";
        QTest::newRow("3.0 aniversario") << v3 << int(VcAniversario) << "01/12/1990";
        // The character set is stated for each property: N is in UTF-8 and FN in ISO-8859-1 within
        // the same card. The escapes therefore have to be turned into bytes first and decoded
        // afterwards with the set of their own property.
        const QString v21 =
            QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Concei="
                           "C3=A7=C3=A3o;Ana\r\n"
                           "FN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Ana Concei=E7=E3o\r\n"
                           "NOTE;ENCODING=QUOTED-PRINTABLE:primeira=0D=0Asegunda linha muito =\r\nlonga\r\n"
                           "TEL;CELL;PREF:+5511988887777\r\nTEL;WORK;VOICE:1133334444\r\nEND:VCARD\r\n");
        QTest::newRow("2.1 charset latino") << v21 << int(VcNome) << "Ana Conceição";
        // An equals sign at the end of a line joins it to the next and leaves nothing behind,
        // while the escapes =0D=0A are a real line break in the text. The break comes back as CR
        // LF, unlike the escaped \n of version 4.0.
        QTest::newRow("2.1 quoted-printable com quebra suave")
            << v21 << int(VcObs) << "primeira\r\nsegunda linha muito longa";
        // The kinds are also accepted under the Portuguese names the program itself uses, in
        // either letter case, and they come out with a capital.
        QTest::newRow("tipos com os nomes do programa")
            << QStringLiteral("BEGIN:VCARD\nVERSION:4.0\nFN:X\nTEL;TYPE=recado:1\nTEL;TYPE=\"voice,"
                              "Residencial\":2\nEND:VCARD\n")
            << int(VcTelefones) << "Recado: 1; Residencial: 2";
        // Version 2.1 writes types without TYPE=. CELL and WORK give the kind, whereas PREF and
        // VOICE add nothing to the cell.
        QTest::newRow("2.1 tipos nus")
            << v21 << int(VcTelefones) << "Celular: +5511988887777; Comercial: 1133334444";
        // A tel: URI loses its parameters; its extension stays after the number.
        QTest::newRow("uri com ramal e contexto")
            << QStringLiteral("BEGIN:VCARD\nVERSION:4.0\nFN:X\nTEL;VALUE=uri;TYPE=work:tel:+55-11-3222-1234;ext=21;"
                              "phone-context=example.com\nTEL;VALUE=uri:tel:%2B1-212-555-0100\nEND:VCARD\n")
            << int(VcTelefones) << "Comercial: +55-11-3222-1234 ramal 21; +1-212-555-0100";
        const QString proprio = QStringLiteral(
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:X\r\nTEL;TYPE=work:1\r\nTEL;TYPE=cell;PREF=1:(11) 2\r\n"
            "RELATED;TYPE=contact;VALUE=text:Maria\\, RH\r\nRELATED;TYPE=contact:urn:uuid:1\r\n"
            "X-CNPJ-CPF:012.345.678-90\r\nX-INSCRICAO-ESTADUAL:110\r\nX-DADOS-BANCARIOS:Ag 1\\; CC 2\r\n"
            "END:VCARD\r\n");
        // The mobile number comes second in the card but carries PREF=1, so it moves to the front
        // of the cell.
        QTest::newRow("preferido primeiro") << proprio << int(VcTelefones) << "Celular: (11) 2; Comercial: 1";
        // Of the two RELATED lines, only the one given as text names a person; the urn:uuid one is
        // a reference to another card and must not appear in the cell.
        QTest::newRow("contato em texto") << proprio << int(VcContato) << "Maria, RH";
        QTest::newRow("cnpj/cpf") << proprio << int(VcCnpjCpf) << "012.345.678-90";
        QTest::newRow("inscricao") << proprio << int(VcInscricao) << "110";
        QTest::newRow("dados bancarios") << proprio << int(VcDadosBancarios) << "Ag 1; CC 2";
    }

    // The telephone cell back into telephones: kind, the DDD the export puts in parentheses.
    void vcard() {
        QFETCH(QString, texto);
        QFETCH(int, coluna);
        QFETCH(QString, esperado);
        const Leitura r = leVCard(texto);
        QVERIFY2(r.ok(), qPrintable(r.erro));
        // One card makes one row, however many telephones or addresses it has.
        QCOMPARE(r.tabela.linhas.size(), 1);
        // Reading with value() returns an empty string for a column the row lacks, so a short row
        // fails the comparison instead of stopping the program.
        QCOMPARE(r.tabela.linhas[0].value(coluna), esperado);
    }

    void vcardVarios() {
        const Leitura r = leVCard(QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:A\nEND:VCARD\n"
                                                 "BEGIN:VCARD\nVERSION:3.0\nFN:B\nEND:VCARD\n"));
        QVERIFY(r.ok());
        // Only the first cell of the first row is compared, which is the name. The rest of the row
        // is empty for these cards.
        QCOMPARE(linhasDe(r.tabela).section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('|'), 0, 0), "A");
        QCOMPARE(r.tabela.linhas.size(), 2);
        // The column count is fixed for vCards and does not depend on which properties the cards
        // fill in.
        QCOMPARE(r.tabela.colunas, int(Num_Colunas_VCard));
    }

    void vcardDanificado_data() {
        QTest::addColumn<QString>("texto");
        // A card that never ends was probably cut off, so the file is refused; the name read so
        // far is not returned as a partial row.
        QTest::newRow("sem END") << "BEGIN:VCARD\nVERSION:3.0\nFN:A\n";
        // The inner card is complete, yet the whole file is refused, because there is no telling
        // where the first one was meant to end.
        QTest::newRow("BEGIN dentro de cartao") << "BEGIN:VCARD\nFN:A\nBEGIN:VCARD\nFN:B\nEND:VCARD\n";
        QTest::newRow("texto comum") << "Nome;Email\nAna;ana@x.com\n";
    }
    void vcardDanificado() {
        QFETCH(QString, texto);
        const Leitura r = leVCard(texto);
        QVERIFY(!r.ok());
        QVERIFY(r.tabela.linhas.isEmpty());
    }

    // ---- Spreadsheets written by LibreOffice --------------------------------------------------

    void planilha_data() {
        QTest::addColumn<QString>("formato");
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }
    void planilha() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QFETCH(QString, formato);
        // An empty first row and column: the used range starts at B2.
        const QString csv =
            QStringLiteral(",,,,,,\n"
                           ",Nome,E-mail,CPF,Valor,Nascimento,Cidade\n"
                           ",João Silva,joao@x.com.br,12345678901,\"1234,5\",15/03/1985,São Paulo\n"
                           ",\"Ana \"\"Aninha\"\" Souza\",,98765432100,10,01/12/2000,\n");
        const QString arquivo = converte(csv, formato);
        QVERIFY2(!arquivo.isEmpty(), "LibreOffice did not convert the CSV");
        const Leitura r = formato == QLatin1String("xls")    ? carregaXls(arquivo)
                          : formato == QLatin1String("xlsx") ? carregaXlsx(arquivo)
                                                             : carregaOds(arquivo);
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QCOMPARE(r.tabela.colunas, 6);
        // Empty cells inside the used range keep their place: Ana has no e-mail, so two bars meet,
        // and her missing city leaves a bar at the end of the row.
        QCOMPARE(linhasDe(r.tabela),
                 QStringLiteral("Nome|E-mail|CPF|Valor|Nascimento|Cidade\n"
                                "João Silva|joao@x.com.br|12345678901|1234,5|15/03/1985|São Paulo\n"
                                "Ana \"Aninha\" Souza||98765432100|10|01/12/2000|"));
    }

    // CSV files that LibreOffice writes from a sheet, in UTF-8 and in Windows-1252.
    void csvDoLibreOffice_data() {
        QTest::addColumn<QString>("opcoes");
        // The options are the character codes of the separator and of the quote, followed by the
        // number of the character set: 44 is a comma, 59 a semicolon and 9 a tab.
        QTest::newRow("utf-8, virgula") << "44,34,76";
        QTest::newRow("windows-1252, ponto e virgula") << "59,34,1";
        QTest::newRow("utf-8, tab") << "9,34,76";
    }
    void csvDoLibreOffice() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QFETCH(QString, opcoes);
        // The cell in the second column holds quotes, a semicolon and a comma at once. Whichever
        // separator LibreOffice is told to use, this cell tests both its quoting and the choice of
        // separator.
        const QString ods =
            converte(QStringLiteral("Nome,Obs,Cidade\nJoão Silva,\"diz \"\"oi\"\"; tchau, ok\",São Paulo\n"
                                    "Ana,,\nJoão Silva,x,\n"),
                     QStringLiteral("ods"));
        QVERIFY(!ods.isEmpty());
        // The export is also called planilha.csv, like the source that converte wrote in the test
        // folder. A folder of its own prevents the test from reading that source back by mistake.
        const QString saida = dir.filePath(QStringLiteral("csv"));
        QDir().mkpath(saida);
        QProcess p;
        p.start(QStringLiteral("soffice"),
                {QStringLiteral("--headless"),
                 QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("perfil")),
                 QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):") + opcoes,
                 QStringLiteral("--outdir"), saida, ods});
        p.waitForFinished(180000);
        const Leitura r = carregaTexto(saida + QStringLiteral("/planilha.csv"));
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QCOMPARE(linhasDe(r.tabela),
                 QStringLiteral("Nome|Obs|Cidade\nJoão Silva|diz \"oi\"; tchau, ok|São Paulo\n"
                                "Ana||\nJoão Silva|x|"));
    }

    void danificados_data() {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QByteArray>("conteudo");
        QTest::newRow("xls de texto") << "xls" << QByteArray("Nome;Email\nAna;a@x\n");
        QTest::newRow("xlsx de texto") << "xlsx" << QByteArray("Nome;Email\nAna;a@x\n");
        QTest::newRow("ods de texto") << "ods" << QByteArray("Nome;Email\nAna;a@x\n");
        // Just the start of a zip entry header, with no content and no central directory. The
        // length is explicit because the bytes include zeros.
        QTest::newRow("zip cortado") << "xlsx" << QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10);
    }
    void danificados() {
        QFETCH(QString, formato);
        QFETCH(QByteArray, conteudo);
        const QString arquivo = dir.filePath(QStringLiteral("danificado.") + formato);
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        f.close();
        const Leitura r = formato == QLatin1String("xls")    ? carregaXls(arquivo)
                          : formato == QLatin1String("xlsx") ? carregaXlsx(arquivo)
                                                             : carregaOds(arquivo);
        QVERIFY(!r.ok());
        QVERIFY(r.tabela.linhas.isEmpty());
    }

    // A package whose parts inflate past the limit is refused, whatever sizes it states.
    void limiteDescompactado() {
        const QString arquivo = dir.filePath(QStringLiteral("bomba.ods"));
        QVERIFY(escrevePacote(
            arquivo, {{QStringLiteral("content.xml"), inicioOds(), linhaDeVazias("<table:table-cell/>"),
                       (Max_Descompactado >> 20) + 2, fimOds()}}));
        // The package on disk is less than a hundredth of the limit, so the refusal below can come
        // only from what the part inflates to. The block count has two to spare because each block
        // is slightly under 1 MB.
        QVERIFY(QFileInfo(arquivo).size() < Max_Descompactado / 100);
        const Leitura r = carregaOds(arquivo);
        QVERIFY(!r.ok());
        QVERIFY2(r.erro.contains(QStringLiteral("MB")), qPrintable(r.erro));
    }

    // What a small package costs while it is read and shown in the preview grid follows the
    // file, not what its parts inflate to: each file below, of a few hundred kilobytes at most, is
    // read in a process of its own (this program again, for this row alone) whose peak memory is
    // measured. The old reader held each inflated part whole, then as text twice its size: 1.3 GB
    // for 256 MB of empty cells.
    void memoriaDoPacote_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QVector<Entrada>>("entradas");
        QTest::addColumn<QString>("esperado"); // rows read, or a part of the refusal
        // The local names hide the functions of the same name from the moment they are declared,
        // so the calls need the leading :: to reach them.
        const QByteArray inicioOds = ::inicioOds(), fimOds = ::fimOds();
        const QByteArray fimXlsx = "</sheetData></worksheet>";
        // Adds the workbook and its relationships in front of a sheet that is given as a repeated
        // block. The sheet's end is a parameter, so it is the caller who closes the elements the
        // block leaves open.
        const auto xlsx = [&](const QByteArray& bloco, qint64 vezes, const QByteArray& fim) {
            return QVector<Entrada>{
                {QStringLiteral("xl/workbook.xml"), livro(), {}, 0, {}},
                {QStringLiteral("xl/_rels/workbook.xml.rels"), relacoes(), {}, 0, {}},
                {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData>", bloco, vezes, fim}};
        };
        QTest::newRow("ods de 200 MB de celulas vazias")
            << "vazias.ods"
            << QVector<Entrada>{{QStringLiteral("content.xml"), inicioOds,
                                 linhaDeVazias("<table:table-cell/>"), 200, fimOds}}
            << "0";
        QTest::newRow("xlsx de 64 MB de celulas vazias")
            << "vazias.xlsx" << xlsx(linhaDeVazias("<c/>", "row"), 64, fimXlsx) << "0";
        // One cell of 200 blocks of spaces. The reader has to count the characters as they arrive
        // and stop at 32,767; a check made once the cell was complete would come after the memory
        // had been used.
        QTest::newRow("ods de uma celula de 200 MB de espacos")
            << "espacos.ods"
            << QVector<Entrada>{{QStringLiteral("content.xml"),
                                 inicioOds + "<table:table-row><table:table-cell><text:p>",
                                 QByteArray(1 << 20, ' '), 200,
                                 "</text:p></table:table-cell></table:table-row>" + fimOds}}
            << "mais de 32767 caracteres";
        // Each cell asks for 32,000 blanks: a few bytes that the old reader let grow to 128 M
        // characters (256 MB) before its limit.
        QTest::newRow("ods de celulas de text:s")
            << "text_s.ods"
            << QVector<Entrada>{{QStringLiteral("content.xml"), inicioOds,
                                 "<table:table-row>" +
                                     QByteArray(
                                         "<table:table-cell office:value-type=\"string\"><text:p>a<text:s "
                                         "text:c=\"32000\"/></text:p></table:table-cell>")
                                         .repeated(10) +
                                     "</table:table-row>",
                                 500, fimOds}}
            << "grande demais";
        // Five million cells of "1" (about 70 KB): each a value of its own.
        QTest::newRow("xlsx de cinco milhoes de valores")
            << "valores.xlsx"
            << xlsx("<row>" + QByteArray("<c><v>1</v></c>").repeated(1000) + "</row>", 5000, fimXlsx)
            << "grande demais";
        // Each block opens 131,072 elements and closes none, about 13 million levels after a
        // hundred blocks. A reader that keeps a stack of open elements would grow with them, so
        // the depth itself must have a limit.
        QTest::newRow("ods de elementos aninhados sem fim")
            << "aninhado.ods"
            << QVector<Entrada>{{QStringLiteral("content.xml"),
                                 inicioOds + "<table:table-row><table:table-cell>",
                                 QByteArray("<text:p>").repeated(1 << 17), 100, fimOds}}
            << "aninhados demais";
    }
    void memoriaDoPacote() {
        QFETCH(QString, nome);
        QFETCH(QVector<Entrada>, entradas);
        QFETCH(QString, esperado);
        const QString arquivo = dir.filePath(nome);
        // The same test function runs in two roles. The first process writes the package and
        // starts this program again with the variable set; the second finds the variable and only
        // measures. The path must come from the variable, because the second process has a
        // temporary folder of its own.
        if (qEnvironmentVariableIsSet("LISTAVO_LEITURA_PICO")) {
            // The measuring process: the file the first one wrote, read and shown.
            const QString alvo = qEnvironmentVariable("LISTAVO_LEITURA_PICO");
            // The memory in use just before reading is taken off the peak, so the start of Qt and
            // the building of the test rows do not count.
            const qint64 antes = kbDoProcesso("VmRSS:");
            Leitura r = alvo.endsWith(QLatin1String(".ods")) ? carregaOds(alvo) : carregaXlsx(alvo);
            ModeloCelulas grade;
            // The preview grid is filled while the table is still alive, since both exist together
            // when the program shows a file. A refused file never reaches the grid.
            const bool mostrada = r.ok() && grade.carrega(r.tabela);
            // VmHWM is the highest memory the process ever held, so buffers already freed are
            // included too. The line has three fields separated by tabs, a mark, the kilobytes and
            // either the row count or the error text, and the first process takes it apart by
            // those tabs.
            std::printf("PICO\t%lld\t%s\n", kbDoProcesso("VmHWM:") - antes,
                        qPrintable(mostrada ? QString::number(r.tabela.linhas.size()) : r.erro));
            // Leaves before the part that starts a process; otherwise each process would start
            // another.
            return;
        }
        QVERIFY(escrevePacote(arquivo, entradas));
        // The package has to be small, or its memory use would say nothing about how much the
        // reader inflates.
        QVERIFY2(QFileInfo(arquivo).size() < 1024 * 1024,
                 qPrintable(QString::number(QFileInfo(arquivo).size())));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LISTAVO_LEITURA_PICO"), arquivo);
        p.setProcessEnvironment(env);
        // The argument is the function name with the tag of the current row, which makes Qt Test
        // run this one row and no other.
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("memoriaDoPacote:") + QString::fromUtf8(QTest::currentDataTag())});
        QVERIFY(p.waitForFinished(600000));
        const QString saida = QString::fromUtf8(p.readAllStandardOutput());
        // Qt Test prints its own lines to the same output, so the result is found by its mark.
        // When the mark is missing, the child ended before measuring, and everything it printed
        // becomes the failure message.
        const qsizetype i = saida.indexOf(QStringLiteral("PICO\t"));
        QVERIFY2(i >= 0, qPrintable(saida + QString::fromUtf8(p.readAllStandardError())));
        const QStringList campos = saida.mid(i).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('\t'));
        QCOMPARE(campos.size(), 3);
        // The third field is either a row count or a refusal, and the expected text need only be
        // part of it. This also confirms that the child read the file in the way the row intends,
        // not merely that it used little memory.
        QVERIFY2(campos[2].contains(esperado), qPrintable(campos[2]));
        // The program's own budget is 128 MB for such a file; the preview's share is in it.
        qInfo("%s KB", qPrintable(campos[1]));
        QVERIFY2(campos[1].toLongLong() < 160 * 1024, qPrintable(campos[1] + QStringLiteral(" KB")));
    }

    void limiteEntradas() {
        const QString arquivo = dir.filePath(QStringLiteral("muitas.xlsx"));
        {
            // The loop runs one time more than Max_Entradas, so the package is just past the
            // limit. The entries are empty, which rules out the size limit as the reason for the
            // refusal.
            QuaZip zip(arquivo);
            QVERIFY(zip.open(QuaZip::mdCreate));
            for (int i = 0; i <= Max_Entradas; ++i) {
                QuaZipFile f(&zip);
                QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("p%1").arg(i))));
                f.close();
            }
            zip.close();
        }
        const Leitura r = carregaXlsx(arquivo);
        QVERIFY(!r.ok());
        QVERIFY2(r.erro.contains(QStringLiteral("entradas")), qPrintable(r.erro));
    }

    // Two far-apart cells would make a grid of millions of cells: refused, not allocated.
    void faixaEnorme() {
        const QByteArray planilha =
            "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c>"
            "</row><row r=\"900000\"><c r=\"ZZ900000\" t=\"inlineStr\"><is><t>b</t></is></c>"
            "</row></sheetData></worksheet>";
        // ZZ is column 702, so the rectangle from A1 to ZZ900000 would have about 632 million
        // cells for two values. The first four parts are empty, as inline texts need neither
        // shared strings nor styles.
        const Leitura r = leXlsx({}, {}, {}, {}, planilha);
        QVERIFY(!r.ok());
        QVERIFY(r.tabela.linhas.isEmpty());
    }

    // Inline strings, booleans, errors and a date style, as other writers than LibreOffice use.
    void xlsxPartes() {
        // A cell's s attribute is a position in cellXfs and not a format number. s="1" leads to
        // the second entry, that to format 164, and its code dd/mm/yyyy makes the value a date.
        const QByteArray estilos =
            "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
            "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
        // The second text is split into two runs, which are joined to Maria. The rPh element holds
        // a reading aid and not cell text, so its x must not appear.
        const QByteArray compartilhadas = "<sst><si><t>Zé</t></si><si><r><t>Ma</t></r><r><t>ria</t></r>"
                                          "<rPh><t>x</t></rPh></si></sst>";
        // The cells start at C3, so the table starts there too. The error in D4 becomes an empty
        // cell, and 1.5E+2 is parsed as a number and printed as 150 instead of being copied as
        // text.
        const QByteArray planilha =
            "<worksheet><sheetData>"
            "<row r=\"3\"><c r=\"C3\" t=\"s\"><v>0</v></c><c r=\"D3\" t=\"inlineStr\"><is><t>in</t></is></c>"
            "<c r=\"E3\" s=\"1\"><v>31121</v></c></row>"
            "<row r=\"4\"><c r=\"C4\" t=\"s\"><v>1</v></c><c r=\"D4\" t=\"e\"><v>#DIV/0!</v></c>"
            "<c r=\"E4\"><v>1.5E+2</v></c></row></sheetData></worksheet>";
        const Leitura r = leXlsx({}, {}, compartilhadas, estilos, planilha);
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QCOMPARE(linhasDe(r.tabela), QStringLiteral("Zé|in|15/03/1985\nMaria||150"));
    }

    // Excel's escapes of characters XML cannot hold are undone in shared, inline and formula texts;
    // a workbook saved with the 1904 date system gives its dates as written.
    void xlsxEscapesEData1904() {
        // Format 14 is a built-in date format and has no entry with a format code, so the reader
        // must know it by number.
        const QByteArray estilos = "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
        // _x005F_ stands for an underscore and serves to protect text that looks like an escape.
        // Decoding must go once from left to right: _x005F_x000D_ becomes _x000D_ and stays so. A
        // second pass would turn it into a carriage return.
        const QByteArray compartilhadas = "<sst><si><t>linha 1_x000D_\nlinha 2</t></si>"
                                          "<si><t>texto _x005F_x000D_ literal, _x0041_</t></si></sst>";
        const QByteArray planilha =
            "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>a_x0009_b</t></is></c><c r=\"D1\" t=\"str\"><v>c_x000A_d</v></c>"
            "<c r=\"E1\" s=\"1\"><v>29658</v></c></row></sheetData></worksheet>";
        const Leitura r1900 = leXlsx("<workbook/>", {}, compartilhadas, estilos, planilha);
        QVERIFY2(r1900.ok(), qPrintable(r1900.erro));
        QCOMPARE(r1900.tabela.linhas.value(0),
                 (QStringList{"linha 1\r\nlinha 2", "texto _x000D_ literal, A", "a\tb", "c\nd", "13/03/1981"}));
        // The same number gives another date because the 1904 system starts 1,462 days later.
        // 29658 is 13/03/1981 in the usual system, and 29658 + 1462 = 31120 is 14/03/1985.
        const Leitura r1904 =
            leXlsx("<workbook><workbookPr date1904=\"1\"/></workbook>", {}, compartilhadas, estilos, planilha);
        QCOMPARE(r1904.tabela.linhas.value(0).value(4), QStringLiteral("14/03/1985"));
    }

    // A package whose parts are named in another case than the usual ones ("xl/SharedStrings.xml")
    // is read as its content types and relationships name them.
    void xlsxNomesDeParteEmOutraCaixa() {
        const QByteArray ns = "http://schemas.openxmlformats.org/";
        const QString arquivo = dir.filePath(QStringLiteral("caixa.xlsx"));
        // The relationships name only the sheet, while the shared strings are named in the content
        // types alone. The cell refers to shared text 0, so the expected Zoé appears only when
        // that part was found under its unusual name.
        const QVector<Entrada> entradas = {
            {"[Content_Types].xml",
             "<Types xmlns=\"" + ns + "package/2006/content-types\"><Override PartName=\"/XL/Workbook.xml\" "
             "ContentType=\"application/vnd.ms-excel.sheet.macroEnabled.main+xml\"/><Override "
             "PartName=\"/XL/SharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
             "spreadsheetml.sharedStrings+xml\"/></Types>",
             {}, 0, {}},
            {"XL/Workbook.xml",
             "<workbook xmlns:r=\"" + ns + "officeDocument/2006/relationships\"><sheets><sheet name=\"P\" "
             "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
             {}, 0, {}},
            {"XL/_rels/Workbook.xml.rels",
             "<Relationships><Relationship Id=\"rId1\" Type=\"" + ns + "officeDocument/2006/relationships/worksheet\" "
             "Target=\"Worksheets/Sheet1.xml\"/></Relationships>",
             {}, 0, {}},
            {"XL/Worksheets/Sheet1.xml",
             "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>", {}, 0, {}},
            {"XL/SharedStrings.xml", "<sst><si><t>Zoé</t></si></sst>", {}, 0, {}}};
        QVERIFY(escrevePacote(arquivo, entradas));
        const Leitura r = carregaXlsx(arquivo);
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QCOMPARE(linhasDe(r.tabela), QStringLiteral("Zoé"));
    }

    // A workbook whose active sheet is empty names its sheets and says which others hold cells;
    // asked for one of them, the reader gives it. Formula cells give the results the workbook
    // stored (numbers, truth values and dates, in the 1904 date system too; LibreOffice stores no
    // text result in an .xls, see xlsFormulasDeTexto).
    void planilhasEFormulas_data() {
        QTest::addColumn<QString>("formato");
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }
    void planilhasEFormulas() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QFETCH(QString, formato);
        const QString pasta = dir.filePath(QStringLiteral("formulas"));
        QDir().mkpath(pasta);
        const QString fonte = pasta + QStringLiteral("/formulas.fods");
        // The three formats share one source, which the first row to run writes. This way each row
        // works alone or in any order.
        if (!QFile::exists(fonte)) {
            QFile f(fonte);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A flat document whose XML declaration must be its first bytes, so the raw string
            // starts with it directly. Of the three sheets only Dados has cells, and the settings
            // make the empty Vazia the active one. The formula cells carry results of each kind,
            // and the null date puts the document in the 1904 system.
            f.write(R"FODS(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:settings><config:config-item-set config:name="ooo:view-settings"><config:config-item-map-indexed config:name="Views"><config:config-item-map-entry><config:config-item config:name="ActiveTable" config:type="string">Vazia</config:config-item></config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set></office:settings>
<office:automatic-styles><number:date-style style:name="N1"><number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/><number:text>/</number:text><number:year number:style="long"/></number:date-style><style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/></office:automatic-styles>
<office:body><office:spreadsheet><table:calculation-settings><table:null-date table:date-value="1904-01-01"/></table:calculation-settings>
<table:table table:name="Vazia"><table:table-row><table:table-cell/></table:table-row></table:table>
<table:table table:name="Dados"><table:table-row>
<table:table-cell office:value-type="string"><text:p>Ana</text:p></table:table-cell>
<table:table-cell table:formula="of:=2+3.5" office:value-type="float" office:value="5.5"/>
<table:table-cell table:formula="of:=1=1" office:value-type="boolean" office:boolean-value="true"><text:p>VERDADEIRO</text:p></table:table-cell>
<table:table-cell table:style-name="ce1" table:formula="of:=DATE(2020;1;2)" office:value-type="date" office:date-value="2020-01-02"/>
<table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="1985-03-15"/>
</table:table-row></table:table>
<table:table table:name="Outra"><table:table-row><table:table-cell/></table:table-row></table:table>
</office:spreadsheet></office:body></office:document>
)FODS");
        }
        QProcess p;
        p.start(QStringLiteral("soffice"),
                {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("perfil")),
                 QStringLiteral("--convert-to"), formato, QStringLiteral("--outdir"), pasta, fonte});
        p.waitForFinished(180000);
        const QString arquivo = pasta + QStringLiteral("/formulas.") + formato;
        QVERIFY(QFile::exists(arquivo));
        const auto carrega = [&](int planilha) {
            return formato == QLatin1String("xls")    ? carregaXls(arquivo, planilha)
                   : formato == QLatin1String("xlsx") ? carregaXlsx(arquivo, planilha)
                                                      : carregaOds(arquivo, planilha);
        };
        // An empty active sheet is a successful read with no rows, not an error. The caller learns
        // from the other fields what to offer instead.
        const Leitura ativa = carrega(Planilha_Ativa);
        QVERIFY2(ativa.ok(), qPrintable(ativa.erro));
        QVERIFY(ativa.tabela.linhas.isEmpty());
        QCOMPARE(ativa.planilhas, (QStringList{"Vazia", "Dados", "Outra"}));
        QCOMPARE(ativa.planilha, 0);
        // The list holds positions counted from 0 and leaves out Outra, which exists but has no
        // cells.
        QCOMPARE(ativa.outrasComDados, QList<int>{1});
        const Leitura dados = carrega(1);
        QVERIFY2(dados.ok(), qPrintable(dados.erro));
        QCOMPARE(dados.planilha, 1);
        QCOMPARE(dados.tabela.linhas.value(0),
                 (QStringList{"Ana", "5,5", "VERDADEIRO", "02/01/2020", "15/03/1985"}));
        // The list never includes the sheet being read, and the two others are empty, so nothing
        // remains to offer.
        QVERIFY(dados.outrasComDados.isEmpty());
    }

    // An .xls with text, truth-value and date formulas: FreeXL reads none of them; their stored
    // results come from the sheet's own records, a long text across its CONTINUE record too.
    void xlsFormulasDeTexto() {
        const QString longo = QString(9000, QLatin1Char('a')) + QStringLiteral("ção");
        // A STRING record holds 8,224 bytes; the rest comes in a CONTINUE record, 16-bit this time.
        QByteArray texto = le16(quint16(longo.size())) + QByteArray(1, '\0') + longo.left(8221).toLatin1();
        // The continuation starts with its own flag byte, and 1 announces two bytes for each
        // character although the first part used one. The text has 9,003 characters: 8,221 fill
        // the first record beside its 3 header bytes, and the other 782 come here. A reader that
        // kept the first width would break the text at the join.
        QByteArray resto(1, '\x01');
        for (QChar c : longo.mid(8221))
            resto += le16(c.unicode());
        // A result that ends in FF FF is no number, and its first byte tells what it is: 0 for a
        // text in the record that follows, 1 for a truth value held in the third byte, 2 for an
        // error. Each text record must come right after its own formula. 43832 is 2 January 2020
        // once the date format applies.
        const QByteArray celulas =
            formula(1, leDouble(5.5)) +
            formula(2, QByteArray("\0\0\0\0\0\0\xFF\xFF", 8)) + registro(0x0207, le16(8) + QByteArray(1, '\0') + "Ana Lima") +
            formula(3, QByteArray("\x01\0\x01\0\0\0\xFF\xFF", 8)) + formula(4, leDouble(43832), 16) +
            formula(5, QByteArray("\x02\0\x07\0\0\0\xFF\xFF", 8)) + // an error: empty
            formula(6, QByteArray("\0\0\0\0\0\0\xFF\xFF", 8)) + registro(0x0207, texto) + registro(0x003C, resto);
        const Leitura r = carregaXls(escreve(QStringLiteral("formulas.xls"), xlsFeito(celulas)));
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QCOMPARE(r.planilhas, QStringList{"Dados"});
        // The error keeps its column as an empty cell, so the long text stays in the seventh
        // place.
        QCOMPARE(r.tabela.linhas.value(0),
                 (QStringList{"Ana", "5,5", "Ana Lima", "VERDADEIRO", "02/01/2020", "", longo}));
    }

    // A workbook FreeXL cannot open is unreadable, with the reason; "too big" only when it is.
    void xlsIlegivel() {
        QByteArray bytes = xlsFeito(formula(1, leDouble(1)));
        // The sheet's BOF made another record: FreeXL refuses the workbook.
        const qsizetype bof = bytes.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06\x10\x00", 8));
        // The pattern includes the 0x10 of the sheet, so it cannot match the record that opens the
        // workbook. Were it not found, the next line would write outside the array.
        QVERIFY(bof > 0);
        bytes[bof] = '\x07';
        const Leitura r = carregaXls(escreve(QStringLiteral("ilegivel.xls"), bytes));
        QVERIFY(!r.ok());
        // The message must begin with the general sentence and go on with a reason, and the next
        // check makes sure that the reason is not the one about size.
        QVERIFY2(r.erro.startsWith(QStringLiteral("A planilha não pôde ser lida: ")), qPrintable(r.erro));
        QVERIFY2(!r.erro.contains(QStringLiteral("grande demais")), qPrintable(r.erro));
    }

    // A workbook with a password, of any kind, says so: an .xls, an Office document encrypted in a
    // compound file (how an .xlsx with a password is saved), an encrypted .ods.
    void protegidaPorSenha_data() {
        QTest::addColumn<QString>("tipo");
        QTest::newRow("xlsx cifrado") << "xlsx";
        QTest::newRow("ods cifrado") << "ods";
    }
    void protegidaPorSenha() {
        QFETCH(QString, tipo);
        const QString arquivo = dir.filePath(QStringLiteral("senha.") + tipo);
        if (tipo == QLatin1String("xlsx")) {
            // A compound file of one FAT sector and one directory sector: the root, then the two
            // streams an encrypted Office document has (empty here: only their names count).
            QByteArray b(512 * 3, '\0');
            // Writes little-endian numbers at fixed offsets in the buffer, which is already filled
            // with zeros. Fields that stay zero need no call.
            auto poe32 = [&](int o, quint32 v) {
                for (int i = 0; i < 4; ++i)
                    b[o + i] = char((v >> (8 * i)) & 0xFF);
            };
            auto poe16 = [&](int o, quint16 v) {
                b[o] = char(v & 0xFF);
                b[o + 1] = char(v >> 8);
            };
            b.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
            poe16(0x18, 0x3E);
            poe16(0x1A, 3);
            poe16(0x1C, 0xFFFE);
            poe16(0x1E, 9);
            poe16(0x20, 6);
            poe32(0x2C, 1);
            poe32(0x30, 1);
            poe32(0x38, 4096);
            poe32(0x3C, 0xFFFFFFFE);
            poe32(0x44, 0xFFFFFFFE);
            // Only the first slot is used and points to sector 0, the allocation table; the
            // directory is sector 1. After the 512 bytes of the header they start at offsets 512
            // and 1024, which the two loops below use.
            for (int i = 0; i < 109; ++i)
                poe32(0x4C + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
            for (int i = 0; i < 128; ++i)
                poe32(512 + 4 * i, i == 0 ? 0xFFFFFFFD : i == 1 ? 0xFFFFFFFE : 0xFFFFFFFF);
            const char* nomes[] = {"Root Entry", "EncryptionInfo", "EncryptedPackage"};
            for (int e = 0; e < 3; ++e) {
                const int o = 1024 + 128 * e;
                const QString nome = QString::fromLatin1(nomes[e]);
                for (int i = 0; i < nome.size(); ++i)
                    poe16(o + 2 * i, nome[i].unicode());
                poe16(o + 0x40, quint16(2 * nome.size() + 2));
                b[o + 0x42] = char(e == 0 ? 5 : 2);
                // All three links are set to none, even in the root. The two streams can therefore
                // be recognised only by going through the directory entries one after another, not
                // by following the tree from the root.
                for (int k : {0x44, 0x48, 0x4C})
                    poe32(o + k, 0xFFFFFFFF);
                poe32(o + 0x74, 0xFFFFFFFE);
            }
            escreve(QStringLiteral("senha.xlsx"), b);
        } else {
            // The content is noise, as in a really encrypted document, and only the manifest tells
            // why. The reader has to look at the manifest before it gives up on content.xml as
            // damaged.
            QVERIFY(escrevePacote(
                arquivo,
                {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", {}, 0, {}},
                 {"content.xml", QByteArray("\x8F\x12\xA0 cifrado", 10), {}, 0, {}},
                 {"META-INF/manifest.xml",
                  "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                  "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\">"
                  "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\" manifest:checksum=\"x\">"
                  "<manifest:algorithm manifest:algorithm-name=\"Blowfish CFB\" manifest:initialisation-vector=\"x\"/>"
                  "</manifest:encryption-data></manifest:file-entry></manifest:manifest>",
                  {}, 0, {}}}));
        }
        // The file is given to all four readers, because the user may have picked any of the
        // filters. The answer must name the password each time, and never a wrong format or a
        // damaged file.
        for (const Leitura& r : {carregaXlsx(arquivo), carregaOds(arquivo), carregaXls(arquivo), carregaTexto(arquivo)}) {
            QCOMPARE(r.erro, QStringLiteral("A planilha está protegida por senha."));
            QVERIFY(r.tabela.linhas.isEmpty());
        }
    }

    // ---- The active worksheet ----------------------------------------------------------------

    // A workbook that LibreOffice saved with its second sheet active, in each format: that sheet
    // is read; the same workbook with the first sheet active reads the first. LibreOffice saves
    // the active tab of a workbook it opened (.xls, .xlsx); a headless run writes an .ods without
    // view settings, so the .ods gets the settings.xml its window would write.
    void abaAtiva_data() {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<int>("ativa");
        QTest::addColumn<QString>("esperado");
        // Six rows: each format with the second sheet active and with the first. The pair matters,
        // since a reader that always took the first or always the last sheet would pass one half
        // of it.
        for (const char* f : {"xls", "xlsx", "ods"}) {
            QTest::addRow("%s, segunda ativa", f) << f << 1 << "Ana|ana@x.com\nBeto|beto@x.com";
            QTest::addRow("%s, primeira ativa", f) << f << 0 << "nota 1\nnota 2";
        }
    }
    void abaAtiva() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QFETCH(QString, formato);
        QFETCH(int, ativa);
        QFETCH(QString, esperado);
        // The active sheet is part of the source workbook, so each choice has a folder and a
        // source of its own, shared by the three formats.
        const QString pasta = dir.filePath(QStringLiteral("abas%1").arg(ativa));
        // The output needs a separate folder, because converting abas.xlsx to xlsx yields the same
        // file name as the source.
        QDir().mkpath(pasta + QStringLiteral("/saida"));
        const QString fonte = pasta + QStringLiteral("/abas.xlsx");
        if (!QFile::exists(fonte)) {
            // Makes a sheet of two rows with one or two columns; a null b or d leaves out the cell
            // in column B. Each cell starts from a fresh copy of the template, since replace
            // changes the array it is called on.
            const auto folha = [](const char* a, const char* b, const char* c, const char* d, bool selecionada) {
                const QByteArray cel = "<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>";
                QByteArray l1 = "<row r=\"1\">" + QByteArray(cel).replace("%1", "A1").replace("%2", a);
                QByteArray l2 = "<row r=\"2\">" + QByteArray(cel).replace("%1", "A2").replace("%2", c);
                if (b) l1 += QByteArray(cel).replace("%1", "B1").replace("%2", b);
                if (d) l2 += QByteArray(cel).replace("%1", "B2").replace("%2", d);
                return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetViews>"
                       "<sheetView workbookViewId=\"0\"" +
                       QByteArray(selecionada ? " tabSelected=\"1\"" : "") + "/></sheetViews><sheetData>" + l1 +
                       "</row>" + l2 + "</row></sheetData></worksheet>";
            };
            const QByteArray ns = "http://schemas.openxmlformats.org/";
            // LibreOffice opens this package itself, so it needs the parts and declarations that
            // the reader's own tests can leave out. activeTab counts from 0, and its sheet is also
            // the one marked as selected.
            const QList<std::pair<QString, QByteArray>> partes = {
                {"[Content_Types].xml",
                 "<Types xmlns=\"" + ns + "package/2006/content-types\"><Default Extension=\"rels\" "
                 "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                 "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/"
                 "worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                 "worksheet+xml\"/><Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
                {"_rels/.rels", "<Relationships xmlns=\"" + ns + "package/2006/relationships\"><Relationship Id=\"rId1\" "
                                "Type=\"" + ns + "officeDocument/2006/relationships/officeDocument\" "
                                "Target=\"xl/workbook.xml\"/></Relationships>"},
                {"xl/workbook.xml",
                 "<workbook xmlns=\"" + ns + "spreadsheetml/2006/main\" xmlns:r=\"" + ns +
                     "officeDocument/2006/relationships\"><bookViews><workbookView activeTab=\"" +
                     QByteArray::number(ativa) + "\"/></bookViews><sheets><sheet name=\"Notas\" sheetId=\"1\" "
                     "r:id=\"rId1\"/><sheet name=\"Contatos\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
                {"xl/_rels/workbook.xml.rels",
                 "<Relationships xmlns=\"" + ns + "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + ns +
                     "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                     "<Relationship Id=\"rId2\" Type=\"" + ns + "officeDocument/2006/relationships/worksheet\" "
                     "Target=\"worksheets/sheet2.xml\"/></Relationships>"},
                {"xl/worksheets/sheet1.xml", folha("nota 1", nullptr, "nota 2", nullptr, ativa == 0)},
                {"xl/worksheets/sheet2.xml", folha("Ana", "ana@x.com", "Beto", "beto@x.com", ativa == 1)}};
            QuaZip zip(fonte);
            QVERIFY(zip.open(QuaZip::mdCreate));
            for (const auto& [nome, dados] : partes) {
                QuaZipFile f(&zip);
                QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(nome)));
                f.write(dados);
                f.close();
            }
            zip.close();
        }
        const QString saida = pasta + QStringLiteral("/saida");
        QProcess p;
        p.start(QStringLiteral("soffice"),
                {QStringLiteral("--headless"),
                 QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("perfil")),
                 QStringLiteral("--convert-to"), formato, QStringLiteral("--outdir"), saida, fonte});
        p.waitForFinished(180000);
        const QString arquivo = saida + QStringLiteral("/abas.") + formato;
        QVERIFY2(QFile::exists(arquivo), "LibreOffice did not convert the workbook");
        // Adds a part to the package that LibreOffice has just written, without touching the
        // others. The active sheet is recorded there by name and not by position, so the names
        // must be those given in the workbook above.
        if (formato == QLatin1String("ods")) {
            QuaZip zip(arquivo);
            QVERIFY(zip.open(QuaZip::mdAdd));
            QuaZipFile f(&zip);
            QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("settings.xml"))));
            f.write("<office:document-settings xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                    "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"><office:settings>"
                    "<config:config-item-set config:name=\"ooo:view-settings\"><config:config-item-map-indexed "
                    "config:name=\"Views\"><config:config-item-map-entry><config:config-item config:name=\"ViewId\" "
                    "config:type=\"string\">view1</config:config-item><config:config-item config:name=\"ActiveTable\" "
                    "config:type=\"string\">" +
                    QByteArray(ativa ? "Contatos" : "Notas") +
                    "</config:config-item></config:config-item-map-entry></config:config-item-map-indexed>"
                    "</config:config-item-set></office:settings></office:document-settings>");
            f.close();
            zip.close();
        }
        const Leitura r = formato == QLatin1String("xls")    ? carregaXls(arquivo)
                          : formato == QLatin1String("xlsx") ? carregaXlsx(arquivo)
                                                             : carregaOds(arquivo);
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QCOMPARE(linhasDe(r.tabela), esperado);
    }

    // Where the workbook records no active sheet, or names one it does not have, the first is read.
    void abaAtivaAusente() {
        // The two targets are written differently, one relative to the workbook's folder and one
        // from the root of the package. Both must lead to names of the same form, xl/worksheets/
        // and the file. The type is recognised even with a short prefix in place of the full
        // address.
        const QByteArray rels = "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
                                "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                                "Type=\"x/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
                                "<Relationship Id=\"rId3\" Type=\"x/chartsheet\" Target=\"chartsheets/c.xml\"/>"
                                "</Relationships>";
        const QByteArray folhas = "<sheets xmlns:r=\"urn:r\"><sheet name=\"A\" r:id=\"rId1\"/><sheet name=\"B\" r:id=\"rId2\"/>"
                                  "<sheet name=\"G\" r:id=\"rId3\"/></sheets>";
        // With no bookViews there is no recorded sheet, and the first worksheet is the answer.
        QCOMPARE(planilhaAtivaXlsx("<workbook>" + folhas + "</workbook>", rels), "xl/worksheets/sheet1.xml");
        QCOMPARE(planilhaAtivaXlsx("<workbook><bookViews><workbookView activeTab=\"1\"/></bookViews>" + folhas +
                                       "</workbook>",
                                   rels),
                 "xl/worksheets/sheet2.xml");
        // A chart sheet has no cells; a tab past the last one is no tab.
        for (const char* aba : {"2", "9", "-1", "x"})
            QCOMPARE(planilhaAtivaXlsx("<workbook><bookViews><workbookView activeTab=\"" + QByteArray(aba) +
                                           "\"/></bookViews>" + folhas + "</workbook>",
                                       rels),
                     "xl/worksheets/sheet1.xml");
        // The replacement puts a second table, Q, after the first. The pattern ends in a closing
        // bracket right after the word table, so it does not match the end of a row, and the
        // document has exactly one such place.
        const QByteArray duas = conteudoOds("<table:table-row>" + celulaOds("um") + "</table:table-row>")
                                    .replace("</table:table>", "</table:table><table:table table:name=\"Q\">"
                                                               "<table:table-row>" + celulaOds("dois") +
                                                               "</table:table-row></table:table>");
        QCOMPARE(linhasDe(leOds(duas).tabela), "um");
        QCOMPARE(linhasDe(leOds(duas, QStringLiteral("Q")).tabela), "dois");
        // A name that belongs to no table falls back to the first one, as a missing name does.
        QCOMPARE(linhasDe(leOds(duas, QStringLiteral("Outra")).tabela), "um");
        QCOMPARE(tabelaAtivaOds({}), QString());
    }

    // ---- Hostile or mistaken files ---------------------------------------------------------------

    // Repeat counts and row numbers from the file are checked against the limits before any
    // arithmetic: near the integer limits they are refused, never wrapped over other cells.
    void contagensDoArquivo_data() {
        QTest::addColumn<QByteArray>("ods");  // content.xml, or empty
        QTest::addColumn<QByteArray>("xlsx"); // the worksheet, when no ods
        QTest::addColumn<QString>("esperado"); // the table, or "!" for a refusal
        // The largest signed 64-bit integer, 2^63 - 1. It parses without error, but adding even 1
        // to it overflows, so the limit must be checked before any position is computed from it.
        const QByteArray max = "9223372036854775807";
        QTest::newRow("ods: linha repetida no limite do inteiro")
            << conteudoOds("<table:table-row table:number-rows-repeated=\"" + max + "\">" + celulaOds("a") +
                           "</table:table-row>")
            << QByteArray() << "!";
        QTest::newRow("ods: celula repetida no limite do inteiro")
            << conteudoOds("<table:table-row>" + celulaOds("a", "table:number-columns-repeated=\"" + max + "\"") +
                           "</table:table-row>")
            << QByteArray() << "!";
        // Empty rows store nothing, yet they move the position of what follows. The row of b would
        // be 1 + max, which must be refused and not wrap to an earlier row.
        QTest::newRow("ods: vazias no limite, depois um valor")
            << conteudoOds("<table:table-row>" + celulaOds("a") + "</table:table-row>"
                           "<table:table-row table:number-rows-repeated=\"" + max + "\"><table:table-cell/>"
                           "</table:table-row><table:table-row>" + celulaOds("b") + "</table:table-row>")
            << QByteArray() << "!";
        QTest::newRow("ods: colunas vazias no limite, depois um valor")
            << conteudoOds("<table:table-row>" + celulaOds("a") + "<table:table-cell table:number-columns-repeated=\"" +
                           max + "\"/>" + celulaOds("b") + "</table:table-row>")
            << QByteArray() << "!";
        // Each count could pass alone, but their product is 1,000,000,000 cells from a few bytes
        // of XML. The check has to cover both together.
        QTest::newRow("ods: um milhao de linhas de mil celulas")
            << conteudoOds("<table:table-row table:number-rows-repeated=\"1000000\">" +
                           celulaOds("a", "table:number-columns-repeated=\"1000\"") + "</table:table-row>")
            << QByteArray() << "!";
        // Here the repeats fill the sheet to its full size: 3 + 16,381 = 16,384 columns and 1 +
        // 1,048,575 = 1,048,576 rows. Since no value follows them they add nothing, and the table
        // is one row of three cells. Refusing every large repeat would refuse ordinary files.
        QTest::newRow("ods: vazias ao fim, como o LibreOffice grava")
            << conteudoOds("<table:table-row>" + celulaOds("a") + celulaOds("b", "table:number-columns-repeated=\"2\"") +
                           "<table:table-cell table:number-columns-repeated=\"16381\"/></table:table-row>"
                           "<table:table-row table:number-rows-repeated=\"1048575\"><table:table-cell "
                           "table:number-columns-repeated=\"16384\"/></table:table-row>")
            << QByteArray() << "a|b|b";
        QTest::newRow("ods: linha repetida com valor")
            << conteudoOds("<table:table-row table:number-rows-repeated=\"3\">" + celulaOds("x") + "</table:table-row>")
            << QByteArray() << "x\nx\nx";
        // Each element asks for 1,000 spaces, a modest number, but with the letter the cell
        // reaches 40,001 characters. The limit for a cell has to count the sum.
        QTest::newRow("ods: espacos sem fim numa celula")
            << conteudoOds("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a" +
                           QByteArray("<text:s text:c=\"1000\"/>").repeated(40) + "</text:p></table:table-cell></table:table-row>")
            << QByteArray() << "!";
        // A text:s with no count stands for one space, so the result has three spaces before b and
        // one after it.
        QTest::newRow("ods: espacos que cabem")
            << conteudoOds("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a<text:s "
                           "text:c=\"3\"/>b<text:s/>c</text:p></table:table-cell></table:table-row>")
            << QByteArray() << "a   b c";
        QTest::newRow("xlsx: linha no limite do inteiro")
            << QByteArray() << planilhaXlsx("<row r=\"" + max + "\"><c t=\"inlineStr\"><is><t>a</t></is></c></row>") << "!";
        QTest::newRow("xlsx: linha negativa no limite")
            << QByteArray() << planilhaXlsx("<row r=\"-9223372036854775808\"><c t=\"inlineStr\"><is><t>a</t></is></c></row>")
            << "!";
        // This number does not fit in 64 bits, so parsing fails. That must not be taken for a row
        // without a number, which would be accepted as the next row.
        QTest::newRow("xlsx: linha alem do inteiro")
            << QByteArray() << planilhaXlsx("<row r=\"99999999999999999999\"><c t=\"inlineStr\"><is><t>a</t></is></c></row>")
            << "!";
        // Rows count from 1, so 0 would be the row before the first.
        QTest::newRow("xlsx: linha zero") << QByteArray()
                                          << planilhaXlsx("<row r=\"0\"><c t=\"inlineStr\"><is><t>a</t></is></c></row>") << "!";
        // The rectangle from A1 to J1000000 has 10 columns and a million rows for two values.
        QTest::newRow("xlsx: 180 bytes, dez milhoes de celulas")
            << QByteArray() << planilhaXlsx("<row r=\"1\">" + celulaXlsx("A1", "a") + "</row><row r=\"1000000\">" +
                                            celulaXlsx("J1000000", "b") + "</row>")
            << "!";
        QTest::newRow("xlsx: dois valores distantes dentro do limite")
            << QByteArray() << planilhaXlsx("<row r=\"1\">" + celulaXlsx("A1", "a") + "</row><row r=\"400000\">" +
                                            celulaXlsx("J400000", "b") + "</row>")
            << "!";
        // A row without a number comes after the previous one, so it is row 3, and its cell
        // without a reference goes to column A. The range then covers A2 to B3, with an empty cell
        // in two of its corners.
        QTest::newRow("xlsx: linhas sem numero seguem a anterior")
            << QByteArray() << planilhaXlsx("<row r=\"2\">" + celulaXlsx("B2", "a") + "</row><row><c t=\"inlineStr\">"
                                            "<is><t>b</t></is></c></row>")
            << "|a\nb|";
        // The letter is written as its two UTF-8 bytes. The literal is split before the 1 because
        // that digit would otherwise be read as part of the hexadecimal escape. A column may have
        // only the letters A to Z.
        QTest::newRow("xlsx: coluna de letra acentuada")
            << QByteArray() << planilhaXlsx("<row r=\"1\">" + celulaXlsx("\xC3\x89" "1", "a") + "</row>") << "!";
    }
    void contagensDoArquivo() {
        QFETCH(QByteArray, ods);
        QFETCH(QByteArray, xlsx);
        QFETCH(QString, esperado);
        confere(!ods.isEmpty() ? leOds(ods) : leXlsx({}, {}, {}, {}, xlsx), esperado);
    }

    // Quotes that never close: every line stands alone, and a quote that closes within a hundred
    // lines still joins them. (The cost of the first case grew with the square of the lines; see
    // bench_leitura for its measure.)
    void aspasSemFim_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("linhas");
        // The last field of each line opens a quote, and the following lines do have quotes, but
        // none of them is followed by a separator or a line end. So nothing closes it, and each of
        // the 300 lines must end up as a row of its own.
        QTest::newRow("\"a\"b;\"c repetido") << QStringLiteral("\"a\"b;\"c\n").repeated(300)
                                             << QStringLiteral("ab|c\n").repeated(299) + QStringLiteral("ab|c");
        // The opening line, 98 lines in between and the closing one make exactly 100. The quote
        // before the semicolon has vanished from z, which shows that the lines were joined into
        // one cell; in the next case, with 102 lines, it stays.
        QTest::newRow("fecha na centesima linha")
            << QStringLiteral("x;\"a\n") + QStringLiteral("m\n").repeated(98) + QStringLiteral("z\";y\nw;v")
            << QStringLiteral("x|a\n") + QStringLiteral("m\n").repeated(98) + QStringLiteral("z|y\nw|v");
        QTest::newRow("nao fecha em cem linhas")
            << QStringLiteral("x;\"a\n") + QStringLiteral("m\n").repeated(100) + QStringLiteral("z\";y")
            << QStringLiteral("x|a\n") + QStringLiteral("m\n").repeated(100) + QStringLiteral("z\"|y");
        // The doubled quote on the second line is a quote within the text and does not close the
        // field, which goes on to the third line.
        QTest::newRow("aspas dobradas nao fecham") << QStringLiteral("x;\"a\nb\"\"c\nd\";e")
                                                   << QStringLiteral("x|a\nb\"c\nd|e");
        // A quote opens a field only at its start. After other text it is an ordinary character
        // and stays in the cell.
        QTest::newRow("aspa depois de texto nao abre") << QStringLiteral("x;a\"b\nc;d") << QStringLiteral("x|a\"b\nc|d");
    }
    void aspasSemFim() {
        QFETCH(QString, texto);
        QFETCH(QString, linhas);
        const Leitura r = leTexto(texto);
        QVERIFY(r.ok());
        QCOMPARE(linhasDe(r.tabela), linhas);
    }

    // A file chosen under the wrong filter is read by the reader of what it is, or refused;
    // never imported as lines of binary noise.
    void filtroErrado_data() {
        QTest::addColumn<QString>("formato");  // what the file really is
        QTest::addColumn<QString>("filtro");   // the reader the page calls
        QTest::addColumn<bool>("lido");
        for (const char* f : {"xlsx", "ods", "xls"})
            for (const char* filtro : {"texto", "xls", "xlsx", "ods"})
                QTest::addRow("%s como %s", f, filtro) << f << filtro << true;
        for (const char* f : {"xlsx", "ods", "xls"})
            QTest::addRow("%s como vcard", f) << f << "vcard" << false;
    }
    void filtroErrado() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QFETCH(QString, formato);
        QFETCH(QString, filtro);
        QFETCH(bool, lido);
        // Fifteen rows need just three workbooks, so each format is converted once and its path
        // kept between calls. This holds because the formats differ in extension and do not
        // overwrite one another.
        static QHash<QString, QString> feitos;
        if (!feitos.contains(formato))
            feitos[formato] = converte(QStringLiteral("Nome,E-mail\nAna,ana@x.com\n"), formato);
        const QString arquivo = feitos[formato];
        QVERIFY(!arquivo.isEmpty());
        const Leitura r = filtro == QLatin1String("texto")  ? carregaTexto(arquivo)
                          : filtro == QLatin1String("xls")  ? carregaXls(arquivo)
                          : filtro == QLatin1String("xlsx") ? carregaXlsx(arquivo)
                          : filtro == QLatin1String("ods")  ? carregaOds(arquivo)
                                                            : carregaVCard(arquivo);
        if (lido) {
            QVERIFY2(r.ok(), qPrintable(r.erro));
            // The rows must be the same for every spreadsheet reader, so the content of the file
            // decides which reader does the work, and neither the filter nor the name does.
            QCOMPARE(linhasDe(r.tabela), QStringLiteral("Nome|E-mail\nAna|ana@x.com"));
        } else {
            QVERIFY(!r.ok());
            QVERIFY(r.tabela.linhas.isEmpty());
        }
    }

    // Binary content under a text filter is refused; text with a UTF-16 mark (NUL bytes in it) is
    // text; a zip that is no spreadsheet is refused.
    void binario_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("lido");
        QTest::newRow("bytes nulos") << QByteArray("Nome;Email\n\0\0\x01\x02;x\n", 18) << false;
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << false;
        // The literal is split after the mark because A is a hexadecimal digit and would extend
        // the escape. Half of the bytes that follow are zeros, so the mark must be looked at
        // before zeros are taken as a sign of binary content.
        QTest::newRow("utf-16 com marca") << QByteArray("\xFF\xFE" "A\0;\0B\0", 8) << true;
        QTest::newRow("zip sem planilha") << QByteArray("PK\x03\x04\x14\0\0\0\0\0", 10) << false;
        QTest::newRow("texto comum") << QByteArray("A;B\n") << true;
    }
    void binario() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, lido);
        const QString arquivo = escreve(QStringLiteral("binario.txt"), bytes);
        const Leitura texto = carregaTexto(arquivo);
        QCOMPARE(texto.ok(), lido);
        if (lido)
            QCOMPARE(linhasDe(texto.tabela), QStringLiteral("A|B"));
        else
            QVERIFY(texto.tabela.linhas.isEmpty());
        // Only the refused files go to the vCard reader as well; the two that are text would be
        // refused there for another reason.
        if (!lido) QVERIFY(!carregaVCard(arquivo).ok());
    }

    // An .xls whose dimensions record claims 65,536 x 256 cells: FreeXL would allocate hundreds of
    // megabytes for it; its child process is refused the memory, and the file with it.
    void xlsDimensoesFalsas() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        const QString original = converte(QStringLiteral("Nome,E-mail\nAna,ana@x.com\n"), QStringLiteral("xls"));
        QVERIFY(!original.isEmpty());
        QFile f(original);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        // DIMENSIONS (0x0200, 14 bytes): first row, last row + 1 (4 bytes each), first column,
        // last column + 1, reserved.
        const qsizetype d = bytes.indexOf(QByteArray("\x00\x02\x0E\x00", 4));
        // Searches for the type and the length together, since the two bytes of the type alone
        // could occur elsewhere.
        QVERIFY(d > 0);
        // In the order of the fields: first row 0, last row + 1 = 65,536, first column 0, last
        // column + 1 = 256. That claims 16,777,216 cells. The write starts 4 bytes in, past type
        // and length, and leaves the two reserved bytes as they are, so the file keeps its size.
        const QByteArray falsas("\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x01", 12);
        bytes.replace(d + 4, 12, falsas);
        const Leitura r = carregaXls(escreve(QStringLiteral("dimensoes.xls"), bytes));
        QVERIFY(!r.ok());
        QVERIFY2(r.erro.contains(QStringLiteral("grande demais")), qPrintable(r.erro));
        QVERIFY(r.tabela.linhas.isEmpty());
        // The same workbook without the change must still read. Otherwise a reader that refused
        // every .xls would pass the checks above.
        QVERIFY2(carregaXls(original).ok(), "the untouched workbook reads");
    }

    // Files on which FreeXL reads outside its own buffers (found by tests/fuzz): refused in its
    // child process, nothing read, this process unharmed.
    void xlsQueFalhaNoLeitor_data() {
        QTest::addColumn<QString>("arquivo");
        QTest::newRow("conversao de texto 1") << "freexl-iconv-1.xls";
        QTest::newRow("conversao de texto 2") << "freexl-iconv-2.xls";
    }
    void xlsQueFalhaNoLeitor() {
        QFETCH(QString, arquivo);
        // The fixtures are found through an environment variable that holds the root of the source
        // tree. It has to be set by whoever runs the tests; without it, the next check fails.
        const QString caminho = qEnvironmentVariable("LISTAVO_SOURCE") + QStringLiteral("/tests/transfer/import/fixtures/") + arquivo;
        QVERIFY(QFile::exists(caminho));
        // The text reader is tried too, because it passes on a file it recognises as .xls and so
        // reaches the same child process.
        for (const Leitura& r : {carregaXls(caminho), carregaTexto(caminho)}) {
            QVERIFY(!r.ok());
            QVERIFY(r.tabela.linhas.isEmpty());
        }
    }

    // The child's answer is outside input too: a damaged one is refused.
    void xlsRespostaDanificada_data() {
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<QString>("esperado");
        // The layout is a status byte, the row in 4 bytes, the column in 2, the type in 1, and for
        // a text its length in 4 bytes followed by the text: 1 + 4 + 2 + 1 + 4 + 2 = 14 bytes. The
        // damaged cases below each change one of these fields.
        QByteArray celula("\0\x01\0\0\0\x02\0\x03\x02\0\0\0ab", 14); // row 1, column 2, text "ab"
        QTest::newRow("vazia") << QByteArray() << "!";
        // The only cell is in row 1 and column 2, yet the table is just ab, because it begins at
        // the first used cell.
        QTest::newRow("uma celula") << celula << "ab";
        // Twelve bytes keep the whole header, including a length of 2, but none of the text it
        // announces.
        QTest::newRow("cortada") << celula.left(12) << "!";
        // The length claims about 2 GB with two bytes left. It must be compared with what remains
        // before anything is read or allocated.
        QTest::newRow("tamanho alem do fim") << QByteArray("\0\x01\0\0\0\x02\0\x03\xFF\xFF\xFF\x7F" "ab", 14) << "!";
        QTest::newRow("tipo desconhecido") << QByteArray("\0\x01\0\0\0\x02\0\x09", 8) << "!";
        // The row is the largest 32-bit value, which would also wrap to 0 if 1 were added before
        // the check.
        QTest::newRow("linha alem do limite") << QByteArray("\0\xFF\xFF\xFF\xFF\0\0\x03\x01\0\0\0a", 13) << "!";
        QTest::newRow("com senha") << QByteArray("\x02", 1) << "!";
    }
    void xlsRespostaDanificada() {
        QFETCH(QByteArray, dados);
        QFETCH(QString, esperado);
        // The view does not own the bytes, so `dados` must outlive the call. The size is passed
        // explicitly because the answer contains zero bytes.
        confere(decodificaXls(std::string_view(dados.constData(), size_t(dados.size()))), esperado);
    }

    // Broken quoted-printable escapes stay the text they are.
    void quotedPrintable_data() {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("escape valido") << "Jo=C3=A3o" << "João";
        // The usual conversions from text to number accept a sign, leading blanks and a 0x prefix,
        // so -1, +F, " 9" and 0x could all pass as hexadecimal. The decoder has to check that both
        // characters are hexadecimal digits before it converts them.
        QTest::newRow("=-1") << "a=-1b" << "a=-1b";
        QTest::newRow("=+F") << "a=+Fb" << "a=+Fb";
        QTest::newRow("= 9") << "a= 9b" << "a= 9b";
        QTest::newRow("=0x") << "a=0xb" << "a=0xb";
        // Only one digit follows the equals sign, so there is no complete escape, and the reader
        // must not look past the end of the value.
        QTest::newRow("= no fim") << "ab=4" << "ab=4";
    }
    void quotedPrintable() {
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        // The value is placed in the name of a 2.1 card that states its encoding and character
        // set. The decoder is thus tested through the vCard reader and not on its own.
        const Leitura r = leVCard(QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-"
                                                 "PRINTABLE:") + valor + QStringLiteral("\r\nEND:VCARD\r\n"));
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QCOMPARE(r.tabela.linhas.value(0).value(VcNome), esperado);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. memoriaDoPacote depends on the
// command line of this main when it starts the program again for a single row. The moc file is
// included because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TstLeitura)
#include "tst_leitura.moc"
