#include "returns/verificacao.h"

#include "compose/identificacao_text.h"
#include "compose/spool.h"
#include "data/db.h"
#include "data/modules/descadastros.h"
#include "data/modules/retornos.h"
#include "returns/caixa.h"
#include "sender/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <set>

namespace retornos {

namespace ident = spool::identificacao;

namespace {

const QString PastaDosEnvios = QStringLiteral("envios");
const QString PrefixoArquivo = QStringLiteral("envio_");

QString arquivoDoEnvio(const QString& pasta, const QString& id) {
    return QDir(pasta).filePath(PrefixoArquivo + id + QStringLiteral(".ini"));
}

// A subject as the spool keeps it shows its fields as «key».
QString assuntoLegivel(const std::string& assunto) {
    QString out;
    const QString s = QString::fromStdString(assunto);
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QChar(0x01)) {
            const qsizetype fim = s.indexOf(QChar(0x02), i);
            if (fim < 0) break;
            out += QStringLiteral("«") + s.mid(i + 1, fim - i - 1).section(QLatin1Char('|'), 0, 0) +
                   QStringLiteral("»");
            i = fim;
        } else if (s[i] != QChar(0x02)) {
            out += s[i];
        }
    }
    return out;
}

// Walks a send's file: `cadaLinha(row, list line)` until it answers false.
void percorreArquivo(const QString& caminho, const std::function<bool(long, const QString&)>& cadaLinha) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return;
    long n = -1;
    while (!f.atEnd()) {
        QByteArray l = f.readLine(1 << 20);
        if (n == -1 && l.startsWith("\xEF\xBB\xBF")) l.remove(0, 3);
        while (l.endsWith('\n') || l.endsWith('\r'))
            l.chop(1);
        if (++n == 0) continue;
        const std::optional<ident::Linha> linha =
            ident::leLinha(std::string_view(l.constData(), size_t(l.size())));
        if (!linha) continue;
        if (!cadaLinha(n, QString::fromStdString(linha->destinatario))) return;
    }
}

QDateTime dataDoCabecalho(const std::string& data) {
    QString s = QString::fromStdString(data).simplified();
    // "(BRT)"-like comments after the zone are not part of the form.
    if (const qsizetype p = s.indexOf(QLatin1Char('(')); p > 0) s = s.left(p).trimmed();
    return QDateTime::fromString(s, Qt::RFC2822Date);
}

void emParte(const Opcoes& o, const std::function<void()>& trabalho) {
    if (o.aParte)
        o.aParte(trabalho);
    else
        trabalho();
}

} // namespace

QString pastaEnvios(const QString& dataFolder) {
    return QDir(dataFolder).filePath(PastaDosEnvios);
}

bool arquivaEnvio(const QString& spoolFolder, const QString& dataFolder, QString* error) {
    const QString origem = QDir(spoolFolder).filePath(QString::fromLatin1(ident::Arquivo));
    const std::optional<ident::Envio> envio = ident::leDoArquivo(QFile::encodeName(origem).toStdString());
    if (!envio) return true;
    const QString pasta = pastaEnvios(dataFolder);
    QDir().mkpath(pasta);
    QFile in(origem);
    QSaveFile out(arquivoDoEnvio(pasta, QString::fromStdString(envio->id)));
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    while (ok && !in.atEnd()) {
        const QByteArray bloco = in.read(1 << 20);
        ok = !bloco.isEmpty() && out.write(bloco) == bloco.size();
    }
    ok = ok && out.commit();
    if (!ok && error)
        *error =
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(out.fileName()),
                                         out.errorString().isEmpty() ? in.errorString() : out.errorString());
    return ok;
}

