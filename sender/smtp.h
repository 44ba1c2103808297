#pragma once
// One SMTP delivery with libcurl: optional STARTTLS (required, verified) and AUTH LOGIN.
#include <QByteArray>
#include <QString>

namespace sender {

struct Entrega {
    QString host;
    int porta = 25;
    bool ssl = false;        // STARTTLS on `porta`, certificate and host name verified
    bool autenticar = false; // AUTH LOGIN with the user below (never with an empty user)
    QString usuario, senha;
    QString remetente, destinatario;
    QByteArray mensagem;
    qint64 prazoMs = 0; // give up after this long (0: no limit of our own)
};

struct Resultado {
    enum Tipo { Enviado, SemConexao, Falhou } tipo = Falhou;
    QString texto; // the failure's text: the server's reply when it refused, else the library's
};

Resultado enviar(const Entrega& e);

} // namespace sender
