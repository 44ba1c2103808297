// "Verificar retornos" against a real Dovecot over IMAP and POP3 (TLS with the certificate
// checked) and a real database: a send's rows, its returns in the formats the servers document,
// requests to stop, automatic replies and unrelated mail in the mailbox; what is recorded, what is
// offered, which messages get \Seen, and that nothing is read twice, by this station or another.
#include "compose/spool.h"
#include "data/modules/descadastros.h"
#include "data/modules/retornos.h"
#include "support/dovecot.h"
#include "support/mail_test_server.h"
#include "returns/verificacao.h"
#include "sender/settings.h"
#include "support/testdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace ident = spool::identificacao;

namespace {

QByteArray amostra(const QString& nome) {
    QFile f(QStringLiteral(LISTAVO_RETORNOS_DADOS "/") + nome);
    if (!f.open(QIODevice::ReadOnly)) qFatal("sample %s missing", qPrintable(nome));
    return f.readAll();
}

// A message of `nome` that came back for row `linha` of send `e`.
QByteArray devolvida(const QString& nome, const ident::Envio& e, long linha) {
    QByteArray b = amostra(nome);
    b.replace("{MID}", QByteArray::fromStdString(ident::messageId(e, linha, "contato@escritorio.test")));
    b.replace("{ENVID}", QByteArray::fromStdString(ident::idMensagem(e, linha)));
    b.replace("{TOKEN}", QByteArray::fromStdString(ident::token(e, linha)));
    return b;
}

} // namespace

class TestVerificacao : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;
    mailtest::Certificates certs, outros; // outros: an authority the server's certificate is not of
    mailtest::Dovecot dovecot;

    // A send written as the editor writes it: the spool's file of its rows, kept in the data folder.
    ident::Envio envia(const QStringList& destinatarios, const QString& assunto, const QString& data) {
        const QString spoolDir = pasta.filePath(QStringLiteral("envio"));
        QDir().mkpath(spoolDir);
        spool::writeLines(spoolDir + QStringLiteral("/config_mail.ini"),
                          {"smtp.escritorio.test", "contato@escritorio.test", "Escritório"});
        spool::Mensagem m;
        m.destinatarios = destinatarios;
        m.envio = ident::novo(data.toStdString(), assunto.toStdString());
        if (!spool::gravaIdentificadores(spoolDir, m)) qFatal("send file not written");
        QString erro;
        if (!retornos::arquivaEnvio(spoolDir, pasta.filePath(QStringLiteral("dados")), &erro))
            qFatal("%s", qPrintable(erro));
        return *m.envio;
    }

    sender::CaixaRetorno caixa(const QString& usuario, sender::Servico s, sender::Seguranca modo) {
        sender::CaixaRetorno c;
        c.servico = s;
        c.host = QStringLiteral("localhost");
        c.seguranca = modo;
        const bool tls = modo == sender::Seguranca::SslTls;
        c.porta = s == sender::Servico::Imap ? (tls ? dovecot.imapsPort() : dovecot.imapPort())
                                             : (tls ? dovecot.pop3sPort() : dovecot.pop3Port());
        c.usuario = usuario;
        c.senha = QStringLiteral("segredo");
        c.pasta = QStringLiteral("INBOX");
        return c;
    }

