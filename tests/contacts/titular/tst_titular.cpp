// What the office owes the person in its address book: the consent record kept in the contact
// editor, the person's whole record as PDF and JSON, and deletion that keeps their opt-out entry.

#include "support/acessivel.h"
#include "contacts/cad_contatos.h"
#include "contacts/consentimento.h"
#include "contacts/fr_contatos.h"
#include "contacts/titular/acoes.h"
#include "data/grid/date_edit.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "shell/accessibility.h"
#include "support/station.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using station::Station;

class TstTitular : public QObject {
    Q_OBJECT
    std::unique_ptr<Station> st;
    TFrContatos* pagina = nullptr;

    void exec(const QString& sql) {
        try {
            db::Transaction t(st->base().database());
            db::Query q(t, sql);
            q.exec();
            t.commit();
        } catch (const db::Error& e) {
            QFAIL(qPrintable(e.text() + QStringLiteral("\n") + sql));
        }
    }
    QVariant valor(const QString& sql) {
        db::Transaction t(st->base().database());
        db::Query q(t, sql);
        q.open();
        return q.next() ? q.value(0) : QVariant();
    }
    // The contact of that name made the page's current row.
    void seleciona(const QString& nome) {
        st->atualizarListas()->trigger();
        ListQuery* q = pagina->Qy;
        q->fetchAll();
        for (int r = 0; r < q->fetchedCount(); ++r)
            if (q->value(r, QStringLiteral("NOME")).toString().trimmed() == nome) {
                pagina->Grid->goToRow(r);
                QCOMPARE(q->currentValue(QStringLiteral("NOME")).toString().trimmed(), nome);
                return;
            }
        QFAIL("contact not listed");
    }
    QAction* acao(const char* nome) { return pagina->findChild<QAction*>(QString::fromLatin1(nome)); }
    // "Dados do Titular" with the save dialog answered with `pdf`.
    void salvaDados(const QString& pdf) {
        Station::onModal([pdf](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            QVERIFY(d);
            // As a user does: the folder, then the name typed in its box (the dialog reads its
            // folder on a thread of its own, which could otherwise put the proposed name back).
            d->setDirectory(QFileInfo(pdf).absolutePath());
            QTest::qWait(50);
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(QFileInfo(pdf).fileName());
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        });
        acao("MiDados_Titular")->trigger();
    }
    QJsonObject json(const QString& arquivo) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QJsonParseError erro;
        const QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &erro);
        return erro.error == QJsonParseError::NoError ? d.object() : QJsonObject();
    }
    QString campo(const QJsonObject& d, const QString& nome) {
        for (const QJsonValue& v : d.value(QStringLiteral("campos")).toArray())
            if (v[QStringLiteral("campo")].toString() == nome) return v[QStringLiteral("valor")].toString();
        return QStringLiteral("<ausente>");
    }
    // The agreed opt-out list of the sending side, as a database that has it holds it.
    void criaDescadastros() {
        if (valor(QStringLiteral("select 1 from rdb$relations where rdb$relation_name = 'DESCADASTROS'")).isValid()) return;
        exec(QStringLiteral("create table descadastros (email varchar(254) not null primary key, data timestamp, "
                            "motivo varchar(200), estacao varchar(100))"));
    }

