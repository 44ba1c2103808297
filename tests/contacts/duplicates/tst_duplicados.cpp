// "Localizar Duplicados" through its real window against a real database: the pairs found, a merge
// that keeps every telephone and category of both without repeats (a mobile with and without its
// ninth digit is one number), a merge that fails and leaves
// both contacts whole, one after another station's change, and "Não são duplicados" remembered
// in the database.

#include "contacts/duplicates/duplicados.h"
#include "data/modules/modules.h"
#include "shell/accessibility.h"
#include "shell/modulos.h"
#include "support/station.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using station::Station;

class TstDuplicados : public QObject {
    Q_OBJECT
    std::unique_ptr<Station> st;

    int tipo() {
        db::Transaction t(st->base().database());
        db::Query q(t, QStringLiteral("select min(cod_tipo) from tipos_telefones where cod_tipo > 0"));
        q.open();
        q.next();
        return q.value(0).toInt();
    }
    void exec(const QString& sql) {
        db::Transaction t(st->base().database());
        db::Query q(t, sql);
        q.exec();
        t.commit();
    }
    QStringList coluna(const QString& sql) {
        db::Transaction t(st->base().database());
        db::Query q(t, sql);
        q.open();
        QStringList r;
        while (q.next())
            r << q.value(0).toString().trimmed();
        return r;
    }
    void telefone(int contato, const QString& ddd, const QString& numero, bool principal) {
        exec(QStringLiteral("insert into contatos_telefones (cod_contato, ddd_ddi, telefone, cod_tipo, principal) "
                            "values (%1, '%2', '%3', %4, '%5')")
                 .arg(contato)
                 .arg(ddd, numero)
                 .arg(tipo())
                 .arg(principal ? "P" : ""));
    }
    // A window shown as the menu shows it: the search runs as soon as it paints.
    std::unique_ptr<TFDuplicados> abre() {
        auto w = std::make_unique<TFDuplicados>(st->modulos());
        w->show();
        QTest::qWaitFor([&] { return w->BtPesquisar->isEnabled() && w->PbProgresso->value() == 100; }, 30000);
        return w;
    }
    int linhaDoPar(TFDuplicados* w, int a, int b) {
        for (int i = 0; i < w->pares().size(); ++i)
            if (w->pares()[i].contato1 == qMin(a, b) && w->pares()[i].contato2 == qMax(a, b)) return i;
        return -1;
    }

private slots:
    void initTestCase() { st = std::make_unique<Station>(); }
    void cleanupTestCase() { st.reset(); }
    void init() { st->reset(); }

    void findsPairsWithTheirReasons() {
        const int a = st->addContact("Marcos Araújo", "marcos@exato.com.br");
        const int b = st->addContact("MARCOS ARAUJO", "");
        const int c = st->addContact("Marcos Araújo Filho", "");
        const int d = st->addContact("Paula Nascimento", "");
        const int e = st->addContact("P. Nascimento", "PAULA@clinica.com");
        exec(QStringLiteral("update contatos set email = 'Paula@Clinica.com ' where cod_contato = %1").arg(d));
        auto w = abre();
        QCOMPARE(shell::accessibilityProblems(w.get()).join(" | "), QString());
        QCOMPARE(w->GridPares->rowCount(), 2);
        const int ab = linhaDoPar(w.get(), a, b), de = linhaDoPar(w.get(), d, e);
        QVERIFY(ab >= 0 && de >= 0);
        QCOMPARE(w->GridPares->item(ab, 0)->text(), QStringLiteral("Nome semelhante"));
        QCOMPARE(w->GridPares->item(de, 0)->text(), QStringLiteral("Mesmo e-mail"));
        QCOMPARE(linhaDoPar(w.get(), a, c), -1);
        // Both records side by side.
        w->GridPares->setCurrentCell(de, 0);
        QCOMPARE(w->GridCampos->item(0, 1)->text(), QStringLiteral("Paula Nascimento"));
        QCOMPARE(w->GridCampos->item(0, 2)->text(), QStringLiteral("P. Nascimento"));
        QVERIFY(st->messages.isEmpty());
    }

