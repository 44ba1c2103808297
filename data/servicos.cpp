#include "data/servicos.h"

#include "data/criacao.h"
#include "data/firebird_interno.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <firebird/Interface.h>

using namespace Firebird;

namespace db {
using interno::chama;

namespace {

// A query's answer holds at most this much; a server's backup arrives in pieces of this size.
constexpr unsigned kResposta = 65000;
// The most a restore sends in one query (the item's length has two bytes).
constexpr qint64 kEnvio = 60000;
// The engine reports the rows of a table every this many rows.
constexpr int kIntervaloRegistros = 20000;

// The service manager's name for a database's engine, and the database's name on that engine.
QString servidorDe(const QString& base) {
    return nomeRemoto(base) ? base.left(base.indexOf(QLatin1Char(':'))) : QString();
}
QByteArray caminhoNoMotor(const QString& base) {
    return QFile::encodeName(nomeRemoto(base) ? base.mid(base.indexOf(QLatin1Char(':')) + 1) : base);
}

// A service's parameters: a tag, then a string with a two-byte length, a four-byte number or a byte.
struct Parametros {
    QByteArray bytes;
    explicit Parametros(char acao) { bytes.append(acao); }
    Parametros& texto(char tag, const QByteArray& valor) {
        bytes.append(tag);
        bytes.append(char(valor.size() & 0xff)).append(char((valor.size() >> 8) & 0xff));
        bytes.append(valor);
        return *this;
    }
    Parametros& numero(char tag, quint32 valor) {
        bytes.append(tag);
        for (int i = 0; i < 4; ++i)
            bytes.append(char((valor >> (8 * i)) & 0xff));
        return *this;
    }
    Parametros& byte(char tag, char valor) {
        bytes.append(tag).append(valor);
        return *this;
    }
};

quint32 inteiro(const unsigned char* p, int n) {
    quint32 v = 0;
    for (int i = 0; i < n; ++i)
        v |= quint32(p[i]) << (8 * i);
    return v;
}

// One answer of the service: its output (text or backup bytes), the bytes it asks for, and
// whether it has more to say.
struct Resposta {
    QByteArray saida;
    qint64 pedeEntrada = 0;
    bool haMais = false; // still running, truncated, or not ready within the wait
};

Resposta le(const unsigned char* buf, unsigned tamanho) {
    Resposta r;
    const unsigned char* p = buf;
    const unsigned char* fim = buf + tamanho;
    while (p < fim) {
        const unsigned char tag = *p++;
        switch (tag) {
        case isc_info_svc_line:
        case isc_info_svc_to_eof: {
            if (fim - p < 2) return r;
            const unsigned n = inteiro(p, 2);
            p += 2;
            if (unsigned(fim - p) < n) return r;
            r.saida.append(reinterpret_cast<const char*>(p), n);
            // A line comes without its end.
            if (tag == isc_info_svc_line && n > 0) r.saida.append('\n');
            p += n;
            break;
        }
        case isc_info_svc_stdin:
            if (fim - p < 4) return r;
            r.pedeEntrada = inteiro(p, 4);
            p += 4;
            break;
        case isc_info_svc_running:
            if (fim - p < 4) return r;
            if (inteiro(p, 4) != 0) r.haMais = true;
            p += 4;
            break;
        case isc_info_truncated:
        case isc_info_data_not_ready:
        case isc_info_svc_timeout:
            r.haMais = true;
            break;
        case isc_info_end:
        default:
            return r;
        }
    }
    return r;
}

} // namespace

struct Servico::Impl {
    IService* servico = nullptr;
    QString base;
    QByteArray resposta = QByteArray(int(kResposta), '\0');

