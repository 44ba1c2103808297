// The opt-out list on the real pipeline: what one station records is left out of what another
// sends, with the lines that are not addresses, shown in the runner's "not sent" list with their
// reasons and counted; a permanent refusal is offered back and left out of the next send, a
// temporary one is not; the unsubscribe header and footer reach the server.
#include "compose/editor/descadastro_envio.h"
#include "compose/nao_enviados.h"
#include "compose/spool.h"
#include "contacts/estado_descadastro.h"
#include "contacts/fr_descadastros.h"
#include "data/modules/descadastros.h"
#include "support/mail_test_server.h"
#include "platform/platform.h"
#include "runner/log_window.h"
#include "shell/util.h"
#include "support/station.h"
#include "transfer/transfer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

using station::Station;

namespace {

constexpr int LongWait = 90000;

class Document : public spool::DocumentExporter {
public:
    bool exportHtml(const QString& path, const QString&, const QString&, QString* error) override {
        return spool::writeLines(path, {"<html><body><p>Oferta</p></BODY></html>"}, error);
    }
    bool exportText(const QString& path, int, QString* error) override {
        return spool::writeLines(path, {"Oferta"}, error);
    }
};

QStringList linhas(QWidget* w, const char* name) {
    return w->findChild<QPlainTextEdit*>(name)->toPlainText().split('\n', Qt::SkipEmptyParts);
}
QString texto(QWidget* w, const char* name) {
    return w->findChild<QLabel*>(name)->text();
}

} // namespace

class TstDescadastroEnvio : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    QTemporaryDir runtime{QStringLiteral("/tmp/lsv-XXXXXX")};
    QString spoolDir;
    std::unique_ptr<Station> st;
    mailtest::SmtpServer server;

    // Writes the spool from the recipient lines as the editor's send does, and runs it through a
    // runner window on the real channel until it ends.
    std::unique_ptr<runner::TFLog_Email> envia(const QStringList& lista, compose::Separacao* sep) {
        spool::Mensagem m;
        m.assunto = QStringLiteral("Oferta");
        m.destinatarios = lista;
        if (!compose::deixaDeFora(&m, sep, nullptr)) return nullptr;
        Document d;
        QString erro;
        if (!spool::Salvar_Email(spoolDir, m, d, &erro)) return nullptr;
        auto endpoint = std::make_unique<platform::WindowEndpoint>("TFLog_Email", "Log");
        if (!endpoint->listen()) return nullptr;
        auto w = std::make_unique<runner::TFLog_Email>(spoolDir, runner::emailStarter(spoolDir));
        runner::attachEndpoint(*endpoint, *w);
        w->show();
        const bool fim = QTest::qWaitFor([&] { return w->run().finished(); }, LongWait);
        return fim ? std::move(w) : nullptr;
    }
    QStringList entregues() const {
        QStringList to;
        for (int n = 1; n <= server.messageCount(); ++n)
            for (const auto& r : server.envelope(n).value("rcpt_tos").toArray())
                to << r.toString();
        return to;
    }