    void mergeKeepsEveryTelephoneAndCategoryOnce() {
        const int a = st->addContact("Carla Alves", "carla@aurora.com.br");
        const int b = st->addContact("Carla Alves", "");
        exec(QStringLiteral("update contatos set cidade = 'Recife', obs = 'Cliente desde 2019' where cod_contato = %1").arg(b));
        exec(QStringLiteral("update contatos set obs = 'Prefere telefone' where cod_contato = %1").arg(a));
        telefone(a, "81", "98765-4321", true);
        telefone(b, "(81)", "98765 4321", true); // the same number: not repeated
        telefone(b, "81", "3333-4444", false);
        telefone(b, "81", "8765-4321", false); // without the ninth digit: the same mobile, not repeated
        const int clientes = st->addCategory("Clientes"), amigos = st->addCategory("Amigos");
        st->link(a, clientes);
        st->link(b, clientes);
        st->link(b, amigos);

        auto w = abre();
        const int linha = linhaDoPar(w.get(), a, b);
        QVERIFY(linha >= 0);
        w->GridPares->setCurrentCell(linha, 0);
        // The city only contact 2 has stays; the notes of both stay.
        const int cidade = 13, obs = 17;
        QCOMPARE(w->GridCampos->item(cidade, 0)->text(), QStringLiteral("Cidade"));
        QCOMPARE(w->GridCampos->item(cidade, 2)->checkState(), Qt::Checked);
        QCOMPARE(w->GridCampos->item(obs, 1)->checkState(), Qt::Checked);
        QCOMPARE(w->GridCampos->item(obs, 2)->checkState(), Qt::Checked);
        // Choosing contact 2's e-mail (empty) unticks contact 1's.
        w->GridCampos->item(2, 2)->setCheckState(Qt::Checked);
        QCOMPARE(w->GridCampos->item(2, 1)->checkState(), Qt::Unchecked);
        w->GridCampos->item(2, 1)->setCheckState(Qt::Checked);

        st->answers = {true};
        w->BtMesclar->click();
        QCOMPARE(st->count("contatos", QStringLiteral(" where cod_contato = %1").arg(b)), 0);
        QCOMPARE(coluna(QStringLiteral("select cidade from contatos where cod_contato = %1").arg(a)),
                 QStringList{"Recife"});
        QCOMPARE(coluna(QStringLiteral("select email from contatos where cod_contato = %1").arg(a)),
                 QStringList{"carla@aurora.com.br"});
        QCOMPARE(coluna(QStringLiteral("select obs from contatos where cod_contato = %1").arg(a)),
                 QStringList{"Prefere telefone\nCliente desde 2019"});
        QCOMPARE(coluna(QStringLiteral("select telefone || '/' || principal from contatos_telefones where "
                                       "cod_contato = %1 order by cod_telefone")
                            .arg(a)),
                 (QStringList{"98765-4321/P", "3333-4444/"}));
        QCOMPARE(coluna(QStringLiteral("select c.nome from contatos_categorias cc join categorias c on "
                                       "c.cod_categoria = cc.cod_categoria where cc.cod_contato = %1 order by 1").arg(a)),
                 (QStringList{"Amigos", "Clientes"}));
        QCOMPARE(st->count("contatos_telefones", QStringLiteral(" where cod_contato = %1").arg(b)), 0);
        QCOMPARE(w->GridPares->rowCount(), 0);
        QCOMPARE(st->messages.last().text, QStringLiteral("Contatos mesclados com sucesso."));
    }