private slots:
    void initTestCase() {
        testdb::useBuildEngine();
        QString erro;
        QVERIFY2(mailtest::makeCertificates(pasta.filePath(QStringLiteral("certs")), &certs, &erro),
                 qPrintable(erro));
        QVERIFY2(mailtest::makeCertificates(pasta.filePath(QStringLiteral("outros")), &outros, &erro),
                 qPrintable(erro));
        // The client checks the server against the test's own authority only.
        qputenv("SSL_CERT_FILE", certs.caFile.toLocal8Bit());
        QStringList usuarios;
        for (const char* u : {"imaps", "imapstarttls", "pop3s", "temporario", "estacoes"})
            usuarios << QString::fromLatin1(u) + QStringLiteral(":segredo");
        QVERIFY2(dovecot.start(usuarios, certs.certFile, certs.keyFile), qPrintable(dovecot.errorText()));
    }

    void mailbox_data() {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<int>("servico");
        QTest::addColumn<int>("modo");
        QTest::newRow("IMAP, TLS from the first byte")
            << "imaps" << int(sender::Servico::Imap) << int(sender::Seguranca::SslTls);
        QTest::newRow("IMAP, STARTTLS")
            << "imapstarttls" << int(sender::Servico::Imap) << int(sender::Seguranca::StartTls);
        QTest::newRow("POP3, TLS from the first byte")
            << "pop3s" << int(sender::Servico::Pop3) << int(sender::Seguranca::SslTls);
    }
    void mailbox() {
        QFETCH(QString, usuario);
        QFETCH(int, servico);
        QFETCH(int, modo);
        const bool imap = sender::Servico(servico) == sender::Servico::Imap;
        testdb::TempDatabase base;
        const ident::Envio e =
            envia({"ausente@longe.test", "cheia@longe.test", "naoexiste@outro.test", "jose@cliente.test",
                   "Ana@Cliente.test", "maria@cliente.test", "antigo@velho.test"},
                  QStringLiteral("Boletim de \x01nome\x02"), QStringLiteral("2025-03-04T10:21:00"));
        const ident::Envio outro{"ZZZZZZZZ", "00000000000000000000000000000000", "",
                                 ""};  // a send of no station
        QMap<QString, QString> usadas; // file -> what it is
        usadas[dovecot.deliver(usuario, devolvida("postfix_5.1.1.eml", e, 1))] =
            "Postfix, by its envelope id";
        usadas[dovecot.deliver(usuario, devolvida("postfix_atraso.eml", e, 2))] = "Postfix, delayed";
        usadas[dovecot.deliver(usuario, devolvida("exim_falha.eml", e, 3))] = "Exim";
        usadas[dovecot.deliver(usuario, devolvida("sair_token.eml", e, 4))] = "the token";
        usadas[dovecot.deliver(usuario, devolvida("sair_resposta.eml", e, 5))] = "SAIR in the reply";
        // Text only, without a Message-ID of ours that a code confirms: tied by its address.
        usadas[dovecot.deliver(usuario, devolvida("exim_antigo_texto.eml", outro, 7))] = "Exim, old text";
        QStringList deixadas;
        deixadas << dovecot.deliver(usuario, devolvida("ferias.eml", e, 6))
                 << dovecot.deliver(usuario, devolvida("sem_relacao.eml", e, 1))
                 << dovecot.deliver(usuario, devolvida("exchange_ndr.eml", outro, 3)) // nobody of ours
                 << dovecot.deliver(usuario, devolvida("conversa.eml", e, 6));

        const sender::CaixaRetorno c = caixa(usuario, sender::Servico(servico), sender::Seguranca(modo));
        const QString dados = pasta.filePath(QStringLiteral("dados"));
        const retornos::Resultado r =
            retornos::verifica(c, dados, base.database(), QStringLiteral("estacao1"));
        QVERIFY2(r.ok, qPrintable(r.erro));
        QCOMPARE(r.novas, 10);
        QCOMPARE(r.ignoradas, 4);
        QMap<QString, retornos::Achado> achados;
        for (const retornos::Achado& a : r.achados)
            achados.insert(a.endereco, a);
        QCOMPARE(achados.keys(),
                 (QStringList{"ana@cliente.test", "antigo@velho.test", "ausente@longe.test",
                              "cheia@longe.test", "jose@cliente.test", "naoexiste@outro.test"}));
        const retornos::Achado& ausente = achados["ausente@longe.test"];
        QCOMPARE(ausente.tipo, retornos::Achado::Permanente);
        QVERIFY(ausente.oferecer);
        QCOMPARE(ausente.destino.envio, QString::fromStdString(e.id));
        QCOMPARE(ausente.destino.linha, 1L);
        QCOMPARE(ausente.status, QStringLiteral("5.1.1"));
        QCOMPARE(ausente.assuntoOriginal, QStringLiteral("Promoção de março")); // what the person got
        QCOMPARE(ausente.dataOriginal, QStringLiteral("04/03/2025 10:21"));
        QCOMPARE(retornos::motivoDe(ausente), QStringLiteral("Endereço inexistente (retorno de 04/03/2025)"));
        QCOMPARE(achados["cheia@longe.test"].tipo, retornos::Achado::Temporario);
        QCOMPARE(achados["cheia@longe.test"].seguidos, 1);
        QVERIFY(!achados["cheia@longe.test"].oferecer);
        QCOMPARE(achados["antigo@velho.test"].destino.linha, 7L);
        QCOMPARE(achados["antigo@velho.test"].destino.assunto, QStringLiteral("Boletim de «nome»"));
        // The requests to stop are on the list already, with the date of the request.
        QCOMPARE(achados["jose@cliente.test"].tipo, retornos::Achado::Descadastro);
        QVERIFY(achados["jose@cliente.test"].adicionado);
        const auto jose = descadastro::consulta(base.database(), "jose@cliente.test");
        QVERIFY(jose);
        QCOMPARE(jose->motivo, QStringLiteral("Pedido por e-mail em 06/03/2025"));
        QCOMPARE(jose->estacao, QStringLiteral("estacao1"));
        QCOMPARE(descadastro::consulta(base.database(), "ana@cliente.test")->motivo,
                 QStringLiteral("Pedido por e-mail em 06/03/2025"));
        // The bounces are only offered: nothing is on the list until the user says so.
        QVERIFY(!descadastro::descadastrado(base.database(), "ausente@longe.test"));
        QList<retornos::Achado> ofertas;
        for (const retornos::Achado& a : r.achados)
            if (a.oferecer) ofertas << a;
        QCOMPARE(ofertas.size(), 3);
        QCOMPARE(retornos::aceitaOfertas(base.database(), ofertas, true, QStringLiteral("estacao1")), 3);
        QCOMPARE(descadastro::consulta(base.database(), "ausente@longe.test")->motivo,
                 QStringLiteral("Endereço inexistente (retorno de 04/03/2025)"));
        QVERIFY(!descadastro::descadastrado(base.database(), "maria@cliente.test")); // her out-of-office

        // Nothing deleted or moved; \Seen only on the messages used (IMAP has flags, POP3 none).
        const QMap<QString, QString> caixaDepois = dovecot.messages(usuario);
        QCOMPARE(caixaDepois.size(), usadas.size() + deixadas.size());
        for (auto it = usadas.cbegin(); it != usadas.cend(); ++it)
            QVERIFY2(caixaDepois.value(it.key()).contains(QLatin1Char('S')) == imap, qPrintable(it.value()));
        for (const QString& d : deixadas)
            QVERIFY2(!caixaDepois.value(d).contains(QLatin1Char('S')), qPrintable(d));

        // A second check finds nothing new.
        const retornos::Resultado segunda =
            retornos::verifica(c, dados, base.database(), QStringLiteral("estacao1"));
        QVERIFY2(segunda.ok, qPrintable(segunda.erro));
        QCOMPARE(segunda.novas, 0);
        QVERIFY(segunda.achados.isEmpty());
        // A message that arrives later is the only one read then.
        dovecot.deliver(usuario, devolvida("qmail_falha.eml", e, 3));
        const retornos::Resultado terceira =
            retornos::verifica(c, dados, base.database(), QStringLiteral("estacao1"));
        QCOMPARE(terceira.novas, 1);
        QCOMPARE(terceira.achados.size(), 1);
        QCOMPARE(terceira.achados[0].endereco, QStringLiteral("naoexiste@outro.test"));
    }

    // Two stations on one database and one mailbox: what one recorded, the other never reads again;
    // a message both read at once is recorded by one of them only.
    void twoStations() {
        testdb::TempDatabase base;
        const ident::Envio e = envia({"ausente@longe.test"}, "Boletim", "2025-03-04T10:21:00");
        dovecot.deliver("estacoes", devolvida("postfix_5.1.1.eml", e, 1));
        const sender::CaixaRetorno c = caixa("estacoes", sender::Servico::Imap, sender::Seguranca::SslTls);
        const QString dados = pasta.filePath(QStringLiteral("dados"));
        std::unique_ptr<db::Database> segunda = base.attach();
        const retornos::Resultado a = retornos::verifica(c, dados, base.database(), "estacao1");
        QCOMPARE(a.achados.size(), 1);
        const retornos::Resultado b = retornos::verifica(c, dados, *segunda, "estacao2");
        QVERIFY2(b.ok, qPrintable(b.erro));
        QCOMPARE(b.novas, 0);

        // The claim itself: an identifier another station holds (committed or not) is not taken.
        db::Transaction t1(base.database()), t2(*segunda);
        QVERIFY(retornos::base::registra(t1, "caixa", "77", "estacao1"));
        QVERIFY(!retornos::base::registra(t2, "caixa", "77", "estacao2"));
        t1.commit();
        t2.rollback();
        db::Transaction t3(*segunda);
        QVERIFY(!retornos::base::registra(t3, "caixa", "77", "estacao2"));
        QVERIFY(retornos::base::registra(t3, "caixa", "78", "estacao2"));
        t3.commit();
        QCOMPARE(retornos::base::lidos(base.database(), "caixa"), (QSet<QString>{"77", "78"}));
    }

    // Temporary returns: counted once per message, offered at the third in a row.
    void temporaryInARow() {
        testdb::TempDatabase base;
        const QString dados = pasta.filePath(QStringLiteral("dados"));
        const sender::CaixaRetorno c = caixa("temporario", sender::Servico::Imap, sender::Seguranca::SslTls);
        QList<int> seguidos;
        QList<bool> oferecido;
        for (int i = 0; i < 3; ++i) {
            const ident::Envio e = envia({"outra@x.test", "cheia@longe.test"}, "Boletim",
                                         "2025-03-0" + QString::number(4 + i) + "T10:00:00");
            dovecot.deliver("temporario", devolvida("postfix_atraso.eml", e, 2));
            // A second notice of the same delay counts as nothing more.
            if (i == 0) dovecot.deliver("temporario", devolvida("postfix_atraso.eml", e, 2));
            const retornos::Resultado r = retornos::verifica(c, dados, base.database(), "estacao1");
            QVERIFY2(r.ok, qPrintable(r.erro));
            for (const retornos::Achado& a : r.achados) {
                seguidos << a.seguidos;
                oferecido << a.oferecer;
            }
        }
        QCOMPARE(seguidos, (QList<int>{1, 1, 2, 3}));
        QCOMPARE(oferecido, (QList<bool>{false, false, false, true}));
    }

    void failures_data() {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("confiaNaAutoridade");
        QTest::addColumn<QString>("inicio");
        QTest::newRow("wrong password")
            << "errada" << true << "O servidor IMAP recusou o usuário ou a senha.";
        QTest::newRow("certificate of an authority not trusted")
            << "segredo" << false
            << "O certificado do servidor \"localhost\" não é de uma autoridade certificadora";
    }
    void failures() {
        QFETCH(QString, senha);
        QFETCH(bool, confiaNaAutoridade);
        QFETCH(QString, inicio);
        testdb::TempDatabase base;
        sender::CaixaRetorno c = caixa("imaps", sender::Servico::Imap, sender::Seguranca::SslTls);
        c.senha = senha;
        if (!confiaNaAutoridade) qputenv("SSL_CERT_FILE", outros.caFile.toLocal8Bit());
        const retornos::Resultado r =
            retornos::verifica(c, pasta.filePath("dados"), base.database(), "estacao1");
        qputenv("SSL_CERT_FILE", certs.caFile.toLocal8Bit());
        QVERIFY(!r.ok);
        QVERIFY2(r.erro.startsWith(inicio), qPrintable(r.erro));
        QCOMPARE(r.novas, 0);
    }

    void cleanupTestCase() { dovecot.stop(); }
};

QTEST_GUILESS_MAIN(TestVerificacao)
#include "tst_verificacao.moc"
