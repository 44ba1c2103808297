// Label settings, geometry and layouts as pure rules, and sheets drawn to PDF (measured with
// pdftotext -bbox) and to an image (for what must stay inside its own label).

#include "reports/labels/etiquetas_config.h"
#include "reports/labels/etiquetas_impressao.h"
#include "support/pdf_text.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace etiquetas;

namespace {

// PDF positions are in points and the geometry is in mm, so pdfGeometry multiplies by this: 210 mm
// becomes about 595.3 points.
constexpr double Pt = 72.0 / 25.4; // points per mm

// Builds a configuration from its measures. Row space, font size, layout, orientation and font
// keep the Configuracao defaults, so a test that needs others sets them afterwards. The measures
// are nearly all doubles, so swapping two arguments still compiles: the margins go top, bottom,
// left, right. The default type 2 is the one for which tamanhoFolha has no fixed size.
Configuracao folha(double largura, double altura, int colunas, int linhas, double espacoCol, double sup,
                   double inf, double esq, double dir, int tipo = 2) {
    Configuracao c;
    c.tipoFolha = tipo;
    c.largura = largura;
    c.altura = altura;
    c.colunas = colunas;
    c.linhas = linhas;
    c.espacoColunas = espacoCol;
    c.superior = sup;
    c.inferior = inf;
    c.esquerda = esq;
    c.direita = dir;
    return c;
}

} // namespace