    // One telephone per number by the pairing rule, written with the ninth digit where either had
    // it. Each side is "ddd|number|P" entries; the result is contact 1's telephones afterwards.
    void mergeKeepsOneTelephonePerNumber_data() {
        QTest::addColumn<QStringList>("fica");
        QTest::addColumn<QStringList>("sai");
        QTest::addColumn<QStringList>("depois");
        QTest::newRow("the ninth digit comes from contact 2, the main mark stays")
            << QStringList{"21|9876-5432|P"} << QStringList{"21|99876-5432|P"}
            << QStringList{"21|99876-5432|P"};
        QTest::newRow("contact 1 has the ninth digit already")
            << QStringList{"21|99876-5432|"} << QStringList{"(21)|9876 5432|P"}
            << QStringList{"21|99876-5432|P"};
        QTest::newRow("DDD typed in the number")
            << QStringList{"|(21) 9876-5432|P"} << QStringList{"21|998765432|"}
            << QStringList{"21|998765432|P"};
        QTest::newRow("contact 1 holds the number twice") << QStringList{"21|9876-5432|", "21|99876-5432|P"}
                                                          << QStringList{} << QStringList{"21|99876-5432|P"};
        QTest::newRow("a landline never meets the mobile")
            << QStringList{"21|3456-7890|P"} << QStringList{"21|93456-7890|"}
            << QStringList{"21|3456-7890|P", "21|93456-7890|"};
        QTest::newRow("another DDD is another number")
            << QStringList{"21|99876-5432|P"} << QStringList{"11|99876-5432|"}
            << QStringList{"21|99876-5432|P", "11|99876-5432|"};
        QTest::newRow("without DDD it meets only numbers without DDD")
            << QStringList{"21|99876-5432|"} << QStringList{"|9876-5432|P", "|99876-5432|"}
            << QStringList{"21|99876-5432|", "|99876-5432|P"};
        QTest::newRow("a short number by its digits")
            << QStringList{"|190|P"} << QStringList{"|1-9-0|", "|192|"} << QStringList{"|190|P", "|192|"};
    }
    void mergeKeepsOneTelephonePerNumber() {
        QFETCH(QStringList, fica);
        QFETCH(QStringList, sai);
        QFETCH(QStringList, depois);
        const int a = st->addContact("Rui Teixeira", "rui@x.com");
        const int b = st->addContact("Rui Teixeira", "");
        for (const auto& [contato, lista] : {std::pair{a, fica}, std::pair{b, sai}})
            for (const QString& t : lista) {
                const QStringList p = t.split('|');
                telefone(contato, p[0], p[1], p[2] == "P");
            }
        auto w = abre();
        const int linha = linhaDoPar(w.get(), a, b);
        QVERIFY(linha >= 0);
        w->GridPares->setCurrentCell(linha, 0);
        st->answers = {true};
        w->BtMesclar->click();
        QCOMPARE(st->messages.last().text, QStringLiteral("Contatos mesclados com sucesso."));
        QCOMPARE(coluna(QStringLiteral(
                            "select ddd_ddi || '|' || telefone || '|' || principal from contatos_telefones "
                            "where cod_contato = %1 order by cod_telefone")
                            .arg(a)),
                 depois);
    }

    void failedMergeLeavesBothWhole() {
        const int a = st->addContact("Renato Teixeira", "renato@x.com");
        const int b = st->addContact("Renato Teixeira", "renato@x.com");
        telefone(a, "11", "3000-1000", true);
        telefone(b, "11", "3000-2000", true);
        const int cat = st->addCategory("Fornecedores");
        st->link(b, cat);
        auto w = abre();
        w->GridPares->setCurrentCell(linhaDoPar(w.get(), a, b), 0);
        // Another station holds contact 2 in an open change: the merge cannot delete it.
        auto outra = st->base().attach();
        db::Transaction segura(*outra);
        db::Query trava(segura, QStringLiteral("update contatos set obs = 'editando' where cod_contato = %1").arg(b));
        trava.exec();
        st->answers = {true};
        w->BtMesclar->click();
        segura.rollback();
        QVERIFY(st->messages.last().text.startsWith(QStringLiteral("Os contatos não foram mesclados.")));
        QCOMPARE(st->count("contatos", QStringLiteral(" where cod_contato in (%1, %2)").arg(a).arg(b)), 2);
        QCOMPARE(coluna(QStringLiteral("select telefone from contatos_telefones where cod_contato = %1").arg(a)),
                 QStringList{"3000-1000"});
        QCOMPARE(coluna(QStringLiteral("select telefone from contatos_telefones where cod_contato = %1").arg(b)),
                 QStringList{"3000-2000"});
        QCOMPARE(st->count("contatos_categorias", QStringLiteral(" where cod_contato = %1").arg(b)), 1);
        QCOMPARE(w->GridPares->rowCount(), 1); // still offered
    }

