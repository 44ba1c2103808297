// The rules behind the title row and the values that do not fit, without a window: which first
// rows read as titles, and which state names become a UF.

#include "transfer/import/ajustes.h"
#include "transfer/import/titulos.h"

#include <QTest>

using namespace importacao;

class TstTitulos : public QObject {
    Q_OBJECT
private slots:
    void pareceTitulos_data() {
        QTest::addColumn<QString>("texto"); // rows one a line, cells split at ";"
        QTest::addColumn<bool>("titulos");
        QTest::newRow("titulos conhecidos") << "Nome;E-mail\nAna;ana@x.com" << true;
        QTest::newRow("ingles e acentos") << "FIRST NAME;Last name;Aniversario\nAna;Lima;15/03/1985" << true;
        QTest::newRow("palavra sobre numeros") << "Cliente;Fone\nAna;3222-1234\nBia;3333-4444" << true;
        QTest::newRow("palavra sobre enderecos") << "Quem;Correio\nAna;ana@x.com\nBia;bia@x.com" << true;
        QTest::newRow("primeira linha de dados") << "Ana;ana@x.com\nBia;bia@x.com" << false;
        QTest::newRow("letras sobre letras") << "a;b;c\nd;e;f" << false;
        QTest::newRow("numero na primeira") << "Ana;3222-1234\nBia;3333-4444" << false;
        QTest::newRow("data na primeira") << "Nome;15/03/1985\nAna;01/01/1990" << false;
        QTest::newRow("uma linha so") << "Nome;E-mail" << false;
        QTest::newRow("primeira vazia") << ";\nAna;a@x" << false;
    }
    void pareceTitulos() {
        QFETCH(QString, texto);
        QFETCH(bool, titulos);
        QList<QStringList> linhas;
        for (const QString& l : texto.split(QLatin1Char('\n')))
            linhas << l.split(QLatin1Char(';'));
        QCOMPARE(importacao::pareceTitulos(linhas), titulos);
    }

    void ufDoEstado_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("uf");
        QTest::newRow("com acento") << "São Paulo" << "SP";
        QTest::newRow("sem acento e minusculas") << "goias" << "GO";
        QTest::newRow("maiusculas") << "RIO GRANDE DO NORTE" << "RN";
        QTest::newRow("do sul") << "Mato Grosso do Sul" << "MS";
        QTest::newRow("estado de") << "Estado do Rio de Janeiro" << "RJ";
        QTest::newRow("blancos a mais") << "  Espírito   Santo " << "ES";
        QTest::newRow("ja e uf") << "pe" << "PE";
        QTest::newRow("estrangeiro") << "New York" << "";
        QTest::newRow("cidade") << "Campinas" << "";
    }
    void ufDoEstado() {
        QFETCH(QString, texto);
        QFETCH(QString, uf);
        QCOMPARE(importacao::ufDoEstado(texto), uf);
    }

    // A file's many telephone columns: the three that hold numbers, the main kinds first, the rest
    // with the third.
    void telefonesDoOutlook() {
        const QStringList titulos{"First Name", "Business Fax", "Business Phone", "Home Phone", "Mobile Phone",
                                  "Pager", "Other Phone"};
        const QList<int> comDados{0, 1, 2, 4, 5, 6};
        const MapeamentoPorTitulos m =
            mapeiaPorTitulos(titulos, [&](int coluna) { return comDados.contains(coluna); });
        QCOMPARE(m.mapa[Telefone1], 2);
        QCOMPARE(m.tiposTelefone[0], QStringLiteral("Comercial"));
        QCOMPARE(m.mapa[Telefone2], 4);
        QCOMPARE(m.tiposTelefone[1], QStringLiteral("Celular"));
        // The third: "Other Phone", then the fax and the pager, in one composed column.
        QCOMPARE(m.compostas.size(), 2); // the name from its one part, and the third telephone
        const Composta& terceiro = m.compostas[1];
        QCOMPARE(m.mapa[Telefone3], int(titulos.size()) + 1);
        QCOMPARE(terceiro.colunas, (QList<int>{6, 1, 5}));
        const QStringList linha{"Ana", "3222-9999", "3222-1234", "", "98765-4321", "4444", "5555-1111"};
        QCOMPARE(valorComposto(terceiro, [&](int c) { return linha.value(c); }),
                 QStringLiteral("5555-1111; Fax: 3222-9999; Recado: 4444"));
    }
};

QTEST_GUILESS_MAIN(TstTitulos)
#include "tst_titulos.moc"
