// The merge of two stations' changes to one contact, without a database: a table of what each
// side did to the contact as both loaded it, the contact that results and the conflicts reported;
// then the user's choices applied in either order.

#include "contacts/contato.h"
#include "mudancas.h"

#include <QtTest>

using namespace contacts;

namespace {

// The contact both stations loaded: two telephones (the first the main one), two categories.
Contato original() {
    Contato c;
    c.codigo = 7;
    c.nome = QStringLiteral("Ana");
    c.email = QStringLiteral("ana@x.com");
    c.cidade = QStringLiteral("Recife");
    c.telefones = {Telefone{10, QStringLiteral("11"), QStringLiteral("1111"), 1, QStringLiteral("Celular"), true},
                   Telefone{11, QStringLiteral("11"), QStringLiteral("2222"), 1, QStringLiteral("Celular"), false}};
    c.categorias = {Categoria{1, QStringLiteral("Amigos")}, Categoria{2, QStringLiteral("Clientes")}};
    return c;
}

// Categories are named by their keys here.
Contato aplica(const Contato& c, const QString& m) {
    return mudancas::aplica(c, m, 1, [](const QString& k) { return k.toInt(); });
}

// The other station's contact as the database gives it back: its new telephones have keys.
Contato gravado(Contato c) {
    int chave = 100;
    for (Telefone& t : c.telefones)
        if (t.codigo == 0) t.codigo = chave++;
    return c;
}

// What matters of a result: "cidade|obs|email|base / 11/1111*, 11/2222 / 1, 2" (keys of stored
// telephones are not shown: "+" marks one not stored yet).
QString resumo(const Contato& c) {
    QStringList tels, cats;
    for (const Telefone& t : c.telefones)
        tels << (t.codigo == 0 ? QStringLiteral("+") : QString()) + t.ddd + QLatin1Char('/') + t.numero +
                    (t.principal ? QStringLiteral("*") : QString());
    QList<int> chaves;
    for (const Categoria& k : c.categorias)
        chaves << k.codigo;
    std::sort(chaves.begin(), chaves.end());
    for (int k : chaves)
        cats << QString::number(k);
    return QStringList{c.cidade, c.obs, c.email, c.consentimento.base}.join(QLatin1Char('|')) +
           QStringLiteral(" / ") + tels.join(QStringLiteral(", ")) + QStringLiteral(" / ") +
           cats.join(QStringLiteral(", "));
}

QStringList rotulos(const Mescla& m) {
    QStringList l;
    for (const Conflito& c : m.conflitos)
        l << c.rotulo + QStringLiteral(": ") + c.seu + QStringLiteral(" | ") + c.outro + QStringLiteral(" | ") +
                 c.original;
    return l;
}

} // namespace