private slots:
    void initTestCase() {
        contacts::registerTitular();
        st = std::make_unique<Station>();
        pagina = new TFrContatos(st->modulos());
        st->showPage(pagina);
    }
    void cleanupTestCase() { st.reset(); }
    void init() { st->reset(); }

    void consentInTheEditor() {
        const int c = st->addContact("Beatriz Mendes", "bia@x.com");
        TFCad_Contatos* w = Cad_Contatos();
        w->Carrega_Campos(false, false, false, c, QStringLiteral("Alterar"));
        w->open();
        TsConsentimento* tab = w->TsConsentimento_;
        QVERIFY(shell::accessibilityProblems(tab).isEmpty());
        // Recorded without its basis: refused, nothing stored.
        tab->EdOrigem_Consentimento->setText(QStringLiteral("Formulário do site"));
        w->BtConfirmar->click();
        QVERIFY(w->isVisible());
        QCOMPARE(st->messages.last().text, QStringLiteral("Você deve informar a base legal do consentimento."));
        QCOMPARE(valor(QStringLiteral("select origem_consentimento from contatos where cod_contato = %1").arg(c))
                     .toString(),
                 QString());
        tab->EdBase_Legal->setCurrentText(QStringLiteral("Consentimento"));
        tab->EdData_Consentimento->setDate(QDate(2026, 3, 10));
        tab->EdTexto_Consentimento->setPlainText(QStringLiteral("Aceito receber novidades por e-mail."));
        w->BtConfirmar->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(valor(QStringLiteral("select base_legal || '|' || data_consentimento || '|' || origem_consentimento "
                                      "|| '|' || texto_consentimento from contatos where cod_contato = %1")
                           .arg(c))
                     .toString(),
                 QStringLiteral("Consentimento|2026-03-10|Formulário do site|Aceito receber novidades por e-mail."));
        // Shown again when the contact is opened; a duplicate starts without it.
        w->Carrega_Campos(false, false, false, c, QStringLiteral("Alterar"));
        QCOMPARE(tab->EdBase_Legal->currentText(), QStringLiteral("Consentimento"));
        QCOMPARE(tab->EdData_Consentimento->date(), QDate(2026, 3, 10));
        w->Carrega_Campos(false, false, true, c, QStringLiteral("Duplicar"));
        QVERIFY(tab->registro().vazio());
    }

    // A screen reader names the basis box by its label, with a value chosen from the list or typed,
    // and still reads the value and opens the list.
    void consentBasisKeepsItsName() {
        TFCad_Contatos* w = Cad_Contatos();
        w->Carrega_Campos(false, true, true, -1, QStringLiteral("Inserir"));
        w->open();
        TsConsentimento* tab = w->TsConsentimento_;
        QComboBox* base = tab->EdBase_Legal;
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(base);
        QVERIFY(i);
        QCOMPARE(i->role(), QAccessible::ComboBox);
        QCOMPARE(i->text(QAccessible::Name), QStringLiteral("Base legal"));
        for (QWidget* p = tab->parentWidget(); p; p = p->parentWidget())
            if (auto* abas = qobject_cast<QTabWidget*>(p)) abas->setCurrentWidget(tab);
        QVERIFY(base->isVisible());
        base->setFocus();
        // Down twice: the list's empty line, then its first basis.
        QTest::keyClick(base, Qt::Key_Down);
        QTest::keyClick(base, Qt::Key_Down);
        QCOMPARE(base->currentText(), QStringLiteral("Consentimento"));
        QCOMPARE(i->text(QAccessible::Name), QStringLiteral("Base legal"));
        QCOMPARE(i->text(QAccessible::Value), QStringLiteral("Consentimento"));
        base->lineEdit()->selectAll();
        QTest::keyClicks(base->lineEdit(), QStringLiteral("Contrato verbal"));
        QCOMPARE(i->text(QAccessible::Name), QStringLiteral("Base legal"));
        QCOMPARE(i->text(QAccessible::Value), QStringLiteral("Contrato verbal"));
        QVERIFY(i->state().editable);
        // Its list is its child, and the press action opens and closes it.
        QVERIFY(i->childCount() >= 1);
        QCOMPARE(i->child(0)->object(), base->view());
        QVERIFY(acessivel::pressiona(base));
        QTRY_VERIFY(base->view()->isVisible());
        QVERIFY(i->state().expanded);
        QVERIFY(acessivel::pressiona(base));
        QTRY_VERIFY(!base->view()->isVisible());
        QVERIFY(shell::accessibilityProblems(tab).isEmpty());
        w->close();
    }

    void personsDataAsPdfAndJson() {
        const int c = st->addContact("Otávio Barbosa", " Otavio@Exemplo.com.br ");
        exec(QStringLiteral("update contatos set cidade = 'Recife', base_legal = 'Legítimo interesse', "
                            "data_consentimento = '2026-01-15', origem_consentimento = 'Importação 12/2026', "
                            "texto_consentimento = 'Cliente da loja' where cod_contato = %1").arg(c));
        st->addPhone(c, "98765-4321", true, "81");
        const int cat = st->addCategory("Clientes");
        st->link(c, cat);
        QTemporaryDir pasta;
        seleciona("Otávio Barbosa");

        // Not on the opt-out list: the record says the list was read and holds no entry for them.
        salvaDados(pasta.filePath("fora_da_lista.pdf"));
        QJsonObject d = json(pasta.filePath("fora_da_lista.json"));
        QVERIFY2(!d.isEmpty(), qPrintable(st->messages.isEmpty() ? QString() : st->messages.last().text));
        QCOMPARE(d[QStringLiteral("descadastro")][QStringLiteral("lista")].toBool(), true);
        QCOMPARE(d[QStringLiteral("descadastro")][QStringLiteral("descadastrado")].toBool(), false);

        criaDescadastros();
        exec(QStringLiteral("insert into descadastros (email, data, motivo) values ('otavio@exemplo.com.br', "
                            "'2026-02-01 10:30:00', 'Pedido do titular')"));
        salvaDados(pasta.filePath("titular.pdf"));
        d = json(pasta.filePath("titular.json"));
        QCOMPARE(campo(d, "nome"), QStringLiteral("Otávio Barbosa"));
        QCOMPARE(campo(d, "cidade"), QStringLiteral("Recife"));
        QCOMPARE(d[QStringLiteral("telefones")][0][QStringLiteral("numero")].toString(), QStringLiteral("98765-4321"));
        QCOMPARE(d[QStringLiteral("telefones")][0][QStringLiteral("ddd_ddi")].toString(), QStringLiteral("81"));
        QCOMPARE(d[QStringLiteral("categorias")].toArray(), QJsonArray{"Clientes"});
        QCOMPARE(d[QStringLiteral("consentimento")][QStringLiteral("base_legal")].toString(),
                 QStringLiteral("Legítimo interesse"));
        QCOMPARE(d[QStringLiteral("consentimento")][QStringLiteral("data")].toString(), QStringLiteral("2026-01-15"));
        QCOMPARE(d[QStringLiteral("descadastro")][QStringLiteral("descadastrado")].toBool(), true);
        QVERIFY(d[QStringLiteral("descadastro")][QStringLiteral("data")].toString().startsWith("2026-02-01T10:30"));

        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pasta.filePath("titular.pdf"), QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* esperado : {"Dados do Titular", "Otávio Barbosa", "Recife", "(81) 98765-4321", "Clientes",
                                     "Legítimo interesse", "15/01/2026", "Importação 12/2026", "Cliente da loja",
                                     "Descadastrado desde 01/02/2026 10:30 (Pedido do titular)"})
            QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
    }

    // What the engine is asked to delete is already empty text: a trigger of the test's own records
    // the rows' values as each deletion meets them.
    void anonymisationOverwritesBeforeDeleting() {
        exec(QStringLiteral("create table apagados (tabela varchar(30), valores varchar(8000))"));
        QStringList textos;
        for (const char* c : {"nome",
                              "forma_tratamento",
                              "email",
                              "cnpj_cpf",
                              "inscricao_estadual",
                              "endereco",
                              "cep",
                              "bairro",
                              "cidade",
                              "estado",
                              "pais",
                              "cargo",
                              "empresa",
                              "site",
                              "contato",
                              "dados_bancarios",
                              "obs",
                              "base_legal",
                              "origem_consentimento",
                              "texto_consentimento"})
            textos << QStringLiteral("old.%1").arg(c);
        textos << QStringLiteral("coalesce(cast(old.data_aniversario as varchar(12)), '')")
               << QStringLiteral("coalesce(cast(old.data_consentimento as varchar(12)), '')");
        exec(QStringLiteral(
                 "create trigger tbd_contatos for contatos before delete as begin insert into apagados "
                 "values ('contatos', %1); end")
                 .arg(textos.join(QStringLiteral(" || "))));
        exec(QStringLiteral(
            "create trigger tbd_telefones for contatos_telefones before delete as begin insert "
            "into apagados values ('telefones', old.ddd_ddi || old.telefone); end"));
        const int c = st->addContact("Zulmira Quintanilha", "zulmira@exemplo.com", "Rua das Hortênsias, 12",
                                     "Tijuca", "Rio de Janeiro", "20511-000", "RJ", "Pirotecnia Aurora");
        exec(QStringLiteral(
                 "update contatos set cargo = 'Gerente de pirotecnia', dados_bancarios = 'Banco 341 ag "
                 "1234 cc 98765-4', obs = 'Prefere ligação', cnpj_cpf = '529.982.247-25', "
                 "data_aniversario = '1980-05-17', base_legal = 'Consentimento', "
                 "data_consentimento = '2026-01-15', origem_consentimento = 'Formulário', "
                 "texto_consentimento = 'Aceito receber ofertas' where cod_contato = %1")
                 .arg(c));
        st->addPhone(c, "99876-5432", true, "21");
        st->addPhone(c, "3456-7890", false, "21");
        seleciona("Zulmira Quintanilha");
        st->answers = {true, true, false};
        acao("MiExcluir_Anonimizar")->trigger();
        QCOMPARE(st->count("contatos", QStringLiteral(" where cod_contato = %1").arg(c)), 0);
        QCOMPARE(st->count("apagados", QStringLiteral(" where tabela = 'contatos'")), 1);
        QCOMPARE(st->count("apagados", QStringLiteral(" where tabela = 'telefones'")), 2);
        QCOMPARE(st->count("apagados", QStringLiteral(" where valores <> ''")), 0);
        // The table stays (the attachment still uses it); the triggers go.
        exec(QStringLiteral("drop trigger tbd_contatos"));
        exec(QStringLiteral("drop trigger tbd_telefones"));
    }

    void deleteAndAnonymiseKeepsTheOptOut() {
        criaDescadastros();
        const int c = st->addContact("Débora Freitas", "debora@x.com");
        const int outro = st->addContact("DEBORA FREITAS", "");
        st->addPhone(c, "3333-4444", true, "61");
        st->link(c, st->addCategory("Imprensa"));
        exec(QStringLiteral("insert into nao_duplicados (cod_contato_1, cod_contato_2) values (%1, %2)").arg(c).arg(outro));
        exec(QStringLiteral("insert into descadastros (email, data) values ('debora@x.com', current_timestamp)"));
        seleciona("Débora Freitas");
        const int atual = pagina->Qy->currentValue(QStringLiteral("COD_CONTATO")).toInt();
        QCOMPARE(atual, c);
        // Answering "Não" to the second question leaves everything.
        st->answers = {true, false};
        acao("MiExcluir_Anonimizar")->trigger();
        QCOMPARE(st->count("contatos", QStringLiteral(" where cod_contato = %1").arg(c)), 1);
        // Another station saving the contact at this moment holds it: nothing is deleted.
        {
            auto outra = st->base().attach();
            db::Transaction segura(*outra);
            db::Query q(segura,
                        QStringLiteral("update contatos set obs = 'editando' where cod_contato = %1").arg(c));
            q.exec();
            st->answers = {true, true};
            acao("MiExcluir_Anonimizar")->trigger();
            segura.rollback();
        }
        QVERIFY(st->messages.last().text.startsWith(QStringLiteral("O contato não foi excluído.")));
        QCOMPARE(st->count("contatos_telefones", QStringLiteral(" where cod_contato = %1").arg(c)), 1);
        QCOMPARE(st->count("nao_duplicados"), 1);
        st->answers = {true, true, false};
        acao("MiExcluir_Anonimizar")->trigger();
        QCOMPARE(st->count("contatos", QStringLiteral(" where cod_contato = %1").arg(c)), 0);
        QCOMPARE(st->count("contatos_telefones", QStringLiteral(" where cod_contato = %1").arg(c)), 0);
        QCOMPARE(st->count("contatos_categorias", QStringLiteral(" where cod_contato = %1").arg(c)), 0);
        QCOMPARE(st->count("nao_duplicados"), 0);
        QCOMPARE(st->count("descadastros", QStringLiteral(" where email = 'debora@x.com'")), 1);
        QCOMPARE(st->count("contatos", QStringLiteral(" where cod_contato = %1").arg(outro)), 1);
        // Then the offer to rebuild the file (refused here; the program's restart is another test's).
        QCOMPARE(st->messages.at(st->messages.size() - 2).text,
                 QStringLiteral("Contato excluído e anonimizado."));
        QVERIFY(st->messages.last().text.startsWith(
            QStringLiteral("Os textos excluídos ainda podem ser lidos no arquivo da base de dados")));
        QCOMPARE(st->messages.last().kind, shell::MessageKind::Confirmacao);
    }
};

QTEST_MAIN(TstTitular)
#include "tst_titular.moc"