    // Asks once: `envio`, when given, goes to the service (a piece of the backup for a restore);
    // `itens` says what the answer may hold. Returns within about a second even when the service
    // is quiet.
    Resposta pergunta(const QByteArray* envio, const QByteArray& itens) {
        QByteArray enviar;
        enviar.append(char(isc_info_svc_timeout)).append(char(4)).append(char(0));
        for (int i = 0; i < 4; ++i)
            enviar.append(char(i == 0 ? 1 : 0));
        if (envio) {
            enviar.append(char(isc_info_svc_line));
            enviar.append(char(envio->size() & 0xff)).append(char((envio->size() >> 8) & 0xff));
            enviar.append(*envio);
        }
        // Whether it still runs is asked first: once it has ended, its output is all there, and an
        // empty answer after that is the end.
        const QByteArray pedir = QByteArray(1, char(isc_info_svc_running)) + itens;
        auto* buf = reinterpret_cast<unsigned char*>(resposta.data());
        chama([&](ThrowStatusWrapper* st) {
            servico->query(st, unsigned(enviar.size()),
                           reinterpret_cast<const unsigned char*>(enviar.constData()), unsigned(pedir.size()),
                           reinterpret_cast<const unsigned char*>(pedir.constData()), kResposta, buf);
        });
        return le(buf, kResposta);
    }