class TstContato : public QObject {
    Q_OBJECT
private slots:
    void mescla_data() {
        QTest::addColumn<QString>("aqui");
        QTest::addColumn<QString>("la");
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<QStringList>("conflitos");
        QTest::addColumn<bool>("outraMudou");
        const QString tels = QStringLiteral("11/1111*, 11/2222");
        QTest::newRow("nada mudou") << "" << "" << "Recife||ana@x.com| / " + tels + " / 1, 2" << QStringList{}
                                    << false;
        QTest::newRow("só aqui") << "obs=nova" << "" << "Recife|nova|ana@x.com| / " + tels + " / 1, 2"
                                 << QStringList{} << false;
        QTest::newRow("campos diferentes")
            << "email=ana@novo.com" << "cidade=Natal;obs=de lá" << "Natal|de lá|ana@novo.com| / " + tels + " / 1, 2"
            << QStringList{} << true;
        QTest::newRow("mesmo campo") << "cidade=Olinda;email=ana@novo.com" << "cidade=Natal"
                                     << "Natal||ana@novo.com| / " + tels + " / 1, 2"
                                     << QStringList{"Cidade: Olinda | Natal | Recife"} << true;
        QTest::newRow("mesmo campo, mesmo valor") << "cidade=Natal" << "cidade=Natal"
                                                  << "Natal||ana@x.com| / " + tels + " / 1, 2" << QStringList{}
                                                  << true;
        QTest::newRow("consentimento é um campo")
            << "consent=Consentimento" << "consent=Obrigação legal" << "Recife||ana@x.com|Obrigação legal / " + tels + " / 1, 2"
            << QStringList{"Consentimento: Consentimento | Obrigação legal | "} << true;
        QTest::newRow("telefones adicionados dos dois lados")
            << "+tel=31/4444" << "+tel=21/3333" << "Recife||ana@x.com| / " + tels + ", 21/3333, +31/4444 / 1, 2"
            << QStringList{} << true;
        QTest::newRow("o mesmo número adicionado dos dois lados")
            << "+tel=21/3333" << "+tel=21/3333" << "Recife||ana@x.com| / " + tels + ", 21/3333 / 1, 2"
            << QStringList{} << true;
        QTest::newRow("telefones diferentes alterados")
            << "~tel=1:11/2223"
            << "~tel=0:11/1112"
            << "Recife||ana@x.com| / 11/1112*, 11/2223 / 1, 2" << QStringList{} << true;
        QTest::newRow("mesmo telefone alterado dos dois lados")
            << "~tel=1:31/2222"
            << "~tel=1:21/2222"
            << "Recife||ana@x.com| / 11/1111*, 21/2222 / 1, 2"
            << QStringList{"Telefone: (31) 2222 Celular | (21) 2222 Celular | (11) 2222 Celular"} << true;
        QTest::newRow("excluído aqui, alterado lá")
            << "-tel=1"
            << "~tel=1:21/2222"
            << "Recife||ana@x.com| / 11/1111*, 21/2222 / 1, 2"
            << QStringList{"Telefone: (excluído) | (21) 2222 Celular | (11) 2222 Celular"} << true;
        QTest::newRow("alterado aqui, excluído lá")
            << "~tel=1:31/2222"
            << "-tel=1"
            << "Recife||ana@x.com| / 11/1111* / 1, 2"
            << QStringList{"Telefone: (31) 2222 Celular | (excluído) | (11) 2222 Celular"} << true;
        QTest::newRow("excluído dos dois lados")
            << "-tel=1"
            << "-tel=1"
            << "Recife||ana@x.com| / 11/1111* / 1, 2" << QStringList{} << true;
        QTest::newRow("principal movido lá, telefone novo aqui")
            << "+tel=31/4444"
            << "p=1"
            << "Recife||ana@x.com| / 11/1111, 11/2222*, +31/4444 / 1, 2" << QStringList{} << true;
        QTest::newRow("principal movido dos dois lados")
            << "+tel=31/4444;p=novo"
            << "p=1"
            << "Recife||ana@x.com| / 11/1111, 11/2222*, +31/4444 / 1, 2"
            << QStringList{"Telefone principal: (31) 4444 | (11) 2222 Celular | (11) 1111 Celular"} << true;
        // The main telephone deleted there leaves no main mark: no choice of the other station.
        QTest::newRow("principal excluído lá, marca movida aqui")
            << "p=1"
            << "-tel=0"
            << "Recife||ana@x.com| / 11/2222* / 1, 2" << QStringList{} << true;
        QTest::newRow("principal excluído aqui")
            << "-tel=0"
            << "obs=x"
            << "Recife|x|ana@x.com| / 11/2222 / 1, 2" << QStringList{} << true;
        QTest::newRow("categoria removida de um lado e adicionada do outro")
            << "+cat=3" << "-cat=2" << "Recife||ana@x.com| / " + tels + " / 1, 3" << QStringList{} << true;
        QTest::newRow("categorias removidas dos dois lados")
            << "-cat=1" << "-cat=2" << "Recife||ana@x.com| / " + tels + " / " << QStringList{} << true;
        QTest::newRow("a mesma categoria adicionada dos dois lados")
            << "+cat=3" << "+cat=3" << "Recife||ana@x.com| / " + tels + " / 1, 2, 3" << QStringList{} << true;
    }
    void mescla() {
        QFETCH(QString, aqui);
        QFETCH(QString, la);
        QFETCH(QString, resultado);
        QFETCH(QStringList, conflitos);
        QFETCH(bool, outraMudou);
        const Contato o = original();
        const Mescla m = contacts::mescla(o, aplica(o, aqui), gravado(aplica(o, la)));
        QCOMPARE(rotulos(m), conflitos);
        QCOMPARE(resumo(m.resultado), resultado);
        QCOMPARE(m.outraMudou, outraMudou);
    }