// Qt Test runs each slot once for every row of the slot with the same name plus _data. The class
// has no fields: each test builds its own configuration and, where it needs files, its own
// temporary directory, so rows do not depend on each other or on their order.
class TstEtiquetasConfig : public QObject {
    Q_OBJECT
private slots:
    // The -1 mark works only while no row expects a negative number to be read, because leDecimal
    // does accept a sign. Negative values are covered by writtenReadsBack.
    void numbers_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("valor"); // -1: refused
        QTest::newRow("as shown") << "210,00" << 210.0;
        // With a comma present the dot groups thousands; in the next row, with no comma, the same
        // dot is the decimal mark.
        QTest::newRow("thousands") << "1.234,50" << 1234.5;
        QTest::newRow("dot as decimal") << "5.5" << 5.5;
        QTest::newRow("comma") << "5,5" << 5.5;
        QTest::newRow("blanks around") << " 7 " << 7.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("letters") << "5mm" << -1.0;
        QTest::newRow("two commas") << "5,5,5" << -1.0;
        QTest::newRow("two dots") << "1.2.3" << -1.0;
        QTest::newRow("comma alone") << "," << -1.0;
        // A group after the dot needs three digits, and "34" has two.
        QTest::newRow("bad grouping") << "12.34,5" << -1.0;
    }
    void numbers() {
        QFETCH(QString, texto);
        QFETCH(double, valor);
        const auto v = leDecimal(texto);
        // Comparing acceptance first makes a wrongly refused text fail here; the value is read
        // only when there is one.
        QCOMPARE(v.has_value(), valor >= 0);
        if (v) QCOMPARE(*v, valor);
    }

    void brazilianForm_data() {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("A4") << 210.0 << "210,00";
        QTest::newRow("half") << 5.5 << "5,50";
        QTest::newRow("zero") << 0.0 << "0,00";
        QTest::newRow("thousands") << 1234.567 << "1.234,57";
    }
    void brazilianForm() {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        QCOMPARE(formataDecimal(valor), texto);
        // Reading gives the rounded value, not the original: 1234.567 is written as "1.234,57",
        // and qRound64(123456.7) / 100.0 is 1234.57.
        QCOMPARE(*leDecimal(texto), qRound64(valor * 100) / 100.0);
    }

    // Every value written reads back: whole cents as they round, larger values to the last digit,
    // a sign as written; the checks refuse what cannot be used.
    void writtenReadsBack_data() {
        // The rows sit on both sides of 1e15, where the expected result changes from rounded cents
        // to the exact value.
        QTest::addColumn<double>("valor");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("cents") << 12.7;
        QTest::newRow("just under 1e15") << 999999999999999.0;
        QTest::newRow("1e15") << 1e15;
        // In cents this is 9.3e18, more than the 9.22e18 or so that a signed 64-bit integer holds,
        // so formatting cannot go through such a count.
        QTest::newRow("past 64-bit cents") << 9.3e16;
        QTest::newRow("7.8e72") << 7.8e72;
        QTest::newRow("largest double") << std::numeric_limits<double>::max();
        QTest::newRow("negative") << -5.25;
        QTest::newRow("negative huge") << -1e300;
        // Rounds to zero cents, so it must read back as 0.
        QTest::newRow("tiny") << 1e-300;
    }
    void writtenReadsBack() {
        QFETCH(double, valor);
        const QString texto = formataDecimal(valor);
        const auto lido = leDecimal(texto);
        QVERIFY2(lido, qPrintable(texto));
        // From 1e15 up the text must give back the very same double, and the cents formula would
        // overflow qRound64 for the larger rows. Below that, the sign is set aside before
        // rounding: -5.25 gives 525 cents and then -5.25 again.
        if (std::fabs(valor) >= 1e15)
            QCOMPARE(*lido, valor);
        else
            QCOMPARE(*lido, (valor < 0 ? -1 : 1) * qRound64(std::fabs(valor) * 100) / 100.0);
        // Writing the value just read must give the same text, so repeated saving and loading does
        // not drift.
        QCOMPARE(formataDecimal(*lido), texto);
        // Through the file too, where any unreadable line would bring back all the defaults.
        Configuracao c;
        // Two fields carry the value, so both a sheet measure and a space go through the file.
        // Saving must succeed even for sizes no sheet can have; the range is enforced when
        // loading.
        c.espacoLinhas = valor;
        c.largura = valor;
        QTemporaryDir dir;
        const QString arquivo = dir.filePath("etiquetas.ini");
        QVERIFY(Salva_Configuracao(arquivo, c));
        const Configuracao volta = Carrega_Configuracao(arquivo);
        // Zero is inside the range here: a width of 0 loads as it is, although Verifica refuses
        // it. The sheet type stays at its default too, so the width in the file must win over the
        // size that belongs to the type.
        if (valor >= 0 && valor <= MaxMilimetros) {
            QCOMPARE(volta.largura, *lido);
            QCOMPARE(volta.espacoLinhas, *lido);
        } else {
            QCOMPARE(volta, Configuracao()); // no sheet has such a size: the defaults
        }
    }

    void sheetSizes() {
        // The position in this list is the sheet type number: 0 and 1 have a fixed size, while 2
        // has none and takes its size from the configuration.
        QCOMPARE(tiposFolha(), QStringList({"A4 (210 x 297 mm)", "Carta (216 x 279 mm)", "Outra"}));
        QCOMPARE(*tamanhoFolha(0), std::pair(210.0, 297.0));
        QCOMPARE(*tamanhoFolha(1), std::pair(216.0, 279.0));
        QVERIFY(!tamanhoFolha(2));
    }

    void file_data() {
        QTest::addColumn<QByteArray>("conteudo"); // empty: no file
        QTest::addColumn<Configuracao>("esperado");
        // The line order is type, width, height, columns, column space, rows, row space, top
        // margin, bottom margin, the two side margins, font size, orientation, layout and font. It
        // is spelled out as bytes so that the format is pinned independently of the code that
        // writes it; the rows below alter one piece of it at a time.
        const QByteArray padrao =
            "0\r\n210,00\r\n297,00\r\n3\r\n6,00\r\n10\r\n0,00\r\n5,00\r\n5,00\r\n4,00\r\n4,00\r\n"
            "10\r\n0\r\n1\r\n0\r\n";
        Configuracao carta = folha(216, 279, 3, 10, 3.2, 12.7, 12.7, 4.8, 4.8, 1);
        carta.tamanhoFonte = 9;
        carta.layout = 8;
        carta.fonte = 3;
        QByteArray cartaBytes;
        // These bytes come from linhas(), so the row checks that reading undoes writing, with
        // values that differ from the defaults.
        for (const QString& l : linhas(carta))
            cartaBytes += l.toLatin1() + "\r\n";
        QTest::newRow("no file") << QByteArray() << Configuracao();
        QTest::newRow("defaults written") << padrao << Configuracao();
        QTest::newRow("letter sheet") << cartaBytes << carta;
        Configuracao semFonte = carta;
        semFonte.fonte = 0;
        // The font is the last line, so cutting at the last "3\r\n" leaves fourteen lines. A
        // missing font falls back to 0 and the other fourteen values are kept, unlike the other
        // faults below, which bring back all the defaults.
        QTest::newRow("fourteen lines: Arial")
            << cartaBytes.left(cartaBytes.lastIndexOf("3\r\n")) << semFonte;
        QTest::newRow("font out of range: Arial")
            << cartaBytes.left(cartaBytes.lastIndexOf("3\r\n")) + "7\r\n"
            << semFonte;
        Configuracao ponto;
        ponto.superior = 5.5;
        QByteArray comPonto = padrao;
        // The leading line break and the pair of equal lines tie the match to the top and bottom
        // margins; only the first of them, the top, changes to 5.5.
        comPonto.replace("\r\n5,00\r\n5,00\r\n", "\r\n5.5\r\n5,00\r\n");
        QTest::newRow("margin with a dot") << comPonto << ponto;
        QByteArray ruim = padrao;
        ruim.replace("297,00", "297mm");
        QTest::newRow("unreadable height: all defaults") << ruim << Configuracao();
        // The text is a well-formed number, so it is the size limit that refuses it, not the
        // parsing.
        QTest::newRow("top margin 1.01e119: all defaults")
            << QByteArray(padrao).replace("\r\n5,00\r\n5,00\r\n",
                                          "\r\n" + formataDecimal(1.01e119).toLatin1() + "\r\n5,00\r\n")
            << Configuracao();
        QTest::newRow("negative space: all defaults")
            << QByteArray(padrao).replace("\r\n6,00\r\n", "\r\n-6,00\r\n") << Configuracao();
        Configuracao maior;
        // The limit itself is accepted. The type stays 0 with a size that is not A4, and both are
        // kept as written.
        maior.largura = maior.altura = MaxMilimetros;
        QTest::newRow("10.000 mm is a size")
            << QByteArray(padrao).replace("210,00\r\n297,00", "10.000,00\r\n10.000,00") << maior;
        // The match needs a line holding just "1" followed by one holding just "0", which occurs
        // only at the end of the file: layout, then font.
        QTest::newRow("layout 9: all defaults")
            << QByteArray(padrao).replace("\r\n1\r\n0\r\n", "\r\n9\r\n0\r\n") << Configuracao();
        QTest::newRow("thirteen lines: all defaults")
            << padrao.left(padrao.indexOf("\r\n0\r\n1\r\n")) + "\r\n"
            << Configuracao();
        QTest::newRow("LF only") << QByteArray(cartaBytes).replace("\r\n", "\n") << carta;
    }
    void file() {
        QFETCH(QByteArray, conteudo);
        QFETCH(Configuracao, esperado);
        QTemporaryDir dir;
        const QString arquivo = dir.filePath("etiquetas.ini");
        if (!conteudo.isEmpty()) {
            // The file is closed when this block ends, so the bytes are on disk before
            // Carrega_Configuracao opens it. It is opened without the Text flag so that the CR LF
            // and LF rows are written exactly as given on every platform.
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
        }
        QCOMPARE(Carrega_Configuracao(arquivo), esperado);
    }

    void writtenFileIsFifteenCrLfLines() {
        QTemporaryDir dir;
        const QString arquivo = dir.filePath("etiquetas.ini");
        Configuracao c = folha(210, 297, 2, 7, 2.5, 15, 15, 5, 5, 0);
        c.orientacao = 1;
        QVERIFY(Salva_Configuracao(arquivo, c));
        QFile f(arquivo);
        // Opened without the Text flag, which would turn CR LF into LF and hide a wrong line
        // ending.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(
            f.readAll(),
            QByteArray(
                "0\r\n210,00\r\n297,00\r\n2\r\n2,50\r\n7\r\n0,00\r\n15,00\r\n15,00\r\n5,00\r\n5,00\r\n10\r\n"
                "1\r\n1\r\n0\r\n"));
        // The same file must also load back equal, so the pinned bytes and the reader agree.
        QCOMPARE(Carrega_Configuracao(arquivo), c);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"etiquetas.ini"}); // no temporary left
    }

    // campo is the name of the input that the message belongs to, so a row fixes both what is said
    // and where. When several values are wrong, the expected pair also fixes which check comes
    // first.
    void checks_data() {
        QTest::addColumn<Configuracao>("c");
        QTest::addColumn<QString>("texto"); // empty: accepted
        QTest::addColumn<QString>("campo");
        const QString mais48 = "Não é possível gerar folhas com mais de 48 etiquetas.";
        QTest::newRow("defaults") << Configuracao() << ""
                                  << "";
        // 48 labels is the last accepted count; the next row, with 49, is the first refused.
        QTest::newRow("6 x 8 = 48") << folha(210, 297, 6, 8, 0, 5, 5, 4, 4) << ""
                                    << "";
        QTest::newRow("7 x 7 = 49") << folha(210, 297, 7, 7, 0, 5, 5, 4, 4) << mais48 << "EdColunas";
        // The message covers columns and rows together and is attached to the columns input, even
        // when the rows are what is missing.
        QTest::newRow("no rows") << folha(210, 297, 3, 0, 0, 5, 5, 4, 4)
                                 << "A configuração das etiquetas deve ter pelo menos uma coluna e uma linha."
                                 << "EdColunas";
        QTest::newRow("width zero") << folha(0, 297, 3, 10, 0, 5, 5, 4, 4)
                                    << "A largura da folha deve ser maior que zero."
                                    << "EdLargura";
        QTest::newRow("height zero") << folha(210, 0, 3, 10, 0, 5, 5, 4, 4)
                                     << "A altura da folha deve ser maior que zero."
                                     << "EdAltura";
        QTest::newRow("negative margin")
            << folha(210, 297, 3, 10, 0, -1, 5, 4, 4) << "Margens e espaços não podem ser negativos."
            << "EdSuperior";
        // 210 - 100 - 100 - 2 * 6 is -2 mm, so nothing is left for three columns.
        QTest::newRow("margins take the width")
            << folha(210, 297, 3, 10, 6, 5, 5, 100, 100)
            << "As margens esquerda e direita e o espaço entre colunas não deixam largura para as etiquetas."
            << "EdEsquerda";
        Configuracao alto = Configuracao();
        // 300 mm is far below the 10.000 mm limit, so it is the comparison with the 297 mm sheet
        // that must refuse it.
        alto.espacoLinhas = 300;
        QTest::newRow("row space taller than the sheet")
            << alto
            << "As margens superior e inferior e o espaço entre linhas não deixam altura para as etiquetas."
            << "EdSuperior";
        // Each of these passes its own check, but not the sizes computed from it.
        const QString medida = "As medidas da folha, as margens e os espaços não podem passar de 10.000,00 mm.";
        Configuracao enorme = Configuracao();
        enorme.tipoFolha = 2;
        enorme.altura = 7.8e72;
        QTest::newRow("height 7.8e72") << enorme << medida << "EdAltura";
        enorme = folha(7.8e72, 297, 3, 10, 0, 5, 5, 4, 4);
        QTest::newRow("width 7.8e72") << enorme << medida << "EdLargura";
        enorme = Configuracao();
        // At 3.77 units per mm this is about 2.26e9 units, more than a 32-bit int holds, and the
        // band height is an int.
        enorme.espacoLinhas = 6e8;
        QTest::newRow("row space past int") << enorme << medida << "EdEspaco_Lin";
        // All the measures are over the limit and the width is the one reported. Adding two of
        // them would already give infinity, so the limit has to be tested before any sum.
        enorme = folha(1e308, 1e308, 3, 10, 1e308, 1e308, 1e308, 1e308, 1e308);
        QTest::newRow("margins near the double limit") << enorme << medida << "EdLargura";
        QTest::newRow("10 m sheet") << folha(10000, 10000, 3, 10, 6, 5, 5, 4, 4) << ""
                                    << "";
        // This margin also leaves no width for the labels; the expected message shows that the
        // size limit is checked before the space that remains.
        QTest::newRow("just past 10 m")
            << folha(210, 297, 3, 10, 6, 5, 5, 10000.01, 4) << medida << "EdEsquerda";
        Configuracao fonte;
        fonte.tamanhoFonte = 0;
        QTest::newRow("font size zero") << fonte << "O tamanho da fonte deve ser maior que zero."
                                        << "EdFonte";
    }
    void checks() {
        QFETCH(Configuracao, c);
        QFETCH(QString, texto);
        QFETCH(QString, campo);
        const auto r = Verifica(c);
        // No result from Verifica means accepted, which the table writes as an empty text and an
        // empty field.
        QCOMPARE(r ? r->texto : QString(), texto);
        QCOMPARE(r ? r->campo : QString(), campo);
        // The geometry stays within its types whatever the values (the sanitizers see any overflow).
        const Geometria g = Carrega_Configuracoes(c);
        // The geometry is computed for refused configurations as well, so it must stay bounded by
        // itself. qMax covers the row with zero rows, where up to one row per sheet is tolerated.
        QVERIFY(g.linhasPorFolha >= 0 && g.linhasPorFolha <= qMax(1, c.linhas));
        QVERIFY(std::abs(g.alturaBanda) <= 100000000);
    }

    // Band heights and line tops are whole units of 3.77 per mm. For the defaults, (297 - 5 - 5) /
    // 10 * 3.77 is 108.2, cut to 108. The tops follow from V, which in these rows equals (band -
    // 60) / 2 cut to a whole number, here 24: layout 1 uses V - 10, + 10, + 30, + 50 and + 100.
    // The label width is (210 - 4 - 4 - 2 * 6) / 3 = 190 / 3 mm.
    void geometry_data() {
        QTest::addColumn<Configuracao>("c");
        QTest::addColumn<int>("banda");
        QTest::addColumn<int>("linhasPorFolha");
        QTest::addColumn<QList<int>>("topos");
        QTest::addColumn<double>("larguraEtiqueta");
        QTest::newRow("defaults") << Configuracao() << 108 << 10 << QList<int>{14, 34, 54, 74, 124}
                                  << 190.0 / 3;
        Configuracao espaco;
        espaco.espacoLinhas = 2; // TRUNC(7.54) = 7 more
        // The space enlarges the band itself, 108 + 7 = 115, and V with it, to 27. Ten such bands
        // need 1150 units and the sheet offers about 1082, so only nine rows fit.
        QTest::newRow("row space") << espaco << 115 << 9 << QList<int>{17, 37, 57, 77, 127} << 190.0 / 3;
        Configuracao l3 = Configuracao();
        l3.layout = 3;
        // Layouts 3 and 8 space their five lines evenly, 20 units apart from V - 20; with V = 24
        // that is 4 to 84.
        QTest::newRow("layout 3 offsets") << l3 << 108 << 10 << QList<int>{4, 24, 44, 64, 84} << 190.0 / 3;
        Configuracao carta = folha(215.9, 279.4, 3, 10, 3.175, 12.7, 12.7, 4.7625, 4.7625, 1);
        // TRUNC(254 / 10 * 3.77) = 95, V = 17
        QTest::newRow("letter 3 x 10") << carta << 95 << 10 << QList<int>{7, 27, 47, 67, 117} << 66.675;
        Configuracao a4 = folha(210, 297, 2, 7, 2.5, 15.15, 15.15, 4.65, 4.65, 0);
        // TRUNC(266.7 / 7 * 3.77) = 143, V = 41
        QTest::newRow("A4 2 x 7") << a4 << 143 << 7 << QList<int>{31, 51, 71, 91, 141} << 99.1;
        Configuracao curta = folha(100, 40, 1, 8, 0, 0, 0, 0, 0);
        curta.layout = 8;
        // TRUNC(5 * 3.77) = 18, V = TRUNC(-21) = -21: lines start above the label
        QTest::newRow("short labels") << curta << 18 << 8 << QList<int>{-41, -21, -1, 19, 39} << 100.0;
        // The margins keep their sides when the page turns: the width is (297 - 4 - 4 - 2 * 6) / 3
        // and the height left is 210 - 5 - 5.
        Configuracao deitada = Configuracao();
        deitada.orientacao = 1;
        // the rotated page: 297 across, 210 down; TRUNC(200 / 10 * 3.77) = 75, V = 7
        QTest::newRow("landscape") << deitada << 75 << 10 << QList<int>{-3, 17, 37, 57, 107} << 277.0 / 3;
    }
    void geometry() {
        QFETCH(Configuracao, c);
        QFETCH(int, banda);
        QFETCH(int, linhasPorFolha);
        QFETCH(QList<int>, topos);
        QFETCH(double, larguraEtiqueta);
        const Geometria g = Carrega_Configuracoes(c);
        QCOMPARE(g.alturaBanda, banda);
        QCOMPARE(g.linhasPorFolha, linhasPorFolha);
        QCOMPARE(QList<int>(std::begin(g.topos), std::end(g.topos)), topos);
        QVERIFY(qAbs(g.larguraEtiqueta - larguraEtiqueta) < 1e-6);
    }

    void fillOrder_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("folha");
        QTest::addColumn<QPointF>("canto"); // mm
        // The row step is the truncated band turned back into mm, about 28.65, and not the exact
        // 28.7. By the tenth row the difference is almost half a millimetre, so using 28.7 here
        // would fail.
        const double passo = 190.0 / 3 + 6, alto = 108 / 3.77;
        QTest::newRow("first") << 0 << 0 << QPointF(4, 5);
        QTest::newRow("second, across") << 1 << 0 << QPointF(4 + passo, 5);
        QTest::newRow("fourth, next row") << 3 << 0 << QPointF(4, 5 + alto);
        QTest::newRow("last of the sheet") << 29 << 0 << QPointF(4 + 2 * passo, 5 + 9 * alto);
        // Three columns by ten rows make 30 places, numbered from 0, so number 30 opens sheet 1 at
        // the same corner as number 0.
        QTest::newRow("next sheet") << 30 << 1 << QPointF(4, 5);
    }
    void fillOrder() {
        QFETCH(int, n);
        QFETCH(int, folha);
        QFETCH(QPointF, canto);
        const Configuracao c;
        const Lugar l = lugar(c, Carrega_Configuracoes(c), n);
        QCOMPARE(l.folha, folha);
        QVERIFY(qAbs(l.banda.x() - canto.x()) < 1e-6);
        QVERIFY(qAbs(l.banda.y() - canto.y()) < 1e-6);
    }

    void layouts_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QStringList>("linhas");
        // There are five entries whatever the layout, with empty ones at the end. The blank before
        // the CEP is the one that joins it to the empty ESTADO; in the same way layout 7 gets two
        // blanks before the country and layout 8 a trailing one.
        QTest::newRow("1") << 1 << QStringList{"Ana Costa", "Rua A, 1", " 60165-080", "Recife", ""};
        QTest::newRow("2") << 2 << QStringList{"Sra. Ana Costa", "Rua A, 1", " 60165-080", "Recife", ""};
        QTest::newRow("3") << 3 << QStringList{"Sra.", "Ana Costa", "Rua A, 1", " 60165-080", "Recife"};
        QTest::newRow("4") << 4 << QStringList{"Ana Costa", "", "", "", ""};
        QTest::newRow("5") << 5 << QStringList{"Sra. Ana Costa", "", "", "", ""};
        QTest::newRow("6") << 6 << QStringList{"Sra.", "Ana Costa", "", "", ""};
        QTest::newRow("7") << 7
                           << QStringList{"Sra. Ana Costa", "Papelaria", "Rua A, 1", "60165-080",
                                          "Recife  Brasil"};
        QTest::newRow("8") << 8
                           << QStringList{"Ana Costa", "Papelaria", "Rua A, 1", "Centro Recife ",
                                          "60165-080"};
    }
    void layouts() {
        QFETCH(int, layout);
        QFETCH(QStringList, linhas);
        // Trimmed fields; ESTADO empty keeps its joining blank.
        const QHash<QString, QString> contato{
            {"NOME", " Ana Costa "},  {"FORMA_TRATAMENTO", "Sra."}, {"ENDERECO", "Rua A, 1"},
            {"ESTADO", ""},           {"CEP", "60165-080 "},        {"CIDADE", "Recife"},
            {"EMPRESA", "Papelaria"}, {"PAIS", "Brasil"},           {"BAIRRO", "Centro"}};
        // linhasEtiqueta asks for each field by name through the function it is given, so a hash
        // can stand for a contact. NOME and CEP carry outer blanks here and must come out without
        // them.
        QCOMPARE(linhasEtiqueta(layout, [&](const QString& f) { return contato.value(f); }), linhas);
    }

    void layout8Line4() {
        // The ESTADO is filled here, unlike in layouts, so the joined line ends in it. Fields not
        // in the hash come back as empty strings.
        const QHash<QString, QString> c{{"BAIRRO", "Centro"}, {"CIDADE", "Recife"}, {"ESTADO", "PE"}};
        QCOMPARE(linhasEtiqueta(8, [&](const QString& f) { return c.value(f); }).at(3),
                 QString("Centro Recife PE"));
    }

    // Sheets as a user would set them up, drawn to PDF and measured.
    void pdfGeometry_data() {
        QTest::addColumn<Configuracao>("c");
        QTest::addColumn<int>("etiquetas");
        QTest::addColumn<QSizeF>("paginaMm");
        QTest::newRow("letter 3 x 10")
            << folha(215.9, 279.4, 3, 10, 3.175, 12.7, 12.7, 4.7625, 4.7625, 1) << 30 << QSizeF(215.9, 279.4);
        QTest::newRow("A4 2 x 7, two sheets")
            << folha(210, 297, 2, 7, 2.5, 15.15, 15.15, 4.65, 4.65, 0) << 20 << QSizeF(210, 297);
        Configuracao deitada;
        deitada.orientacao = 1;
        QTest::newRow("A4 landscape") << deitada << 30 << QSizeF(297, 210);
    }
    void pdfGeometry() {
        QFETCH(Configuracao, c);
        QFETCH(int, etiquetas);
        QFETCH(QSizeF, paginaMm);
        QVector<QStringList> lista;
        // Each label prints one word holding its own number, so a word found in the PDF tells
        // which place it belongs to. Only the first line is filled, which is why topos[0] is the
        // only top needed below.
        for (int i = 0; i < etiquetas; ++i)
            lista << QStringList{QStringLiteral("N%1").arg(i), QString(), QString(), QString(), QString()};
        QTemporaryDir dir;
        const QString arquivo = dir.filePath("etiquetas.pdf");
        QVERIFY(Salva_Pdf(arquivo, c, lista, false));
        const QList<pdftext::Page> pdf = pdftext::words(arquivo);
        const Geometria g = Carrega_Configuracoes(c);
        const int porFolha = c.colunas * g.linhasPorFolha;
        // Division rounded up: 20 labels at 14 per sheet give (20 + 13) / 14 = 2 pages.
        QCOMPARE(pdf.size(), (etiquetas + porFolha - 1) / porFolha);
        int vistas = 0;
        for (int p = 0; p < pdf.size(); ++p) {
            QVERIFY(qAbs(pdf[p].size.width() - paginaMm.width() * Pt) < 1);
            QVERIFY(qAbs(pdf[p].size.height() - paginaMm.height() * Pt) < 1);
            for (const pdftext::Word& w : pdf[p].words) {
                // Drops the "N": "N17" is label 17, whose sheet must be this page and whose place
                // is worked out by lugar.
                const int n = w.text.mid(1).toInt();
                const Lugar l = lugar(c, g, n);
                QCOMPARE(l.folha, p);
                // Left edge 7 units into the label; the line's top 14 units down (layout 1).
                const double x = (l.banda.x() + 7 / 3.77) * Pt, y = (l.banda.y() + g.topos[0] / 3.77) * Pt;
                QVERIFY2(qAbs(w.x0 - x) < 1.5,
                         qPrintable(QStringLiteral("%1: x %2, expected %3").arg(w.text).arg(w.x0).arg(x)));
                // A word's box is taller than its letters and depends on the font, so it is held
                // within a range, from half a point above the line's top to 14 points below it.
                QVERIFY2(w.y0 >= y - 0.5 && w.y1 <= y + 14,
                         qPrintable(QStringLiteral("%1: y %2, expected %3").arg(w.text).arg(w.y0).arg(y)));
                QVERIFY(w.x1 <= paginaMm.width() * Pt && w.y1 <= paginaMm.height() * Pt);
                ++vistas;
            }
        }
        // The loop checks only the words it finds; this count is what makes a label that was not
        // printed fail.
        QCOMPARE(vistas, etiquetas);
        // "Arial" is drawn with its metric twin where the system has no Arial.
        QProcess fontes;
        // pdffonts is a separate program that must be installed: without it the output is empty
        // and the check below fails.
        fontes.start(QStringLiteral("pdffonts"), {arquivo});
        fontes.waitForFinished(60000);
        const QString f = QString::fromUtf8(fontes.readAllStandardOutput());
        // Searches for part of the name because an embedded subset carries a prefix before the
        // font name.
        QVERIFY2(f.contains(QStringLiteral("Arial")) || f.contains(QStringLiteral("LiberationSans")),
                 qPrintable(f));
    }

    // Text stays inside its own label: a long line does not run into the next column, and the
    // lines that start above a short label do not print into the label above it.
    void clippedToItsLabel_data() {
        QTest::addColumn<Configuracao>("c");
        QTest::addColumn<QVector<QStringList>>("etiquetas");
        QTest::addColumn<int>("vazia"); // the place that must stay blank
        const QString longa(200, QLatin1Char('W'));
        // Label 1 is the next column of the same row, right where 200 wide letters would run. Its
        // list is empty, so drawing must accept labels with fewer than five lines.
        QTest::newRow("long line") << Configuracao() << QVector<QStringList>{{longa}, {}} << 1;
        Configuracao curta = folha(100, 40, 1, 8, 0, 0, 0, 0, 0);
        curta.layout = 8;
        QTest::newRow("negative offset")
            << curta << QVector<QStringList>{{}, {"Ana", "Papelaria", "Rua", "Centro", "CEP"}} << 0;
    }
    void clippedToItsLabel() {
        QFETCH(Configuracao, c);
        QFETCH(QVector<QStringList>, etiquetas);
        QFETCH(int, vazia);
        const double porMm = 4;
        const Geometria g = Carrega_Configuracoes(c);
        QImage img(int(g.larguraPagina * porMm), int(g.alturaPagina * porMm), QImage::Format_RGB32);
        // 4000 dots per metre is the same 4 pixels per mm as porMm, so text sized in points keeps
        // its proportion to the labels.
        img.setDotsPerMeterX(4000);
        img.setDotsPerMeterY(4000);
        img.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter p(&img);
            Desenha(p, porMm, c, etiquetas, false, [] {});
        }
        // Counts the pixels darker than mid grey in a rectangle given in mm, so faint smoothing at
        // the edge of a letter does not count as print.
        const auto escuros = [&](const QRectF& r) {
            int n = 0;
            for (int y = int(r.top() * porMm); y < int(r.bottom() * porMm); ++y)
                for (int x = int(r.left() * porMm); x < int(r.right() * porMm); ++x)
                    if (qGray(img.pixel(x, y)) < 128) ++n;
            return n;
        };
        // There are just two labels, 0 and 1, so the one that is not blank is the other.
        const int cheia = 1 - vazia;
        // Without this, an image on which nothing was drawn would pass the next check.
        QVERIFY(escuros(lugar(c, g, cheia).banda) > 0); // something was drawn
        QCOMPARE(escuros(lugar(c, g, vazia).banda), 0);
    }
};

// Provides main() and the application object that fonts and painting need. The include after it
// brings in the moc output, needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstEtiquetasConfig)
#include "tst_etiquetas_config.moc"
