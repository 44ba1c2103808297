// The rules of a message and its delivery that need no server: an attachment's type from its
// bytes and name, the security mode an account file means, what a server's refusal asks of a run,
// the envelope's address and the message as it goes after DATA.
#include "runner/respostas.h"
#include "sender/conexao.h"
#include "sender/smtp.h"
#include "sender/tipos.h"

#include <QTest>

using report::respostas::Acao;

class TstMensagem : public QObject {
    Q_OBJECT
private slots:
    void attachmentTypes_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("tipo");
        const QByteArray zip("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10);
        const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00", 10);
        QTest::newRow("PDF") << "relatório.PDF" << QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n")
                             << "application/pdf";
        QTest::newRow("PDF named otherwise")
            << "catalogo.bin" << QByteArray("%PDF-1.4\n") << "application/pdf";
        QTest::newRow("a .pdf that is none")
            << "falso.pdf" << QByteArray("\x01\x02\x03\x04", 4) << "application/octet-stream";
        QTest::newRow("PNG named .jpg")
            << "foto.jpg" << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << "image/png";
        QTest::newRow("JPEG") << "foto.jpeg" << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) << "image/jpeg";
        QTest::newRow("GIF") << "a.gif" << QByteArray("GIF89a\x01\0\x01\0", 10) << "image/gif";
        QTest::newRow("docx") << "proposta.docx" << zip
                              << "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
        QTest::newRow("xlsx") << "planilha.XLSX" << zip
                              << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
        QTest::newRow("zip") << "fotos.zip" << zip << "application/zip";
        // An OpenDocument file says its own type in its first entry, whatever its name.
        QTest::newRow("odt by its mimetype entry")
            << "sem-extensao"
            << zip + QByteArray(20, '\0') + "mimetypeapplication/vnd.oasis.opendocument.textPK"
            << "application/vnd.oasis.opendocument.text";
        QTest::newRow("xls") << "contas.xls" << ole << "application/vnd.ms-excel";
        QTest::newRow("doc") << "carta.doc" << ole << "application/msword";
        QTest::newRow("OLE with another name") << "x.dat" << ole << "application/octet-stream";
        QTest::newRow("rtf") << "carta.rtf" << QByteArray("{\\rtf1\\ansi ") << "application/rtf";
        QTest::newRow("text, ASCII") << "leia-me.txt" << QByteArray("linha um\r\nlinha dois\r\n")
                                     << "text/plain";
        QTest::newRow("CSV in UTF-8")
            << "contatos.csv" << QByteArray("nome;cidade\r\nJos\xC3\xA9;S\xC3\xA3o Paulo\r\n")
            << "text/csv; charset=UTF-8";
        QTest::newRow("CSV in Windows-1252")
            << "contatos.csv" << QByteArray("nome;cidade\r\nJos\xE9;S\xE3o Paulo\r\n")
            << "text/csv; charset=windows-1252";
        QTest::newRow("text with an unknown name")
            << "notas.xyz" << QByteArray("texto") << "application/octet-stream";
        QTest::newRow("binary named .txt")
            << "dados.txt" << QByteArray("a\0b", 3) << "application/octet-stream";
        QTest::newRow("empty") << "vazio.pdf" << QByteArray() << "application/octet-stream";
    }
    void attachmentTypes() {
        QFETCH(QString, nome);
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, tipo);
        QCOMPARE(QString::fromStdString(sender::tipoDeConteudo(nome.toStdString(), conteudo.toStdString())),
                 tipo);
    }

    // The mode of an account file: line 14 when it names one, else what the file always meant.
    void securityOfTheAccount_data() {
        QTest::addColumn<QString>("linha14");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<int>("porta");
        QTest::addColumn<int>("modo");
        const int nenhuma = int(sender::Seguranca::Nenhuma), starttls = int(sender::Seguranca::StartTls),
                  ssltls = int(sender::Seguranca::SslTls);
        QTest::newRow("old file, SSL on 465") << "" << true << 465 << ssltls;
        QTest::newRow("old file, SSL on 587") << "" << true << 587 << starttls;
        QTest::newRow("old file, no SSL") << "" << false << 465 << nenhuma;
        QTest::newRow("SSL/TLS on 2465") << "SSL/TLS" << true << 2465 << ssltls;
        QTest::newRow("STARTTLS on 465") << "STARTTLS" << true << 465 << starttls;
        QTest::newRow("Nenhuma with line 8 S") << " Nenhuma " << true << 587 << nenhuma;
        QTest::newRow("unknown word: the old meaning") << "TLS" << false << 25 << nenhuma;
    }
    void securityOfTheAccount() {
        QFETCH(QString, linha14);
        QFETCH(bool, ssl);
        QFETCH(int, porta);
        QFETCH(int, modo);
        QCOMPARE(int(sender::segurancaDaConta(linha14.toStdString(), ssl, porta)), modo);
    }

    // What a refusal asks of the run, beyond the providers' replies the pipeline tests send: what
    // must not pause or stop it.
    void refusalActions_data() {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<int>("acao");
        const int falha = int(Acao::Falha), pausa = int(Acao::Pausa), depois = int(Acao::MaisTarde),
                  limite = int(Acao::LimiteDiario);
        QTest::newRow("mailbox full is the recipient's quota")
            << "552 5.2.2 <a@x>: Mailbox full, quota exceeded" << falha;
        QTest::newRow("recipient over quota, for now")
            << "452 4.2.2 The email account is over quota" << depois;
        QTest::newRow("policy refusal") << "550 5.7.1 Message rejected as spam" << falha;
        QTest::newRow("a local error for now") << "451 4.3.0 <a@x>: Temporary lookup failure" << falha;
        QTest::newRow("a 4.3.x that mentions a limit")
            << "452 4.3.1 Insufficient system storage, limit reached" << falha;
        QTest::newRow("rate without an enhanced code") << "450 Too many messages, slow down" << pausa;
        QTest::newRow("421 of any kind") << "421 Service not available, closing channel" << pausa;
        QTest::newRow("daily limit in other words")
            << "554 5.7.0 Sender exceeded its daily message limit" << limite;
        QTest::newRow("daily limit said for now")
            << "451 4.7.0 Daily sending quota exceeded, try tomorrow" << limite;
        QTest::newRow("Portuguese provider") << "550 5.7.1 Limite diario de envio atingido" << limite;
        QTest::newRow("greylisted without 4.2") << "451 4.7.1 Please try again later: greylisted" << depois;
        QTest::newRow("a 5xx greylist word is still final") << "550 5.7.1 greylisting failed" << falha;
        QTest::newRow("user unknown") << "550 5.1.1 <a@x>: User unknown" << falha;
        QTest::newRow("not a reply") << "Não foi possível conectar-se ao servidor SMTP." << falha;
        QTest::newRow("a number only") << "4500 x" << falha;
    }
    void refusalActions() {
        QFETCH(QString, resposta);
        QFETCH(int, acao);
        QCOMPARE(int(report::respostas::acaoDe(resposta.toStdString())), acao);
    }

    // The Portuguese texts of what the local servers cannot stage (a connection that never
    // answers, an unreachable network, an expired certificate), and the same rule for a mailbox
    // reached over IMAP.
    void connectionMessages_data() {
        QTest::addColumn<int>("servico");
        QTest::addColumn<int>("seguranca");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<bool>("conectou");
        QTest::addColumn<QString>("inicio");
        const int smtp = int(sender::Servico::Smtp), imap = int(sender::Servico::Imap);
        const int starttls = int(sender::Seguranca::StartTls), ssltls = int(sender::Seguranca::SslTls);
        QTest::newRow("no answer to the connection")
            << smtp << starttls << 28 << "Connection timed out after 25001 milliseconds" << false
            << "Não foi possível conectar-se ao servidor SMTP. O servidor \"mx.exemplo.com\" não respondeu "
               "na porta 587 "
               "em 25 segundos: confira o nome, a porta e se a rede (ou um firewall) deixa sair por ela. "
               "(Connection "
               "timed out after 25001 milliseconds)";
        QTest::newRow("network unreachable")
            << smtp << starttls << 7 << "connect to 192.0.2.1 port 587 failed: Network is unreachable"
            << false
            << "Não foi possível conectar-se ao servidor SMTP. O servidor \"mx.exemplo.com\" não pode ser "
               "alcançado "
               "por esta rede.";
        QTest::newRow("certificate expired")
            << smtp << ssltls << 60 << "SSL certificate problem: certificate has expired" << true
            << "O certificado do servidor \"mx.exemplo.com\" está vencido;";
        QTest::newRow("IMAP over TLS, refused")
            << imap << ssltls << 7 << "connect to 192.0.2.1 port 587 failed: Connection refused" << false
            << "Não foi possível conectar-se ao servidor IMAP. O servidor \"mx.exemplo.com\" recusou a "
               "conexão na "
               "porta 587: confira a porta (a usual é 143 com STARTTLS e 993 com SSL/TLS).";
        QTest::newRow("IMAP greeting that never comes")
            << imap << starttls << 28 << "Operation timed out" << true
            << "O servidor \"mx.exemplo.com\" não respondeu em 25 segundos na porta 587: ela parece esperar "
               "TLS desde o "
               "primeiro byte. Escolha o modo de segurança SSL/TLS (porta usual 993).";
    }
    void connectionMessages() {
        QFETCH(int, servico);
        QFETCH(int, seguranca);
        QFETCH(int, codigo);
        QFETCH(QString, erro);
        QFETCH(bool, conectou);
        QFETCH(QString, inicio);
        sender::Tentativa t;
        t.servico = sender::Servico(servico);
        t.seguranca = sender::Seguranca(seguranca);
        t.host = "mx.exemplo.com";
        t.porta = 587;
        t.codigoCurl = codigo;
        t.erroCurl = erro.toStdString();
        t.conectou = conectou;
        const QString texto = QString::fromStdString(sender::mensagemDeConexao(t));
        QVERIFY2(texto.startsWith(inicio), qPrintable(texto));
        QVERIFY2(texto.endsWith("(" + erro + ")"), qPrintable(texto));
        // A refusal of the server's own is the caller's to report, but for the login.
        t.resposta = "554 5.7.1 No service";
        QCOMPARE(QString::fromStdString(sender::mensagemDeConexao(t)), QString());
    }

    void usualPorts() {
        using sender::Seguranca;
        using sender::Servico;
        QCOMPARE(sender::portaUsual(Servico::Smtp, Seguranca::Nenhuma), 25);
        QCOMPARE(sender::portaUsual(Servico::Smtp, Seguranca::StartTls), 587);
        QCOMPARE(sender::portaUsual(Servico::Smtp, Seguranca::SslTls), 465);
        QCOMPARE(sender::portaUsual(Servico::Imap, Seguranca::SslTls), 993);
        QCOMPARE(sender::portaUsual(Servico::Pop3, Seguranca::StartTls), 110);
    }

    // After DATA a line that starts with a dot gets another; the end is CR LF, ".", CR LF.
    void dotStuffing_data() {
        QTest::addColumn<QByteArray>("mensagem");
        QTest::addColumn<QByteArray>("enviada");
        QTest::newRow("dot lines") << QByteArray(".a\r\nb\r\n.\r\n..c\r\n")
                                   << QByteArray("..a\r\nb\r\n..\r\n...c\r\n.\r\n");
        QTest::newRow("no line break at the end") << QByteArray("a") << QByteArray("a\r\n.\r\n");
        QTest::newRow("a dot inside a line") << QByteArray("a.b\r\n") << QByteArray("a.b\r\n.\r\n");
    }
    void dotStuffing() {
        QFETCH(QByteArray, mensagem);
        QFETCH(QByteArray, enviada);
        QCOMPARE(QByteArray::fromStdString(sender::comPontos(mensagem.toStdString())), enviada);
    }

    void envelopeAddress_data() {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("envelope");
        QTest::newRow("ASCII") << "ana@exemplo.com.br"
                               << "ana@exemplo.com.br";
        QTest::newRow("domain beyond ASCII") << QStringLiteral("ana@ação.com.br") << "ana@xn--ao-siap.com.br";
        QTest::newRow("local part as it is")
            << QStringLiteral("joão@exemplo.com") << QStringLiteral("joão@exemplo.com");
    }
    void envelopeAddress() {
        QFETCH(QString, endereco);
        QFETCH(QString, envelope);
        QCOMPARE(QString::fromStdString(sender::enderecoDoEnvelope(endereco.toStdString())), envelope);
    }
};

QTEST_GUILESS_MAIN(TstMensagem)
#include "tst_mensagem.moc"