    // Reads the service's text until it ends; the engine's failure arrives as an Error.
    QStringList texto() {
        QByteArray tudo;
        const QByteArray itens(1, char(isc_info_svc_to_eof));
        for (;;) {
            const Resposta r = pergunta(nullptr, itens);
            tudo += r.saida;
            if (r.saida.isEmpty() && !r.haMais) break;
        }
        return QString::fromUtf8(tudo).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

Servico::Servico(const QString& base, const Login& login) : d(new Impl) {
    d->base = base;
    const QString host = servidorDe(base);
    const QByteArray nome =
        host.isEmpty() ? QByteArray("service_mgr") : (host + QStringLiteral(":service_mgr")).toUtf8();
    try {
        d->servico = chama([&](ThrowStatusWrapper* st) {
            IXpbBuilder* spb =
                interno::mestre()->getUtilInterface()->getXpbBuilder(st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
            IService* s = nullptr;
            try {
                if (!login.user.isEmpty())
                    spb->insertString(st, isc_spb_user_name, login.user.toUtf8().constData());
                if (!login.password.isEmpty())
                    spb->insertString(st, isc_spb_password, login.password.toUtf8().constData());
                IProvider* prov = interno::mestre()->getDispatcher();
                try {
                    s = prov->attachServiceManager(st, nome.constData(), spb->getBufferLength(st),
                                                   spb->getBuffer(st));
                } catch (...) {
                    prov->release();
                    throw;
                }
                prov->release();
            } catch (...) {
                spb->dispose();
                throw;
            }
            spb->dispose();
            return s;
        });
    } catch (...) {
        delete d;
        throw;
    }
}

Servico::~Servico() {
    if (d->servico) {
        try {
            chama([&](ThrowStatusWrapper* st) { d->servico->detach(st); });
        } catch (...) {
            d->servico->release();
        }
    }
    delete d;
}

void Servico::inicia(const QByteArray& pedido) {
    chama([&](ThrowStatusWrapper* st) {
        d->servico->start(st, unsigned(pedido.size()),
                          reinterpret_cast<const unsigned char*>(pedido.constData()));
    });
}

Contagens Servico::copia(const QString& arquivo, const Progresso& progresso) {
    if (QFileInfo::exists(arquivo)) throw Error(QStringLiteral("O arquivo %1 já existe.").arg(arquivo));
    Parametros p(char(isc_action_svc_backup));
    p.texto(char(isc_spb_dbname), caminhoNoMotor(d->base));
    if (!nomeRemoto(d->base)) {
        // The embedded engine writes the file itself and reports each table's rows.
        p.texto(char(isc_spb_bkp_file), QFile::encodeName(arquivo));
        p.numero(char(isc_spb_verbint), kIntervaloRegistros);
        inicia(p.bytes);
        QByteArray tudo;
        const QByteArray itens(1, char(isc_info_svc_to_eof));
        for (;;) {
            const Resposta r = d->pergunta(nullptr, itens);
            tudo += r.saida;
            if (progresso) progresso(QFileInfo(arquivo).size());
            if (r.saida.isEmpty() && !r.haMais) break;
        }
        return contagensDoRelatorio(QString::fromUtf8(tudo).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    }
    // A server sends the backup over the connection; it cannot report rows on that channel.
    p.texto(char(isc_spb_bkp_file), QByteArrayLiteral("stdout"));
    QFile f(arquivo);
    if (!f.open(QIODevice::NewOnly))
        throw Error(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(arquivo, f.errorString()));
    inicia(p.bytes);
    const QByteArray itens(1, char(isc_info_svc_to_eof));
    qint64 escritos = 0;
    for (;;) {
        const Resposta r = d->pergunta(nullptr, itens);
        if (!r.saida.isEmpty()) {
            if (f.write(r.saida) != r.saida.size())
                throw Error(
                    QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
            escritos += r.saida.size();
            if (progresso) progresso(escritos);
        }
        if (r.saida.isEmpty() && !r.haMais) break;
    }
    if (!f.flush())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
    return {};
}

Contagens Servico::restaura(const QString& arquivo, const QString& novaBase, const Progresso& progresso) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
    Parametros p(char(isc_action_svc_restore));
    p.texto(char(isc_spb_dbname), caminhoNoMotor(novaBase));
    p.texto(char(isc_spb_bkp_file), QByteArrayLiteral("stdin"));
    p.numero(char(isc_spb_verbint), kIntervaloRegistros);
    p.numero(char(isc_spb_options), isc_spb_res_create);
    inicia(p.bytes);
    // The file goes to the engine as it asks for it, so the same call serves a server and the
    // embedded engine, and the bytes sent say how far it got.
    QByteArray texto;
    QByteArray envio;
    bool envia = false;
    qint64 lidos = 0;
    const QByteArray itens = QByteArray(1, char(isc_info_svc_stdin)) + QByteArray(1, char(isc_info_svc_line));
    for (;;) {
        const Resposta r = d->pergunta(envia ? &envio : nullptr, itens);
        envia = false;
        texto += r.saida;
        if (r.pedeEntrada > 0) {
            // An empty piece tells the engine that the file has ended.
            envio = f.read(qMin<qint64>(r.pedeEntrada, kEnvio));
            if (envio.isEmpty() && f.error() != QFile::NoError)
                throw Error(
                    QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
            envia = true;
            lidos += envio.size();
            if (progresso) progresso(lidos);
            continue;
        }
        if (r.saida.isEmpty() && !r.haMais) break;
    }
    return contagensDoRelatorio(QString::fromUtf8(texto).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

void Servico::fecha(const QString& base, int segundos) {
    Parametros p(char(isc_action_svc_properties));
    p.texto(char(isc_spb_dbname), caminhoNoMotor(base));
    p.byte(char(isc_spb_prp_shutdown_mode), char(isc_spb_prp_sm_full));
    p.numero(char(isc_spb_prp_attachments_shutdown), quint32(qMax(0, segundos)));
    inicia(p.bytes);
    d->texto();
}

void Servico::abre(const QString& base) {
    Parametros p(char(isc_action_svc_properties));
    p.texto(char(isc_spb_dbname), caminhoNoMotor(base));
    p.byte(char(isc_spb_prp_online_mode), char(isc_spb_prp_sm_normal));
    inicia(p.bytes);
    d->texto();
}

// ---------------------------------------------------------------------------------------------

Contagens contagensDoRelatorio(const QStringList& linhas) {
    static const QRegularExpression tabela(QStringLiteral("(?:writing|restoring) data for table (\\S+)"));
    static const QRegularExpression registros(QStringLiteral("^\\D*(\\d+) records (?:written|restored)"));
    Contagens c;
    QString atual;
    for (const QString& linha : linhas) {
        const QRegularExpressionMatch t = tabela.match(linha);
        if (t.hasMatch()) {
            atual = t.captured(1).trimmed();
            c.insert(atual, 0);
            continue;
        }
        const QRegularExpressionMatch r = registros.match(linha);
        if (r.hasMatch() && !atual.isEmpty()) c.insert(atual, r.captured(1).toLongLong());
    }
    return c;
}

Contagens contaLinhas(Database& base) {
    Contagens c;
    Transaction t(base);
    QStringList tabelas;
    {
        Query q(t, QStringLiteral("select trim(rdb$relation_name) as nome from rdb$relations "
                                  "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null "
                                  "and rdb$relation_type in (0, 1) order by 1"));
        q.open();
        while (q.next())
            tabelas << q.asString(QStringLiteral("NOME"));
        q.close();
    }
    for (const QString& nome : tabelas) {
        // The names come from the database's own catalogue; quoted, since one may need it.
        QString citado = nome;
        citado.replace(QLatin1Char('"'), QLatin1String("\"\""));
        Query q(t, QStringLiteral("select count(*) as n from \"%1\"").arg(citado));
        q.open();
        q.next();
        c.insert(nome, q.asInt(QStringLiteral("N")));
        q.close();
    }
    t.commit();
    return c;
}

QStringList outrasConexoes(Database& base) {
    QStringList quem;
    Transaction t(base);
    // Octets: the engine keeps these names in UTF-8, which the connection's character set may not hold.
    Query q(t, QStringLiteral("select a.mon$server_pid as pid_servidor, a.mon$remote_pid as pid, "
                              "a.mon$remote_protocol as protocolo, "
                              "cast(a.mon$remote_host as varchar(255) character set octets) as computador, "
                              "cast(a.mon$remote_os_user as varchar(255) character set octets) as usuario, "
                              "cast(a.mon$remote_process as varchar(255) character set octets) as programa, "
                              "cast(a.mon$remote_address as varchar(255) character set octets) as endereco, "
                              "a.mon$timestamp as desde "
                              "from mon$attachments a where a.mon$attachment_id <> current_connection "
                              "and coalesce(a.mon$system_flag, 0) = 0 order by a.mon$timestamp"));
    q.open();
    const qint64 eu = QCoreApplication::applicationPid();
    const QString esteComputador = QSysInfo::machineHostName();
    while (q.next()) {
        const bool remoto = !q.isNull(QStringLiteral("PROTOCOLO"));
        const QString computador = q.asString(QStringLiteral("COMPUTADOR")).trimmed();
        // This process's own attachments (the list counts, the backup's) are not another station.
        if (!remoto && q.asInt(QStringLiteral("PID_SERVIDOR")) == eu) continue;
        if (remoto && q.asInt(QStringLiteral("PID")) == eu &&
            computador.compare(esteComputador, Qt::CaseInsensitive) == 0)
            continue;
        QString linha = computador.isEmpty() ? (remoto ? q.asString(QStringLiteral("ENDERECO")).trimmed()
                                                       : QStringLiteral("este computador"))
                                             : computador;
        const QString usuario = q.asString(QStringLiteral("USUARIO")).trimmed();
        if (!usuario.isEmpty()) linha += QStringLiteral(" (usuário %1)").arg(usuario);
        const QString programa = QFileInfo(q.asString(QStringLiteral("PROGRAMA")).trimmed()).fileName();
        linha += programa.isEmpty() ? QStringLiteral(", programa não identificado")
                                    : QStringLiteral(", programa %1").arg(programa);
        const QDateTime desde = q.value(QStringLiteral("DESDE")).toDateTime();
        if (desde.isValid())
            linha += QStringLiteral(", conectado desde %1")
                         .arg(desde.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
        quem << linha;
    }
    q.close();
    t.commit();
    return quem;
}

} // namespace db