Envios::Envios(const QString& pasta) : m_pasta(pasta) {
    const QStringList nomes = QDir(pasta).entryList({PrefixoArquivo + QStringLiteral("*.ini")}, QDir::Files);
    for (const QString& nome : nomes) {
        const std::optional<ident::Envio> e =
            ident::leDoArquivo(QFile::encodeName(QDir(pasta).filePath(nome)).toStdString());
        if (!e || nome != PrefixoArquivo + QString::fromStdString(e->id) + QStringLiteral(".ini")) continue;
        m_arquivos.append({QString::fromStdString(e->id),
                           QDateTime::fromString(QString::fromStdString(e->data), Qt::ISODate)});
    }
    std::sort(m_arquivos.begin(), m_arquivos.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
}

QDateTime Envios::maisAntigo() const {
    return m_arquivos.isEmpty() ? QDateTime() : m_arquivos.last().second;
}

void Envios::resolve(const QList<ident::Referencia>& referencias, const QStringList& enderecos) {
    // By reference: each send's file once, for the rows its confirmed references name.
    QHash<QString, QHash<long, QString>> linhasPorEnvio; // id -> row -> "ID.N"
    for (const ident::Referencia& r : referencias) {
        const QString id = QString::fromStdString(r.id);
        const QString chave = id + QLatin1Char('.') + QString::number(r.linha);
        if (m_porRef.contains(chave)) continue;
        const std::optional<ident::Envio> e =
            ident::leDoArquivo(QFile::encodeName(arquivoDoEnvio(m_pasta, id)).toStdString());
        if (!e || !ident::confere(*e, r)) continue;
        Destino d;
        d.envio = id;
        d.linha = r.linha;
        d.data = QDateTime::fromString(QString::fromStdString(e->data), Qt::ISODate);
        d.assunto = assuntoLegivel(e->assunto);
        m_porRef.insert(chave, d);
        linhasPorEnvio[id].insert(r.linha, chave);
    }
    for (auto it = linhasPorEnvio.cbegin(); it != linhasPorEnvio.cend(); ++it) {
        QHash<long, QString> faltam = it.value();
        percorreArquivo(arquivoDoEnvio(m_pasta, it.key()), [&](long n, const QString& linha) {
            const auto f = faltam.constFind(n);
            if (f != faltam.cend()) {
                m_porRef[f.value()].endereco = linha.trimmed();
                faltam.remove(n);
            }
            return !faltam.isEmpty();
        });
        // A row the file does not hold is no row of that send.
        for (const QString& chave : faltam)
            m_porRef.remove(chave);
    }
    // By address: the newest send that holds it.
    QSet<QString> faltam;
    for (const QString& e : enderecos)
        if (!e.isEmpty() && !m_porEndereco.contains(e.toLower())) faltam.insert(e.toLower());
    for (const auto& [id, data] : m_arquivos) {
        if (faltam.isEmpty()) break;
        std::optional<ident::Envio> cab;
        percorreArquivo(arquivoDoEnvio(m_pasta, id), [&](long n, const QString& linha) {
            const QString e = descadastro::normaliza(linha);
            if (faltam.contains(e)) {
                if (!cab)
                    cab = ident::leDoArquivo(QFile::encodeName(arquivoDoEnvio(m_pasta, id)).toStdString());
                Destino d;
                d.envio = id;
                d.linha = n;
                d.endereco = linha.trimmed();
                d.data = data;
                d.assunto = cab ? assuntoLegivel(cab->assunto) : QString();
                m_porEndereco.insert(e, d);
                faltam.remove(e);
            }
            return !faltam.isEmpty();
        });
    }
}

std::optional<Destino> Envios::porReferencia(const ident::Referencia& r) const {
    const auto it =
        m_porRef.constFind(QString::fromStdString(r.id) + QLatin1Char('.') + QString::number(r.linha));
    if (it == m_porRef.cend() || it->endereco.isEmpty()) return std::nullopt;
    return *it;
}

std::optional<Destino> Envios::porEndereco(const QString& endereco) const {
    const auto it = m_porEndereco.constFind(endereco.toLower());
    if (it == m_porEndereco.cend()) return std::nullopt;
    return *it;
}

QString motivoDe(const Achado& a) {
    const QString data = a.recebido.toString(QStringLiteral("dd/MM/yyyy"));
    switch (a.tipo) {
    case Achado::Descadastro:
        return QStringLiteral("Pedido por e-mail em %1").arg(data);
    case Achado::Temporario:
        return QStringLiteral("Retornos temporários seguidos (%1, o último de %2)").arg(a.seguidos).arg(data);
    case Achado::Permanente:
        break;
    }
    return QStringLiteral("Endereço inexistente (retorno de %1)").arg(data);
}

Resultado verifica(const sender::CaixaRetorno& c, const QString& dataFolder, db::Database& database,
                   const QString& estacao, const Opcoes& opcoes) {
    Resultado r;
    if (!c.senhaLegivel && !c.usuario.isEmpty()) {
        r.erro =
            QStringLiteral("A senha da caixa de retorno não pôde ser lida (a chave de proteção foi refeita). "
                           "Abra as configurações da conta e informe a senha novamente.");
        return r;
    }
    Conta conta;
    conta.servico = c.servico;
    conta.host = c.host.toStdString();
    conta.porta = c.porta;
    conta.seguranca = c.seguranca;
    conta.usuario = c.usuario.toStdString();
    conta.senha = c.senha.toStdString();
    conta.pasta = c.pasta.toStdString();

    Caixa caixa;
    std::vector<std::string> uids;
    bool ok = false;
    emParte(opcoes, [&] { ok = caixa.abre(conta) && caixa.uids(&uids); });
    if (!ok) {
        r.erro = QString::fromStdString(caixa.erro());
        return r;
    }
    const QString identidade = QString::fromStdString(caixa.identidade());
    QSet<QString> lidos;
    try {
        lidos = base::lidos(database, identidade);
    } catch (const db::Error& e) {
        emParte(opcoes, [&] { caixa.fecha(); });
        r.erro = e.text();
        return r;
    }
    std::vector<std::string> novos;
    for (const std::string& u : uids)
        if (!lidos.contains(QString::fromStdString(u))) novos.push_back(u);

    // The network part: each new message's first bytes, classified, within the check's limits.
    struct Lida {
        std::string uid;
        Classificacao c;
    };
    std::vector<Lida> lidas;
    std::string falhaLeitura;
    emParte(opcoes, [&] {
        size_t bytes = 0;
        for (const std::string& uid : novos) {
            if (lidas.size() >= opcoes.mensagensPorVerificacao || bytes >= opcoes.bytesPorVerificacao) break;
            MensagemLida m;
            if (!caixa.le(uid, opcoes.limites.mensagem, &m)) {
                falhaLeitura = caixa.erro();
                break;
            }
            bytes += m.bytes.size();
            Classificacao cl = classifica(m.bytes, opcoes.limites);
            cl.truncada = cl.truncada || m.tamanho > m.bytes.size();
            lidas.push_back({uid, std::move(cl)});
        }
    });
    r.novas = int(lidas.size());
    r.pendentes = int(novos.size() - lidas.size());

    // Tying each return to its row: the references its codes confirm, else its addresses.
    Envios envios(pastaEnvios(dataFolder));
    QList<ident::Referencia> refs;
    QStringList enderecos;
    for (const Lida& l : lidas) {
        if (l.c.tipo == Tipo::Nada || l.c.tipo == Tipo::Automatica) continue;
        for (const std::string& t : l.c.referencias)
            for (const ident::Referencia& ref : ident::referencias(t))
                refs << ref;
        for (const std::string& e : l.c.enderecos)
            enderecos << QString::fromStdString(e);
        if (l.c.tipo == Tipo::Descadastro) enderecos << QString::fromStdString(l.c.remetente);
    }
    envios.resolve(refs, enderecos);

    std::vector<std::string> usados;
    QList<Achado> descadastros;
    try {
        for (const Lida& l : lidas) {
            db::Transaction t(database);
            if (!base::registra(t, identidade, QString::fromStdString(l.uid), estacao)) {
                t.rollback();
                ++r.outraEstacao;
                continue;
            }
            std::optional<Destino> destino;
            if (l.c.tipo != Tipo::Nada && l.c.tipo != Tipo::Automatica) {
                // A request to stop by token names its row; a bounce may name ours by its
                // Message-ID or envelope identifier, or by the address it failed for.
                for (const std::string& txt : l.c.referencias) {
                    for (const ident::Referencia& ref : ident::referencias(txt)) {
                        destino = envios.porReferencia(ref);
                        if (destino) break;
                    }
                    if (destino) break;
                }
                if (!destino) {
                    std::vector<std::string> candidatos = l.c.enderecos;
                    if (l.c.tipo == Tipo::Descadastro) candidatos = {l.c.remetente};
                    for (const std::string& e : candidatos)
                        if ((destino = envios.porEndereco(QString::fromStdString(e)))) break;
                }
            }
            if (!destino) {
                ++r.ignoradas;
                t.commit();
                continue;
            }
            Achado a;
            a.tipo = l.c.tipo == Tipo::Permanente   ? Achado::Permanente
                     : l.c.tipo == Tipo::Temporario ? Achado::Temporario
                                                    : Achado::Descadastro;
            a.endereco = descadastro::normaliza(destino->endereco);
            a.destino = *destino;
            a.recebido = dataDoCabecalho(l.c.data);
            if (!a.recebido.isValid()) a.recebido = QDateTime::currentDateTime();
            const QDateTime original = dataDoCabecalho(l.c.dataOriginal);
            a.dataOriginal = original.isValid() ? original.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                                : destino->data.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            a.assuntoOriginal =
                l.c.assuntoOriginal.empty() ? destino->assunto : QString::fromStdString(l.c.assuntoOriginal);
            a.status = QString::fromStdString(l.c.status);
            a.diagnostico = QString::fromStdString(l.c.diagnostico);
            if (a.tipo == Achado::Temporario) {
                a.seguidos = base::contaTemporario(
                    t, a.endereco, destino->envio + QLatin1Char('.') + QString::number(destino->linha));
                a.oferecer = a.seguidos >= opcoes.seguidosParaOferecer;
            } else if (a.tipo == Achado::Permanente) {
                a.oferecer = true;
            }
            t.commit();
            usados.push_back(l.uid);
            if (a.tipo == Achado::Descadastro)
                descadastros << a;
            else
                r.achados << a;
        }
        // The person asked: on the list at once, no question.
        for (Achado& a : descadastros) {
            a.adicionado = descadastro::adiciona(database, a.endereco, motivoDe(a), estacao);
            r.achados << a;
        }
    } catch (const db::Error& e) {
        r.erro = e.text();
    }
    emParte(opcoes, [&] {
        if (!caixa.marcaLidas(usados) && falhaLeitura.empty()) falhaLeitura = caixa.erro();
        caixa.fecha();
    });
    if (r.erro.isEmpty() && !falhaLeitura.empty())
        r.erro = QStringLiteral("A leitura da caixa de retorno parou: %1")
                     .arg(QString::fromStdString(falhaLeitura));
    r.ok = r.erro.isEmpty();
    return r;
}

int aceitaOfertas(db::Database& database, const QList<Achado>& ofertas, bool aceitas,
                  const QString& estacao) {
    int n = 0;
    for (const Achado& a : ofertas) {
        if (aceitas && descadastro::adiciona(database, a.endereco, motivoDe(a), estacao)) ++n;
        db::Transaction t(database);
        base::zeraTemporario(t, a.endereco);
        t.commit();
    }
    return n;
}

} // namespace retornos
