// The import's file readers: separator choice, quoting, encodings, number formats, vCard, and
// spreadsheets that LibreOffice writes from a CSV (.xls, .xlsx, .ods), damaged files included.

#include "transfer/import/celulas.h"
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

using namespace importacao;

namespace {

QString linhasDe(const Tabela& t) {
    QStringList l;
    for (const QStringList& r : t.linhas)
        l << r.join(QLatin1Char('|'));
    return l.join(QLatin1Char('\n'));
}

QByteArray latin(const char* s) {
    return QByteArray(s);
}

} // namespace

class TstLeitura : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Converts a UTF-8 CSV with LibreOffice (Brazilian locale, dates and numbers recognised).
    QString converte(const QString& csv, const QString& formato) {
        const QString fonte = dir.filePath(QStringLiteral("planilha.csv"));
        QFile f(fonte);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(csv.toUtf8());
        f.close();
        QProcess p;
        p.start(QStringLiteral("soffice"),
                {QStringLiteral("--headless"),
                 QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("perfil")),
                 QStringLiteral("--infilter=CSV:44,34,76,1,,1046,false,true"), QStringLiteral("--convert-to"),
                 formato, QStringLiteral("--outdir"), dir.path(), fonte});
        p.waitForFinished(180000);
        const QString saida = dir.filePath(QStringLiteral("planilha.") + formato);
        return QFile::exists(saida) ? saida : QString();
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
        QTest::newRow("mais ocorrencias vence") << "a,b;c;d"
                                                << "e,f;g;h"
                                                << ";";
        QTest::newRow("empate: a anterior") << "a,b;c"
                                            << "d,e;f"
                                            << ",";
        QTest::newRow("contagem diferente perde") << "a,b,c;d"
                                                  << "e,f;g"
                                                  << ";";
        QTest::newRow("dobrado nao conta na primeira") << "a;;b,c"
                                                       << "d;e,f"
                                                       << ",";
        QTest::newRow("dobrado conta na segunda") << "a;;b"
                                                  << "c;d;e"
                                                  << ";";
        QTest::newRow("sem igualdade: mais frequente") << "a;b;c;d"
                                                       << "e,f"
                                                       << ";";
        QTest::newRow("separador entre aspas nao conta") << "\"a,b\";c"
                                                         << "d;e"
                                                         << ";";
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
        QCOMPARE(s.isNull() ? QString() : QString(s), esperado);
    }

    void campos_data() {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("simples") << "a;b;c" << QStringList{"a", "b", "c"};
        QTest::newRow("vazios") << "a;;c;" << QStringList{"a", "", "c", ""};
        QTest::newRow("aspas com separador") << "\"x;y\";z" << QStringList{"x;y", "z"};
        QTest::newRow("aspas dobradas") << "\"diz \"\"oi\"\"\";b" << QStringList{"diz \"oi\"", "b"};
        QTest::newRow("aspas dobradas fora de aspas") << "a\"\"b;c" << QStringList{"a\"b", "c"};
        QTest::newRow("ultimo campo entre aspas") << "a;\"b\"" << QStringList{"a", "b"};
        QTest::newRow("ultimo campo com aspa final") << "a;b\"" << QStringList{"a", "b"};
        QTest::newRow("aspas sem fim") << "a;\"b;c" << QStringList{"a", "b;c"};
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
        QTest::newRow("linha mais longa define colunas") << "a,b\nc,d,e,f\ng,h"
                                                         << "a|b\nc|d|e|f\ng|h" << 4;
        QTest::newRow("uma linha") << "Ana;ana@x.com"
                                   << "Ana|ana@x.com" << 2;
        QTest::newRow("sem separador") << "Ana\nBeto"
                                       << "Ana\nBeto" << 1;
        QTest::newRow("vazio") << ""
                               << "" << 0;
        QTest::newRow("campo entre aspas com quebra de linha") << "Ana;\"linha 1\r\nlinha 2\";x\nBeto;b;y\n"
                                                               << "Ana|linha 1\nlinha 2|x\nBeto|b|y" << 3;
        QTest::newRow("aspas que nunca fecham ficam na linha") << "Ana;\"sem fim;x\nBeto;b;y\n"
                                                               << "Ana|sem fim;x\nBeto|b|y" << 3;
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
        QByteArray le("\xFF\xFE"), be("\xFE\xFF");
        for (QChar c : joao) {
            le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        }
        QTest::newRow("utf-16 le com bom") << le << joao;
        QTest::newRow("utf-16 be com bom") << be << joao;
        QTest::newRow("windows-1252") << latin("Jo\xE3o;A\xE7\xE3o") << joao;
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
        QTest::newRow("cpf inteiro") << 12345678901.0 << "12345678901";
        QTest::newRow("cnpj") << 12345678000195.0 << "12345678000195";
        QTest::newRow("decimal") << 1234.5 << "1234,5";
        QTest::newRow("negativo") << -0.25 << "-0,25";
        QTest::newRow("pequeno sem expoente") << 0.000001 << "0,000001";
        QTest::newRow("grande sem expoente") << 1e20 << "100000000000000000000";
    }
    void numeros() {
        QFETCH(double, valor);
        QFETCH(QString, esperado);
        QCOMPARE(formataNumero(valor), esperado);
    }

    void datas() {
        QCOMPARE(formataDataIso(QStringLiteral("1985-03-15")), QStringLiteral("15/03/1985"));
        QCOMPARE(formataDataIso(QStringLiteral("1985-03-15 00:00:00")), QStringLiteral("15/03/1985"));
        QCOMPARE(formataDataIso(QStringLiteral("1985-03-15T10:30:00")),
                 QStringLiteral("15/03/1985 10:30:00"));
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
        const QString v4 = QStringLiteral(
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:João da Silva\r\nN:Silva;João;;;\r\n"
            "EMAIL;TYPE=work:joao@empresa.com.br\r\nORG:Empresa\\, Ltda;Vendas\r\n"
            "TITLE:Gerente\r\nADR;TYPE=work:;Sala 3;Rua A\\, 10;São Paulo;SP;01001-000;Brasil\r\n"
            "BDAY:19850315\r\nNOTE:linha 1\\nlinha 2\\; fim\r\n"
            "TEL;TYPE=\"cell,voice\";VALUE=uri:tel:+55-11-99999-0000\r\n"
            "TEL;TYPE=work:+55 11 3333-4444\r\nEND:VCARD\r\n");
        QTest::newRow("4.0 nome") << v4 << int(VcNome) << "João da Silva";
        QTest::newRow("4.0 email") << v4 << int(VcEmail) << "joao@empresa.com.br";
        QTest::newRow("4.0 virgula escapada") << v4 << int(VcEmpresa) << "Empresa, Ltda";
        QTest::newRow("4.0 cargo") << v4 << int(VcCargo) << "Gerente";
        QTest::newRow("4.0 rua") << v4 << int(VcEndereco) << "Rua A, 10";
        QTest::newRow("4.0 bairro") << v4 << int(VcBairro) << "Sala 3";
        QTest::newRow("4.0 cidade") << v4 << int(VcCidade) << "São Paulo";
        QTest::newRow("4.0 uf") << v4 << int(VcUf) << "SP";
        QTest::newRow("4.0 cep") << v4 << int(VcCep) << "01001-000";
        QTest::newRow("4.0 pais") << v4 << int(VcPais) << "Brasil";
        QTest::newRow("4.0 aniversario") << v4 << int(VcAniversario) << "15/03/1985";
        QTest::newRow("4.0 nota") << v4 << int(VcObs) << "linha 1\nlinha 2; fim";
        QTest::newRow("4.0 telefones")
            << v4 << int(VcTelefones) << "Celular: +55-11-99999-0000; Comercial: +55 11 3333-4444";
        const QString v3 =
            QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nN:Souza;Maria;Clara;;\nEMAIL;TYPE=INTERNET:ma\n"
                           " ria@x.com\nTEL;TYPE=HOME:1111\nTEL;TYPE=FAX:2222\nBDAY:1990-12-01\n"
                           "END:VCARD\n");
        QTest::newRow("3.0 nome de N") << v3 << int(VcNome) << "Maria Clara Souza";
        QTest::newRow("3.0 linha dobrada") << v3 << int(VcEmail) << "maria@x.com";
        QTest::newRow("3.0 telefones") << v3 << int(VcTelefones) << "Residencial: 1111; Fax: 2222";
        QTest::newRow("3.0 aniversario") << v3 << int(VcAniversario) << "01/12/1990";
        const QString v21 =
            QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Concei="
                           "C3=A7=C3=A3o;Ana\r\n"
                           "FN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Ana Concei=E7=E3o\r\n"
                           "NOTE;ENCODING=QUOTED-PRINTABLE:primeira=0D=0Asegunda linha muito =\r\nlonga\r\n"
                           "TEL;CELL;PREF:+5511988887777\r\nTEL;WORK;VOICE:1133334444\r\nEND:VCARD\r\n");
        QTest::newRow("2.1 charset latino") << v21 << int(VcNome) << "Ana Conceição";
        QTest::newRow("2.1 quoted-printable com quebra suave")
            << v21 << int(VcObs) << "primeira\r\nsegunda linha muito longa";
        QTest::newRow("tipos com os nomes do programa")
            << QStringLiteral("BEGIN:VCARD\nVERSION:4.0\nFN:X\nTEL;TYPE=recado:1\nTEL;TYPE=\"voice,"
                              "Residencial\":2\nEND:VCARD\n")
            << int(VcTelefones) << "Recado: 1; Residencial: 2";
        QTest::newRow("2.1 tipos nus")
            << v21 << int(VcTelefones) << "Celular: +5511988887777; Comercial: 1133334444";
        const QString proprio = QStringLiteral(
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:X\r\nTEL;TYPE=work:1\r\nTEL;TYPE=cell;PREF=1:(11) 2\r\n"
            "RELATED;TYPE=contact;VALUE=text:Maria\\, RH\r\nRELATED;TYPE=contact:urn:uuid:1\r\n"
            "X-CNPJ-CPF:012.345.678-90\r\nX-INSCRICAO-ESTADUAL:110\r\nX-DADOS-BANCARIOS:Ag 1\\; CC 2\r\n"
            "END:VCARD\r\n");
        QTest::newRow("preferido primeiro") << proprio << int(VcTelefones) << "Celular: (11) 2; Comercial: 1";
        QTest::newRow("contato em texto") << proprio << int(VcContato) << "Maria, RH";
        QTest::newRow("cnpj/cpf") << proprio << int(VcCnpjCpf) << "012.345.678-90";
        QTest::newRow("inscricao") << proprio << int(VcInscricao) << "110";
        QTest::newRow("dados bancarios") << proprio << int(VcDadosBancarios) << "Ag 1; CC 2";
    }

    // The telephone cell back into telephones: kind, the DDD the export puts in parentheses.
    void telefonesDaCelula_data() {
        QTest::addColumn<QString>("celula");
        QTest::addColumn<QString>("esperado"); // "tipo|ddd|numero" a telephone, ", " between them
        QTest::newRow("vazia") << ""
                               << "";
        QTest::newRow("tipo e ddd") << "Celular: (11) 99999-8888"
                                    << "Celular|11|99999-8888";
        QTest::newRow("ddi e ddd") << "Residencial: (55 21) 2222-1111"
                                   << "Residencial|55 21|2222-1111";
        QTest::newRow("sem tipo") << "+55 11 3333-4444"
                                  << "||+55 11 3333-4444";
        QTest::newRow("tipo desconhecido fica no numero") << "Casa: 1"
                                                          << "||Casa: 1";
        QTest::newRow("varios") << "Fax: 1; Recado: (84) 2; 3"
                                << "Fax||1, Recado|84|2, ||3";
    }
    void telefonesDaCelula() {
        QFETCH(QString, celula);
        QFETCH(QString, esperado);
        QStringList l;
        for (const TelefoneCartao& t : importacao::telefonesDaCelula(celula))
            l << t.tipo + QLatin1Char('|') + t.ddd + QLatin1Char('|') + t.numero;
        QCOMPARE(l.join(QStringLiteral(", ")), esperado);
    }
    void vcard() {
        QFETCH(QString, texto);
        QFETCH(int, coluna);
        QFETCH(QString, esperado);
        const Leitura r = leVCard(texto);
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QCOMPARE(r.tabela.linhas.size(), 1);
        QCOMPARE(r.tabela.linhas[0].value(coluna), esperado);
    }

    void vcardVarios() {
        const Leitura r = leVCard(QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:A\nEND:VCARD\n"
                                                 "BEGIN:VCARD\nVERSION:3.0\nFN:B\nEND:VCARD\n"));
        QVERIFY(r.ok());
        QCOMPARE(linhasDe(r.tabela).section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('|'), 0, 0), "A");
        QCOMPARE(r.tabela.linhas.size(), 2);
        QCOMPARE(r.tabela.colunas, int(Num_Colunas_VCard));
    }

    void vcardDanificado_data() {
        QTest::addColumn<QString>("texto");
        QTest::newRow("sem END") << "BEGIN:VCARD\nVERSION:3.0\nFN:A\n";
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
        QCOMPARE(linhasDe(r.tabela),
                 QStringLiteral("Nome|E-mail|CPF|Valor|Nascimento|Cidade\n"
                                "João Silva|joao@x.com.br|12345678901|1234,5|15/03/1985|São Paulo\n"
                                "Ana \"Aninha\" Souza||98765432100|10|01/12/2000|"));
    }

    // CSV files that LibreOffice writes from a sheet, in UTF-8 and in Windows-1252.
    void csvDoLibreOffice_data() {
        QTest::addColumn<QString>("opcoes");
        QTest::newRow("utf-8, virgula") << "44,34,76";
        QTest::newRow("windows-1252, ponto e virgula") << "59,34,1";
        QTest::newRow("utf-8, tab") << "9,34,76";
    }
    void csvDoLibreOffice() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QFETCH(QString, opcoes);
        const QString ods =
            converte(QStringLiteral("Nome,Obs,Cidade\nJoão Silva,\"diz \"\"oi\"\"; tchau, ok\",São Paulo\n"
                                    "Ana,,\nJoão Silva,x,\n"),
                     QStringLiteral("ods"));
        QVERIFY(!ods.isEmpty());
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
        {
            QuaZip zip(arquivo);
            QVERIFY(zip.open(QuaZip::mdCreate));
            QuaZipFile f(&zip);
            QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("content.xml"))));
            const QByteArray zeros(1 << 20, ' ');
            for (qint64 i = 0; i < (Max_Descompactado >> 20) + 2; ++i)
                f.write(zeros);
            f.close();
            zip.close();
        }
        QVERIFY(QFileInfo(arquivo).size() < Max_Descompactado / 100);
        const Leitura r = carregaOds(arquivo);
        QVERIFY(!r.ok());
        QVERIFY2(r.erro.contains(QStringLiteral("MB")), qPrintable(r.erro));
    }

    void limiteEntradas() {
        const QString arquivo = dir.filePath(QStringLiteral("muitas.xlsx"));
        {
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
        const Leitura r = leXlsx({}, {}, {}, {}, planilha);
        QVERIFY(!r.ok());
        QVERIFY(r.tabela.linhas.isEmpty());
    }

    // Inline strings, booleans, errors and a date style, as other writers than LibreOffice use.
    void xlsxPartes() {
        const QByteArray estilos =
            "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
            "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
        const QByteArray compartilhadas = "<sst><si><t>Zé</t></si><si><r><t>Ma</t></r><r><t>ria</t></r>"
                                          "<rPh><t>x</t></rPh></si></sst>";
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
};

QTEST_GUILESS_MAIN(TstLeitura)
#include "tst_leitura.moc"
