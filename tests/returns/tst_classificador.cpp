// What comes back to the office's mailbox, classified: the DSN formats of Postfix, Exim, qmail and
// Exchange (tests/returns/data, written from their documented texts), requests to stop, automatic
// replies and unrelated mail; the identifiers that tie them to a send's row; and the limits that
// keep a hostile message cheap.
#include "compose/identificacao_text.h"
#include "returns/classificador.h"

#include <QFile>
#include <QTest>

using retornos::Tipo;
namespace ident = spool::identificacao;

Q_DECLARE_METATYPE(retornos::Tipo)

namespace {

const ident::Envio Envio{"K7QF3XZA", "00112233445566778899aabbccddeeff", "2025-03-04T10:21:00", "Boletim"};

QByteArray amostra(const QString& nome, long linha = 7) {
    QFile f(QStringLiteral(LISTAVO_RETORNOS_DADOS "/") + nome);
    if (!f.open(QIODevice::ReadOnly)) qFatal("sample %s missing", qPrintable(nome));
    QByteArray b = f.readAll();
    b.replace("{MID}", QByteArray::fromStdString(ident::messageId(Envio, linha, "contato@escritorio.test")));
    b.replace("{ENVID}", QByteArray::fromStdString(ident::idMensagem(Envio, linha)));
    b.replace("{TOKEN}", QByteArray::fromStdString(ident::token(Envio, linha)));
    return b;
}

bool nomeiaALinha(const retornos::Classificacao& c, long linha) {
    for (const std::string& t : c.referencias)
        for (const ident::Referencia& r : ident::referencias(t))
            if (ident::confere(Envio, r) && r.linha == linha) return true;
    return false;
}

} // namespace

class TestClassificador : public QObject {
    Q_OBJECT
private slots:
    void mensagens_data() {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<Tipo>("tipo");
        QTest::addColumn<QString>("endereco"); // the first address the return names
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("assuntoOriginal");
        QTest::addColumn<bool>("nomeiaLinha"); // a send's identifier in it, confirmed by its code

        QTest::newRow("Postfix: user unknown, the address given first")
            << "postfix_5.1.1.eml" << Tipo::Permanente << "ausente@longe.test"
            << "5.1.1"
            << "Promoção de março" << true;
        QTest::newRow("Postfix: delayed, mailbox full")
            << "postfix_atraso.eml" << Tipo::Temporario << "cheia@longe.test"
            << "4.2.2"
            << "Boletim" << true;
        QTest::newRow("Exim: report with the returned message")
            << "exim_falha.eml" << Tipo::Permanente << "naoexiste@outro.test"
            << "5.0.0"
            << "Boletim" << true;
        QTest::newRow("Exim: text only, copy below")
            << "exim_antigo_texto.eml" << Tipo::Permanente << "antigo@velho.test"
            << "5.0.0"
            << "Convite" << true;
        QTest::newRow("Exim: delay warning")
            << "exim_aviso_atraso.eml" << Tipo::Temporario << "lento@devagar.test"
            << "4.3.0"
            << "" << false;
        QTest::newRow("qmail: failure notice") << "qmail_falha.eml" << Tipo::Permanente << "sumiu@antigo.test"
                                               << "5.1.1"
                                               << "Boletim" << true;
        QTest::newRow("Exchange: NDR") << "exchange_ndr.eml" << Tipo::Permanente << "fulano@empresa.test"
                                       << "5.1.10"
                                       << "Boletim" << true;
        QTest::newRow("success notice: nothing") << "entregue.eml" << Tipo::Nada << ""
                                                 << ""
                                                 << "" << false;
        QTest::newRow("out of office saying SAIR: left alone") << "ferias.eml" << Tipo::Automatica << ""
                                                               << ""
                                                               << "" << true;
        QTest::newRow("out of office by subject") << "fora_escritorio.eml" << Tipo::Automatica << ""
                                                  << ""
                                                  << "" << false;
        QTest::newRow("the List-Unsubscribe reply") << "sair_token.eml" << Tipo::Descadastro << ""
                                                    << ""
                                                    << "" << true;
        QTest::newRow("SAIR above the quoted message") << "sair_resposta.eml" << Tipo::Descadastro << ""
                                                       << ""
                                                       << "" << true;
        QTest::newRow("descadastrar in the subject") << "descadastrar_assunto.eml" << Tipo::Descadastro << ""
                                                     << ""
                                                     << "" << false;
        QTest::newRow("a reply that says sair in a sentence") << "conversa.eml" << Tipo::Nada << ""
                                                              << ""
                                                              << "" << true;
        QTest::newRow("unrelated mail with an attachment") << "sem_relacao.eml" << Tipo::Nada << ""
                                                           << ""
                                                           << "" << false;
    }
    void mensagens() {
        QFETCH(QString, arquivo);
        QFETCH(Tipo, tipo);
        QFETCH(QString, endereco);
        QFETCH(QString, status);
        QFETCH(QString, assuntoOriginal);
        QFETCH(bool, nomeiaLinha);
        const QByteArray m = amostra(arquivo);
        const retornos::Classificacao c =
            retornos::classifica(std::string_view(m.constData(), size_t(m.size())));
        QCOMPARE(c.tipo, tipo);
        if (!endereco.isEmpty()) {
            QVERIFY(!c.enderecos.empty());
            QCOMPARE(QString::fromStdString(c.enderecos.front()), endereco);
        }
        QCOMPARE(QString::fromStdString(c.status), status);
        QCOMPARE(QString::fromStdString(c.assuntoOriginal), assuntoOriginal);
        QCOMPARE(nomeiaALinha(c, 7), nomeiaLinha);
    }