    // Another station changes contact 1 while the pair is shown: a field the merge does not
    // write keeps that change; a field it writes (the city only contact 2 had) refuses the merge,
    // leaves both contacts, and shows the pair as stored now.
    void mergeAfterAnotherStationsChange_data() {
        QTest::addColumn<QString>("mudanca");
        QTest::addColumn<bool>("mescla");
        QTest::newRow("outro campo") << "obs = 'da outra estação'" << true;
        QTest::newRow("o mesmo campo") << "cidade = 'Recife'" << false;
    }
    void mergeAfterAnotherStationsChange() {
        QFETCH(QString, mudanca);
        QFETCH(bool, mescla);
        const int a = st->addContact("Lia Souza", "lia@x.com");
        const int b = st->addContact("Lia Souza", "");
        exec(QStringLiteral("update contatos set cidade = 'Natal' where cod_contato = %1").arg(b));
        auto w = abre();
        const int linha = linhaDoPar(w.get(), a, b);
        QVERIFY(linha >= 0);
        w->GridPares->setCurrentCell(linha, 0);
        exec(QStringLiteral("update contatos set %1 where cod_contato = %2").arg(mudanca).arg(a));
        st->answers = {true};
        w->BtMesclar->click();
        QCOMPARE(st->count("contatos", QStringLiteral(" where cod_contato = %1").arg(b)), mescla ? 0 : 1);
        if (mescla) {
            QCOMPARE(coluna(QStringLiteral("select cidade || '|' || obs from contatos where cod_contato = %1")
                                .arg(a)),
                     QStringList{"Natal|da outra estação"});
            QCOMPARE(st->messages.last().text, QStringLiteral("Contatos mesclados com sucesso."));
            return;
        }
        QVERIFY(st->messages.last().text.startsWith(QStringLiteral("Os contatos não foram mesclados.")));
        QCOMPARE(coluna(QStringLiteral("select cidade from contatos where cod_contato = %1").arg(a)),
                 QStringList{"Recife"});
        const int cidade = 13;
        QCOMPARE(w->GridCampos->item(cidade, 1)->text(), QStringLiteral("Recife"));
    }

    void notDuplicatesIsRemembered() {
        const int a = st->addContact("Helena Castro", "helena@x.com");
        const int b = st->addContact("Helena Castro", "");
        const int c = st->addContact("Igor Pinto", "igor@x.com");
        const int d = st->addContact("Igor Pinto", "");
        {
            auto w = abre();
            QCOMPARE(w->GridPares->rowCount(), 2);
            w->GridPares->setCurrentCell(linhaDoPar(w.get(), a, b), 0);
            w->BtNao_Duplicados->click();
            QCOMPARE(w->GridPares->rowCount(), 1);
        }
        // Another connection (as after a restart) never sees the pair again; the other one stays.
        auto outra = st->base().attach();
        db::Transaction t(*outra);
        const QVector<duplicados::Par> pares = duplicados::localiza(t);
        QCOMPARE(pares.size(), 1);
        QCOMPARE(pares.first().contato1, c);
        QCOMPARE(pares.first().contato2, d);
        t.commit();
        auto w = abre();
        QCOMPARE(w->GridPares->rowCount(), 1);
        QCOMPARE(linhaDoPar(w.get(), a, b), -1);
        QVERIFY(st->messages.isEmpty());
    }
};

QTEST_MAIN(TstDuplicados)
#include "tst_duplicados.moc"
