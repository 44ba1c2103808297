#include "sender/smtp.h"

#include <QSysInfo>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>

namespace sender {

namespace {

struct Upload {
    const QByteArray* data;
    qsizetype pos = 0;
};

size_t readBody(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    const size_t n = std::min<size_t>(size * count, size_t(up->data->size() - up->pos));
    std::memcpy(buffer, up->data->constData() + up->pos, n);
    up->pos += qsizetype(n);
    return n;
}

// Keeps the server's latest refusal (only what the server said; what we send is never kept,
// so the password cannot end up in a report).
struct Replies {
    QByteArray current; // the reply being read, lines joined by blanks
    QByteArray refusal; // the last complete reply with a 4xx or 5xx code
};

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) return 0;
    auto* r = static_cast<Replies*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    r->current += (r->current.isEmpty() ? "" : " ") + line;
    if (line.size() >= 4 && line[3] == '-') return 0; // more lines of the same reply follow
    if (line.startsWith('4') || line.startsWith('5')) r->refusal = r->current;
    r->current.clear();
    return 0;
}

QByteArray ehloName() {
    const QString name = QSysInfo::machineHostName();
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return {};
    return QUrl::toPercentEncoding(name);
}

struct Global {
    Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

Resultado enviarUmaVez(const Entrega& e, bool* semLogin);

Resultado enviar(const Entrega& e) {
    bool semLogin = false;
    Resultado r = enviarUmaVez(e, &semLogin);
    if (!semLogin) return r;
    // The server offers logins, but not LOGIN: go on without one, as a server that asks for
    // none. Nothing was sent yet (the login comes before the envelope).
    Entrega semAutenticar = e;
    semAutenticar.autenticar = false;
    return enviarUmaVez(semAutenticar, &semLogin);
}

Resultado enviarUmaVez(const Entrega& e, bool* semLogin) {
    static Global global;
    *semLogin = false;
    Resultado r;
    QUrl url;
    url.setScheme(QStringLiteral("smtp"));
    url.setHost(e.host, QUrl::StrictMode);
    if (e.host.isEmpty() || !url.isValid() || url.host().isEmpty()) {
        r.texto = QStringLiteral("Servidor SMTP inválido: \"%1\".").arg(e.host);
        return r;
    }
    url.setPort(e.porta);
    const QByteArray ehlo = ehloName();
    const QByteArray urlText = url.toEncoded() + (ehlo.isEmpty() ? QByteArray() : "/" + ehlo);

    CURL* curl = curl_easy_init();
    if (!curl) {
        r.texto = QStringLiteral("Não foi possível iniciar a biblioteca de rede.");
        return r;
    }
    char errbuf[CURL_ERROR_SIZE] = {};
    Replies reply;
    Upload up{&e.mensagem};
    const QByteArray from = "<" + e.remetente.toUtf8() + ">";
    const QByteArray to = "<" + e.destinatario.toUtf8() + ">";
    curl_slist* rcpt = curl_slist_append(nullptr, to.constData());
    const QByteArray user = e.usuario.toUtf8(), pass = e.senha.toUtf8();
    const QByteArray caFile = qgetenv("SSL_CERT_FILE"), caDir = qgetenv("SSL_CERT_DIR");

    curl_easy_setopt(curl, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(e.mensagem.size()));
    if (e.prazoMs > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(e.prazoMs));
    if (e.ssl) {
        // Everything after the greeting goes through TLS or nothing goes at all.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        if (!caDir.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAPATH, caDir.constData());
    } else {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    }
    if (e.autenticar && !e.usuario.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, pass.constData());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }

    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);

    if (rc == CURLE_LOGIN_DENIED && reply.refusal.isEmpty() && e.autenticar) {
        *semLogin = true;
        return r;
    }
    if (rc == CURLE_OK) {
        r.tipo = Resultado::Enviado;
        return r;
    }
    if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ||
        (rc == CURLE_OPERATION_TIMEDOUT && reply.refusal.isEmpty() && reply.current.isEmpty())) {
        r.tipo = Resultado::SemConexao;
        return r;
    }
    const QString serverText = QString::fromUtf8(reply.refusal).simplified();
    if (!serverText.isEmpty())
        r.texto = serverText;
    else
        r.texto = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc)).simplified();
    return r;
}

} // namespace sender