    void postfixNomeiaOsDoisEnderecos() {
        // The forwarded address the report also names is offered only if no send holds the first.
        const QByteArray m = amostra(QStringLiteral("postfix_5.1.1.eml"));
        const retornos::Classificacao c =
            retornos::classifica(std::string_view(m.constData(), size_t(m.size())));
        QCOMPARE(c.enderecos, (std::vector<std::string>{"ausente@longe.test", "ninguem@escritorio.test"}));
        QVERIFY(QString::fromStdString(c.diagnostico).contains(QLatin1String("User unknown")));
        QCOMPARE(QString::fromStdString(c.data), QStringLiteral("Tue,  4 Mar 2025 10:21:07 -0300 (-03)"));
        QVERIFY(c.relatorio);
    }

    void identificadores() {
        // Each row's own; another row's code, another key or an altered digit confirm nothing.
        const std::string t = ident::token(Envio, 12), m = ident::idMensagem(Envio, 12);
        QVERIFY(t != ident::token(Envio, 13));
        QVERIFY(QString::fromStdString(t).startsWith(QLatin1String("K7QF3XZA-12-")));
        const auto rt = ident::referencias("SAIR " + t);
        QCOMPARE(rt.size(), size_t(1));
        QVERIFY(rt[0].token && rt[0].linha == 12 && ident::confere(Envio, rt[0]));
        const auto rm = ident::referencias("<" + m + "@escritorio.test>");
        QVERIFY(rm.size() == 1 && !rm[0].token && ident::confere(Envio, rm[0]));
        // A token's code does not open the Message-ID's form, nor the other way round.
        ident::Referencia cruzada = rt[0];
        cruzada.token = false;
        QVERIFY(!ident::confere(Envio, cruzada));
        ident::Envio outro = Envio;
        outro.chave = "ffeeddccbbaa99887766554433221100";
        QVERIFY(!ident::confere(outro, rt[0]));
        ident::Referencia vizinha = rt[0];
        vizinha.linha = 13;
        QVERIFY(!ident::confere(Envio, vizinha));
        // Letter case does not matter (a person retyping it); words around it do not either.
        std::string minusculo = t;
        for (char& c : minusculo)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        QCOMPARE(ident::referencias("Re: sair " + minusculo + ".").size(), size_t(1));
        QVERIFY(ident::referencias("XK7QF3XZA-12-ABCDEF").empty());
        // The header round trip, the subject's tabs and breaks escaped.
        ident::Envio e = Envio;
        e.assunto = "Linha\tcom\r\nquebras";
        const std::optional<ident::Envio> lido = ident::leCabecalho(ident::cabecalho(e));
        QVERIFY(lido && lido->id == e.id && lido->chave == e.chave && lido->assunto == e.assunto);
        QVERIFY(!ident::leCabecalho("LISTAVO-ENVIO 1\tcurto\tzz\tx\ty"));
    }