    // Each choice takes one side's value; choosing again changes it back, in any order.
    void escolhas() {
        const Contato o = original();
        const Contato aqui = aplica(o, QStringLiteral("cidade=Olinda;~tel=1:31/2222;-tel=0"));
        const Contato la = aplica(o, QStringLiteral("cidade=Natal;-tel=1;~tel=0:21/1111"));
        Mescla m = contacts::mescla(o, aqui, la);
        QCOMPARE(rotulos(m), (QStringList{"Cidade: Olinda | Natal | Recife",
                                          "Telefone: (excluído) | (21) 1111 Celular | (11) 1111 Celular",
                                          "Telefone: (31) 2222 Celular | (excluído) | (11) 2222 Celular"}));
        QCOMPARE(resumo(m.resultado), QStringLiteral("Natal||ana@x.com| / 21/1111* / 1, 2"));
        escolhe(m, 2, true); // changed here, deleted there: comes back as a new telephone
        escolhe(m, 0, true);
        QCOMPARE(resumo(m.resultado), QStringLiteral("Olinda||ana@x.com| / 21/1111*, +31/2222 / 1, 2"));
        escolhe(m, 1, true); // deleted here, changed there: goes
        QCOMPARE(resumo(m.resultado), QStringLiteral("Olinda||ana@x.com| / +31/2222 / 1, 2"));
        escolhe(m, 0, false);
        escolhe(m, 1, false);
        QCOMPARE(resumo(m.resultado), QStringLiteral("Natal||ana@x.com| / 21/1111*, +31/2222 / 1, 2"));
    }

    void valoresEColunas() {
        Contato c = original();
        QVERIFY(c.mesmosValores(original()));
        // Names kept for showing do not count, the order of the lists neither.
        Contato d = original();
        d.telefones[0].nomeTipo = QStringLiteral("Outro nome");
        std::reverse(d.categorias.begin(), d.categorias.end());
        std::reverse(d.telefones.begin(), d.telefones.end());
        QVERIFY(c.mesmosValores(d));
        d.telefones[1].principal = false;
        QVERIFY(!c.mesmosValores(d));
        QVERIFY(defineColuna(c, QStringLiteral("cidade"), QStringLiteral("Natal")));
        QVERIFY(defineColuna(c, QStringLiteral("DATA_ANIVERSARIO"), QDate(1980, 5, 17)));
        QVERIFY(defineColuna(c, QStringLiteral("ORIGEM_CONSENTIMENTO"), QStringLiteral("Site")));
        QVERIFY(!defineColuna(c, QStringLiteral("COD_CONTATO"), 3));
        QCOMPARE(c.cidade, QStringLiteral("Natal"));
        QCOMPARE(textoDoCampo(c, Campo::Aniversario), QStringLiteral("17/05/1980"));
        QCOMPARE(textoDoCampo(c, Campo::Consentimento), QStringLiteral("Site"));
        const Contato novo = c.comoNovo();
        QCOMPARE(novo.codigo, 0);
        QCOMPARE(novo.telefones.size(), 2);
        for (const Telefone& t : novo.telefones)
            QCOMPARE(t.codigo, 0);
        QVERIFY(novo.principal() && novo.principal()->numero == QLatin1String("1111"));
    }
};

QTEST_GUILESS_MAIN(TstContato)
#include "tst_contato.moc"