private slots:
    void initTestCase() {
        transfer::registraLeitorDescadastros();
        QVERIFY(root.isValid() && runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        spoolDir = spool::spoolFolder(root.path());
        spool::CreatePath(spoolDir);
        const QString bin = qEnvironmentVariable("LISTAVO_BIN");
        for (const QString& p : {spool::ProgramaEmail, spool::ProgramaLog})
            QVERIFY(QFile::copy(QDir(bin).filePath(p), spoolDir + p));
        // Plain SMTP on the test port is not possible (line 8 "N" means port 25): STARTTLS with a
        // private authority, then the pace (none) and the opt-out header and footer.
        mailtest::Certificates certs;
        QString erro;
        QVERIFY2(mailtest::makeCertificates(root.filePath("certs"), &certs, &erro), qPrintable(erro));
        mailtest::ServerOptions o;
        o.refuse = {"carla@listavo.test"};
        o.refuseTemp = {"tania@listavo.test"};
        o.tlsCert = certs.certFile;
        o.tlsKey = certs.keyFile;
        qputenv("SSL_CERT_FILE", QFile::encodeName(certs.caFile));
        QVERIFY2(server.start(root.filePath("received"), o), qPrintable(server.errorText()));
        QVERIFY(spool::writeLines(spoolDir + spool::ConfigMail,
                                  {"127.0.0.1", "remetente@listavo.test", "Loja", "N", "", "",
                                   QString::number(server.port()), "S", "0", "0", "S", "S", ""},
                                  &erro));
        st = std::make_unique<Station>();
    }
    void cleanupTestCase() {
        platform::terminateProcesses(spoolDir + spool::ProgramaLog);
        st.reset();
    }

    void optedOutElsewhereIsNotSentAndRefusalsComeBack() {
        // Another station (an attachment of its own) records two opt-outs; one contact is then
        // deleted and imported again.
        std::unique_ptr<db::Database> outra = st->base().attach();
        QVERIFY(descadastro::adiciona(*outra, " Bia@Listavo.TEST ", descadastro::MotivoPedido, "estacao-b"));
        const int dani = st->addContact("Dani", "dani@listavo.test");
        QVERIFY(descadastro::adiciona(*outra, "dani@listavo.test", descadastro::MotivoPedido, "estacao-b"));
        {
            db::Transaction t(*outra);
            db::Query q(t, "delete from CONTATOS where COD_CONTATO = :c");
            q.bind("c", dani);
            q.exec();
            t.commit();
        }
        st->addContact("Dani", "dani@listavo.test");

        const QString longo = QString(65, 'a') + "@listavo.test";
        const QStringList lista{"ana@listavo.test", "bia@listavo.test", "dani@listavo.test", "carla@listavo.test",
                                "§eva@listavo.test", "fabio£x@listavo.test", longo, "tania@listavo.test"};
        compose::Separacao sep;
        auto w = envia(lista, &sep);
        QVERIFY(w);
        QCOMPARE(sep.destinatarios, QStringList({"ana@listavo.test", "carla@listavo.test", "tania@listavo.test"}));
        QCOMPARE(compose::resumo(sep), QString("3 destinatário(s) serão enviados; 5 ficam de fora "
                                               "(2 descadastrado(s), 3 sem endereço válido)."));

        // Left out: shown first, with their reasons, and counted in the total and the failures.
        const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
        const QStringList erros = linhas(w.get(), "EdErro");
        const QStringList esperadas{"bia@listavo.test",
                                    "Descadastrado em " + hoje + " (Pedido do contato).",
                                    "dani@listavo.test",
                                    "Descadastrado em " + hoje + " (Pedido do contato).",
                                    "§eva@listavo.test",
                                    spool::motivoNaoEndereco("§eva@listavo.test"),
                                    "fabio£x@listavo.test",
                                    spool::motivoNaoEndereco("fabio£x@listavo.test"),
                                    longo,
                                    spool::motivoNaoEndereco(longo)};
        QCOMPARE(erros.mid(0, esperadas.size()), esperadas);
        QCOMPARE(texto(w.get(), "LbTotal"), QString("8"));
        QCOMPARE(texto(w.get(), "LbCerto"), QString("1"));
        QCOMPARE(texto(w.get(), "LbErrado"), QString("7"));
        QCOMPARE(entregues(), QStringList{"ana@listavo.test"});

        // The header and the footer as the server got them.
        QByteArray msg = server.message(1);
        msg.replace("=\r\n", ""); // the HTML part's soft line breaks
        QVERIFY2(msg.contains("\r\nList-Unsubscribe: <mailto:remetente@listavo.test?subject=SAIR>\r\n"),
                 msg.constData());
        QVERIFY2(msg.contains("Oferta\r\n\r\nPara n\xE3o receber mais nossos e-mails, responda com a palavra SAIR."),
                 msg.constData());
        QVERIFY2(msg.contains("<p>Para n&#227;o receber mais nossos e-mails, responda com a palavra SAIR.</p></BODY>"),
                 msg.constData());

        // Only the permanent refusal is left for listavo, with the server's reply.
        const QStringList recusas =
            spool::readLines(spoolDir + spool::RecusasPermanentes).value_or(QStringList{"<missing>"});
        QCOMPARE(recusas.size(), 1);
        QVERIFY2(recusas.first().startsWith("carla@listavo.test£550 "), qPrintable(recusas.first()));
        w.reset();
        platform::terminateProcesses(spoolDir + spool::ProgramaLog);

        // Offered after a question that shows it; "Sim" adds it with the reply as the reason.
        st->messages.clear();
        st->answers = {true};
        QCOMPARE(compose::ofereceRecusas(spoolDir, nullptr), 1);
        QCOMPARE(st->messages.size(), 1);
        QVERIFY(st->messages.first().text.contains("carla@listavo.test"));
        QVERIFY(!st->messages.first().text.contains("tania"));
        QVERIFY(!QFile::exists(spoolDir + spool::RecusasPermanentes));
        const auto carla = descadastro::consulta(*outra, "carla@listavo.test");
        QVERIFY(carla);
        QVERIFY2(carla->motivo.startsWith("Recusa permanente do servidor: 550 5.1.1"), qPrintable(carla->motivo));
        QCOMPARE(carla->estacao, shell::Get_Nome_Computador());

        // The next send leaves it out; the temporary refusal is sent again.
        const int antes = server.messageCount();
        w = envia({"carla@listavo.test", "tania@listavo.test", "ana@listavo.test"}, &sep);
        QVERIFY(w);
        QCOMPARE(sep.destinatarios, QStringList({"tania@listavo.test", "ana@listavo.test"}));
        QCOMPARE(texto(w.get(), "LbTotal"), QString("3"));
        QCOMPARE(entregues().mid(antes), QStringList{"ana@listavo.test"});
        QVERIFY(!QFile::exists(spoolDir + spool::RecusasPermanentes));
        w.reset();
        platform::terminateProcesses(spoolDir + spool::ProgramaLog);
    }

    // Each refusal is recorded on its own: an odd character in one reply stops none of them (the
    // reason goes in as the table can keep it), and only what could not be recorded stays in the
    // file, shown, to be offered again; "Não" is an answer and the file goes.
    void refusalsRecordedOneByOne_data() {
        QTest::addColumn<QStringList>("arquivo");
        QTest::addColumn<bool>("sim");
        QTest::addColumn<QStringList>("guardados");
        QTest::addColumn<QStringList>("ficam"); // the file's lines after the offer
        const QString longo =
            QString(64, 'l') + "@" + QString(190, 'd') + ".test"; // longer than one address can be
        const QStringList odd{QStringLiteral("carla2@listavo.test£550 5.1.1 Caixa postal ☃ inexistente"),
                              QStringLiteral("dora@listavo.test£550 5.1.1 <dora@listavo.test>: unknown")};
        QTest::newRow("odd character in a reply")
            << odd << true << QStringList{"carla2@listavo.test", "dora@listavo.test"} << QStringList();
        // The database refuses falha@ (a trigger of the test's own): that line waits for the next
        // offer. The long one is no address at all: left out, never offered again.
        const QStringList comFalha{QStringLiteral("falha@listavo.test£550 5.1.1 unknown"),
                                   QStringLiteral("eva2@listavo.test£550 5.1.1 unknown"),
                                   longo + "£550 5.1.1 x", QStringLiteral("não é endereço£550 x")};
        QTest::newRow("an address the list cannot keep")
            << comFalha << true << QStringList{"eva2@listavo.test"} << QStringList{comFalha.first()};
        QTest::newRow("no") << odd << false << QStringList() << QStringList();
    }
    void refusalsRecordedOneByOne() {
        QFETCH(QStringList, arquivo);
        QFETCH(bool, sim);
        QFETCH(QStringList, guardados);
        QFETCH(QStringList, ficam);
        std::unique_ptr<db::Database> outra = st->base().attach();
        static bool recusa = false; // the database's refusal of falha@, made once
        if (!std::exchange(recusa, true)) {
            testdb::executa(*outra, "create exception recusada_pelo_teste 'recusada pelo teste'");
            testdb::executa(*outra, "create trigger tbi_descadastros_teste for descadastros before insert as "
                                    "begin if (new.email = 'falha@listavo.test') then exception "
                                    "recusada_pelo_teste; end");
        }
        // The addresses the table can be asked about (a longer one cannot even be looked up).
        QStringList enderecos;
        for (const QString& l : arquivo)
            if (const QString e = spool::leLinhaMarcada(l).endereco; e.size() <= descadastro::TamanhoEmail)
                enderecos << e;
        for (const QString& e : enderecos)
            descadastro::remove(*outra, e);
        const QString recusas = spoolDir + spool::RecusasPermanentes;
        QVERIFY(spool::writeLines(recusas, arquivo));
        st->messages.clear();
        st->answers = {sim};
        QCOMPARE(compose::ofereceRecusas(spoolDir, nullptr), int(guardados.size()));
        if (sim && arquivo.size() > 2)
            QVERIFY2(st->messages.first().text.contains(QStringLiteral("ficam de fora:\r") +
                                                        QString(64, 'l') + "@"),
                     qPrintable(st->messages.first().text));
        for (const QString& e : enderecos)
            QCOMPARE(descadastro::descadastrado(*outra, e), guardados.contains(e));
        if (guardados.contains("carla2@listavo.test")) {
            // The character the table cannot hold, or the reply whole where it can.
            const QString motivo = descadastro::consulta(*outra, "carla2@listavo.test")->motivo;
            QVERIFY2(QRegularExpression(
                         "^Recusa permanente do servidor: 550 5\\.1\\.1 Caixa postal [☃?] inexistente$")
                         .match(motivo)
                         .hasMatch(),
                     qPrintable(motivo));
        }
        QCOMPARE(QFile::exists(recusas), !ficam.isEmpty());
        if (ficam.isEmpty()) {
            QCOMPARE(st->messages.size(), 1); // the question alone
            return;
        }
        QCOMPARE(spool::readLines(recusas).value_or(QStringList{"<unread>"}), ficam);
        QCOMPARE(st->messages.size(), 2);
        const QString aviso = st->messages.last().text;
        QCOMPARE(st->messages.last().kind, shell::MessageKind::Erro);
        QVERIFY2(aviso.contains("serão oferecidos de novo") &&
                     aviso.contains(spool::leLinhaMarcada(ficam.first()).endereco + ": "),
                 qPrintable(aviso));
        // The next offer asks for what is left only, and keeps it while it cannot be recorded.
        st->messages.clear();
        st->answers = {true};
        QCOMPARE(compose::ofereceRecusas(spoolDir, nullptr), 0);
        QVERIFY(!st->messages.first().text.contains("eva2@"));
        QCOMPARE(spool::readLines(recusas).value_or(QStringList{"<unread>"}), ficam);
        QVERIFY(QFile::remove(recusas));
    }

    // The window of "Utilitários": an address typed in, a CSV file imported after a question that
    // shows its addresses, the search, and an entry removed after a question.
    void descadastrosWindow() {
        contacts::TFDescadastros w;
        w.show();
        std::unique_ptr<db::Database> outra = st->base().attach();
        descadastro::remove(*outra, "zeca@listavo.test");
        QTest::keyClicks(w.EdEmail, " Zeca@Listavo.test");
        QTest::keyClick(w.EdEmail, Qt::Key_Return);
        QVERIFY(descadastro::descadastrado(*outra, "zeca@listavo.test"));
        QCOMPARE(descadastro::consulta(*outra, "zeca@listavo.test")->motivo, descadastro::MotivoPedido);

        QFile csv(root.filePath("sair.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("Nome;E-mail;Cidade\r\nJos\xE9;\"Jose@Listavo.test\";Recife\r\nSem;;X\r\nLu;lu@listavo.test;Y\r\n");
        csv.close();
        st->messages.clear();
        st->answers = {true};
        QCOMPARE(w.importaArquivo(csv.fileName()), 2);
        QVERIFY(st->messages.first().text.contains("jose@listavo.test\rlu@listavo.test"));
        QCOMPARE(descadastro::consulta(*outra, "lu@listavo.test")->motivo, descadastro::MotivoImportado);

        w.EdPesquisa->setText("listavo.test");
        QTest::mouseClick(w.BtPesquisar, Qt::LeftButton);
        QVERIFY(w.Grid->rowCount() >= 3);
        w.EdPesquisa->setText("zeca");
        QTest::keyClick(w.EdPesquisa, Qt::Key_Return);
        QCOMPARE(w.Grid->rowCount(), 1);
        QCOMPARE(w.Grid->item(0, 0)->text(), QString("zeca@listavo.test"));
        st->answers = {false};
        QTest::mouseClick(w.BtExcluir, Qt::LeftButton);
        QVERIFY(descadastro::descadastrado(*outra, "zeca@listavo.test")); // "Não" keeps it
        st->answers = {true};
        QTest::mouseClick(w.BtExcluir, Qt::LeftButton);
        QVERIFY(!descadastro::descadastrado(*outra, "zeca@listavo.test"));
        QCOMPARE(w.Grid->rowCount(), 0);
    }

    // The contact editor's line follows the address and what another station did.
    void contactEditorState() {
        std::unique_ptr<db::Database> outra = st->base().attach();
        descadastro::remove(*outra, "rui@listavo.test");
        QWidget janela;
        auto* email = new QLineEdit(&janela);
        auto* estado = new contacts::EstadoDescadastro(email, &janela);
        janela.show();
        email->setText("rui@listavo.test");
        QVERIFY(!estado->LbDescadastro->isVisible());
        QCOMPARE(estado->BtDescadastro->text(), QString("Não enviar mais e-mails"));
        QVERIFY(descadastro::adiciona(*outra, "RUI@listavo.test", descadastro::MotivoPedido, "outra"));
        estado->atualiza();
        QCOMPARE(estado->LbDescadastro->text(),
                 "Não recebe e-mails desde " + QDate::currentDate().toString("dd/MM/yyyy"));
        QVERIFY(estado->LbDescadastro->isVisible());
        st->messages.clear();
        st->answers = {true};
        estado->BtDescadastro->click(); // as a key press or a screen reader would
        QVERIFY2(!descadastro::descadastrado(*outra, "rui@listavo.test"),
                 qPrintable(st->messages.isEmpty() ? QString("no question") : st->messages.last().text));
        QVERIFY(!estado->LbDescadastro->isVisible());
        st->answers = {true};
        estado->BtDescadastro->click(); // as a key press or a screen reader would
        QCOMPARE(descadastro::consulta(*outra, "rui@listavo.test")->estacao, shell::Get_Nome_Computador());
        email->setText("");
        QVERIFY(!estado->BtDescadastro->isVisible());
    }

    // A spool written before the left-out file existed runs as it always did.
    void oldSpoolWithoutTheFile() {
        compose::Separacao sep;
        spool::Mensagem m;
        m.destinatarios = {"ana@listavo.test", "ana2@listavo.test"};
        Document d;
        QVERIFY(spool::Salvar_Email(spoolDir, m, d));
        QVERIFY(QFile::remove(spoolDir + spool::NaoEnviados));
        platform::WindowEndpoint endpoint("TFLog_Email", "Log");
        QVERIFY(endpoint.listen());
        runner::TFLog_Email w(spoolDir, runner::emailStarter(spoolDir));
        runner::attachEndpoint(endpoint, w);
        const int antes = server.messageCount();
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.run().finished(); }, LongWait));
        QCOMPARE(texto(&w, "LbTotal"), QString("2"));
        QCOMPARE(texto(&w, "LbCerto"), QString("2"));
        QCOMPARE(linhas(&w, "EdErro"), QStringList());
        QCOMPARE(entregues().mid(antes), QStringList({"ana@listavo.test", "ana2@listavo.test"}));
    }
};

QTEST_MAIN(TstDescadastroEnvio)
#include "tst_descadastro_envio.moc"