    void pedidos_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("pede");
        QTest::newRow("SAIR") << "SAIR" << true;
        QTest::newRow("sair!") << " sair! " << true;
        QTest::newRow("Descadastre-me") << "Descadastre-me" << true;
        QTest::newRow("me descadastre") << "Me descadastre, por favor" << false;
        QTest::newRow("unsubscribe") << "Unsubscribe" << true;
        QTest::newRow("a sentence") << "Vou sair mais cedo" << false;
        QTest::newRow("empty") << "" << false;
    }
    void pedidos() {
        QFETCH(QString, texto);
        QFETCH(bool, pede);
        QCOMPARE(retornos::pedeDescadastro(texto.toStdString()), pede);
    }

    void cabecalhosCodificados_data() {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("Q, UTF-8") << "=?UTF-8?Q?Promo=C3=A7=C3=A3o_de_mar=C3=A7o?="
                                  << "Promoção de março";
        QTest::newRow("B, ISO-8859-1, two words joined")
            << "=?iso-8859-1?B?UHJvbW/n428=?= =?iso-8859-1?Q?_de_mar=E7o?="
            << "Promoção de março";
        QTest::newRow("plain text around") << "Re: =?utf-8?q?Jos=C3=A9?= disse"
                                           << "Re: José disse";
        QTest::newRow("a broken word stays as it is") << "=?utf-8?X?abc?="
                                                      << "=?utf-8?X?abc?=";
    }
    void cabecalhosCodificados() {
        QFETCH(QString, valor);
        QFETCH(QString, texto);
        QCOMPARE(QString::fromStdString(retornos::decodificaCabecalho(valor.toStdString())), texto);
    }

    void limites() {
        // A report nested far deeper than the limit: its recipients are never reached.
        std::string m = "From: MAILER-DAEMON@x.test\r\nSubject: Undelivered Mail\r\n";
        const int fundo = 50;
        for (int i = 0; i < fundo; ++i)
            m += "Content-Type: multipart/mixed; boundary=\"b" + std::to_string(i) + "\"\r\n\r\n--b" +
                 std::to_string(i) + "\r\n";
        m += "Content-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; x\r\n\r\n"
             "Final-Recipient: rfc822; fundo@x.test\r\nAction: failed\r\nStatus: 5.1.1\r\n";
        retornos::Limites l;
        const retornos::Classificacao c = retornos::classifica(m, l);
        QVERIFY(std::find(c.enderecos.begin(), c.enderecos.end(), "fundo@x.test") == c.enderecos.end());
        l.profundidade = 60;
        QCOMPARE(retornos::classifica(m, l).tipo, Tipo::Permanente);

        // A message past the size limit is read only up to it, and says so.
        std::string grande = amostra(QStringLiteral("exim_falha.eml")).toStdString();
        grande += std::string(3 * 1024 * 1024, 'x');
        retornos::Limites pequeno;
        pequeno.mensagem = 64 * 1024;
        const retornos::Classificacao g = retornos::classifica(grande, pequeno);
        QVERIFY(g.truncada);
        QCOMPARE(g.tipo, Tipo::Permanente);

        // Thousands of parts: only the first ones are looked at.
        std::string partes = "From: a@b.test\r\nContent-Type: multipart/mixed; boundary=p\r\n\r\n";
        for (int i = 0; i < 5000; ++i)
            partes += "--p\r\nContent-Type: text/plain\r\n\r\nSAIR\r\n";
        const retornos::Classificacao p = retornos::classifica(partes);
        QCOMPARE(p.tipo, Tipo::Descadastro);
    }
};

QTEST_GUILESS_MAIN(TestClassificador)
#include "tst_classificador.moc"
