#include "runner/queue_run.h"
#include "compose/campos_text.h"
#include "compose/nao_enviados.h"
#include "runner/cmdline.h"
#include "runner/report.h"
#include "runner/report_text.h"
#include "runner/respostas.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>

namespace runner {

namespace {

constexpr qint64 Hora = 3600 * 1000;

QString momento(qint64 ms) {
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
    if (t.date() == QDate::currentDate()) return t.toString(QStringLiteral("HH:mm:ss"));
    return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

int linhaNumero(const QStringList& lines, int index) {
    bool ok = false;
    const int v = lines.value(index).trimmed().toInt(&ok, 10);
    return ok && v > 0 ? v : 0;
}

// A time in ms from the environment (tests shorten them), when it is a positive number.
int msFromEnvironment(const char* name, int otherwise) {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(name, &ok);
    return ok && ms > 0 ? ms : otherwise;
}

} // namespace

int timeoutFromEnvironment() {
    return msFromEnvironment("LISTAVO_LOG_TIMEOUT_MS", DefaultTimeoutMs);
}

int pausaFromEnvironment() {
    return msFromEnvironment("LISTAVO_LOG_PAUSA_MS", DefaultPausaMs);
}

bool pedeEspera(const QString& report) {
    const qsizetype sep = report.indexOf(report::Separador);
    return sep >= 0 && report.mid(sep + 1).startsWith(QLatin1String(report::texto::Espera.data(),
                                                                    qsizetype(report::texto::Espera.size())));
}

int adiamentoFromEnvironment() {
    return msFromEnvironment("LISTAVO_LOG_ADIAMENTO_MS", DefaultAdiamentoMs);
}

QString respostaDe(const QString& report) {
    const qsizetype sep = report.indexOf(report::Separador);
    const QLatin1String erro(report::texto::Erro.data(), qsizetype(report::texto::Erro.size()));
    if (report.startsWith(report::Sucesso) || sep < 0 || !report.mid(sep + 1).startsWith(erro)) return {};
    return report.mid(sep + 1 + erro.size());
}

QString lateMark() {
    return QStringLiteral(" (resposta recebida após o tempo limite)");
}
QString strayMark() {
    return QStringLiteral(" (resposta sem envio correspondente)");
}

Ritmo ritmoDasLinhas(const QStringList& configLines) {
    return {linhaNumero(configLines, 8), linhaNumero(configLines, 9)};
}

qint64 proximoInicio(const QList<qint64>& inicios, qint64 agora, const Ritmo& ritmo) {
    qint64 quando = agora;
    if (!inicios.isEmpty() && ritmo.intervaloSeg > 0)
        quando = std::max(quando, inicios.last() + qint64(ritmo.intervaloSeg) * 1000);
    if (ritmo.maximoHora > 0 && inicios.size() >= ritmo.maximoHora)
        quando = std::max(quando, inicios.at(inicios.size() - ritmo.maximoHora) + Hora);
    return quando;
}

Recusa recusaDe(const QString& report) {
    const qsizetype sep = report.indexOf(report::Separador);
    if (report.startsWith(report::Sucesso) || sep < 0) return Recusa::Nenhuma;
    static const QRegularExpression reply(QStringLiteral("^ERRO: ([45])\\d\\d(?:[ -]|$)"));
    const QRegularExpressionMatch m = reply.match(report.mid(sep + 1));
    if (!m.hasMatch()) return Recusa::Nenhuma;
    return m.captured(1) == QLatin1String("4") ? Recusa::Temporaria : Recusa::Permanente;
}

bool recusaDaCaixa(const QString& resposta) {
    static const QRegularExpression reply(QStringLiteral("^(5\\d\\d)(?:[ -](5\\.\\d{1,3}\\.\\d{1,3}))?"));
    const QRegularExpressionMatch m = reply.match(resposta.trimmed());
    if (!m.hasMatch()) return false;
    const QString enhanced = m.captured(2);
    if (!enhanced.isEmpty()) return enhanced.startsWith(QLatin1String("5.1.")) || enhanced == QLatin1String("5.2.1");
    const QString code = m.captured(1);
    return code == QLatin1String("550") || code == QLatin1String("551") || code == QLatin1String("553");
}

QueueRun::QueueRun(Starter startSender, QObject* parent)
    : QObject(parent), m_start(std::move(startSender)),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    Timer_Espera.setSingleShot(true);
    Timer_Espera.setInterval(DefaultTimeoutMs);
    connect(&Timer_Espera, &QTimer::timeout, this, &QueueRun::Timer_EsperaTimer);
    m_pausa.setSingleShot(true);
    connect(&m_pausa, &QTimer::timeout, this, [this] {
        Enviar_Proximo();
        checkFinished();
    });
    m_status = QStringLiteral("Não há e-mails na lista de envio");
}

void QueueRun::start(const QStringList& lines, bool doArquivo) {
    // A sender of an earlier run we still wait for may report later; it is logged, not counted.
    if (m_hasInFlight) m_timedOut << Abandonado{m_inFlight, m_inFlightPid, -1};
    for (Abandonado& a : m_timedOut)
        a.entrada = -1;
    Timer_Espera.stop();
    m_pausa.stop();
    m_hasInFlight = false;
    m_inFlight.clear();
    m_inFlightPid = 0;
    m_naoAntes = 0;
    m_motivoEspera.clear();
    m_adiadas.clear();
    m_respostaLimite.clear();

    m_entradas.clear();
    m_ordem.clear();
    for (const QString& l : lines) {
        const QStringList args = splitWindowsArguments(l);
        m_ordem << int(m_entradas.size());
        m_entradas << Entrada{l, args.value(0)};
        if (doArquivo) m_entradas.last().numero = int(m_entradas.size());
    }
    m_lista = lines;
    emit listChanged(m_lista);
    m_total = int(lines.size());
    m_erro = 0;
    m_certo = 0;
    logNaoEnviados();
    m_finishedSent = false;
    // Set before the first step so that a list that ends during the start still gets its final
    // status instead of a stale "Enviando ...".
    mudar_status = true;
    Enviar_Proximo();
    Atualiza_Resumo();
    checkFinished();
}

void QueueRun::Enviar_Proximo() {
    for (;;) {
        trazAdiados(m_clock());
        emit cancelAvailableChanged(cancelAvailable());
        if (m_lista.isEmpty() && !m_adiadas.isEmpty()) {
            // Only recipients asked to be tried later are left: wait for the first of them.
            const qint64 agora = m_clock();
            qint64 quando = m_adiadas.first().quando;
            for (const Adiado& a : std::as_const(m_adiadas))
                quando = std::min(quando, a.quando);
            if (m_prepara) m_prepara({}, 0);
            if (mudar_status)
                setStatus(
                    QStringLiteral("Aguardando até %1 para enviar de novo %2 e-mail(s) que o servidor do "
                                   "destinatário pediu para tentar mais tarde")
                        .arg(momento(quando))
                        .arg(m_adiadas.size()),
                    Cor::Navy);
            m_pausa.start(int(std::clamp<qint64>(quando - agora, 1, 24 * Hora)));
            return;
        }
        if (m_lista.isEmpty()) {
            if (m_prepara) m_prepara({}, 0);
            if (mudar_status) {
                if (m_total == 0)
                    setStatus(QStringLiteral("Não há e-mails na lista de envio"), Cor::Navy);
                else
                    setStatus(QStringLiteral("Fim do envio de e-mails"), Cor::Verde);
                mudar_status = false;
            }
            return;
        }
        const QStringList args = splitWindowsArguments(m_lista.first());
        if (naoEndereco(args.value(0))) {
            removeFirst();
            continue;
        }
        if (!args.isEmpty() && !args.first().isEmpty()) {
            const qint64 agora = m_clock();
            const qint64 ritmo = proximoInicio(m_inicios, agora, m_ritmo);
            const qint64 quando = std::max(ritmo, m_naoAntes);
            if (quando > agora) {
                QString motivo;
                if (m_naoAntes >= ritmo && !m_motivoEspera.isEmpty())
                    motivo = m_motivoEspera;
                else if (m_naoAntes >= ritmo)
                    motivo = QStringLiteral("nova tentativa após recusa temporária");
                else if (m_ritmo.intervaloSeg > 0 && !m_inicios.isEmpty() &&
                         ritmo == m_inicios.last() + qint64(m_ritmo.intervaloSeg) * 1000)
                    motivo = QStringLiteral("intervalo entre e-mails");
                else
                    motivo = QStringLiteral("máximo de %1 por hora").arg(m_ritmo.maximoHora);
                if (mudar_status)
                    setStatus(QStringLiteral("Aguardando até %1 para enviar o e-mail de número %2 (%3)")
                                  .arg(momento(quando))
                                  .arg(m_total - m_lista.size() - m_adiadas.size() + 1)
                                  .arg(motivo),
                              Cor::Navy);
                m_pausa.start(int(std::min<qint64>(quando - agora, 24 * Hora)));
                return;
            }
            if (mudar_status)
                setStatus(QStringLiteral("Enviando e-mail de número %1").arg(m_erro + m_certo + 1),
                          Cor::Navy);
            m_naoAntes = 0;
            m_motivoEspera.clear();
            m_hasInFlight = true;
            m_inFlight = args.first();
            m_inicios << agora;
            // Only the last start (the interval) and the last maximoHora of the hour (the cap) count.
            while (m_inicios.size() > std::max(1, m_ritmo.maximoHora) ||
                   (m_inicios.size() > 1 && m_inicios.first() <= agora - Hora))
                m_inicios.removeFirst();
            // The wait counts from this start; armed first so a report can never find it idle.
            Timer_Espera.start();
            m_inFlightPid = m_start(args, linhaAtual());
            preparaProximo();
            return;
        }
        // A line that gives the sender no address (empty or only blanks) cannot be sent.
        Adiciona_no_Log(Log::Erro, QStringLiteral("E-mail não informado."));
        removeFirst();
    }
}

void QueueRun::logNaoEnviados() {
    for (const QString& l : std::exchange(m_naoEnviados, {})) {
        const spool::Marcado m = spool::leLinhaMarcada(l);
        emit lineAdded(Log::Erro, m.endereco);
        if (!m.texto.isEmpty()) emit lineAdded(Log::Erro, m.texto);
        ++m_erro;
        ++m_total;
    }
}

QString QueueRun::recusaAntes(const QString& address) {
    // Never handed to `email`: a "§" in front or a "£" inside would change how its report reads
    // (a failure taken for a success), and an address over SMTP's limits cannot be sent at all.
    // Other lines go to `email` as they always did; it reports them.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const bool marca = address.startsWith(report::Sucesso) || address.contains(report::Separador);
    const bool longo = at >= 0 && (address.left(at).toUtf8().size() > spool::MaxParteLocal ||
                                   address.mid(at + 1).toUtf8().size() > spool::MaxDominio);
    return marca || longo ? spool::motivoNaoEndereco(address) : QString();
}

void QueueRun::preparaProximo() {
    if (!m_prepara) return;
    const QStringList args = m_lista.size() > 1 ? splitWindowsArguments(m_lista.at(1)) : QStringList{};
    if (args.value(0).isEmpty() || !recusaAntes(args.first()).isEmpty()) {
        m_prepara({}, 0);
        return;
    }
    const int proxima = m_ordem.value(1, -1);
    m_prepara(args, proxima >= 0 && proxima < m_entradas.size() ? m_entradas.at(proxima).numero : 0);
}

bool QueueRun::naoEndereco(const QString& address) {
    const QString motivo = recusaAntes(address);
    if (motivo.isEmpty()) return false;
    emit lineAdded(Log::Erro, address);
    emit lineAdded(Log::Erro, motivo);
    ++m_erro;
    Atualiza_Resumo();
    return true;
}

void QueueRun::Atualiza_Resumo() {
    if (mudar_status && !m_pausa.isActive())
        setStatus(QStringLiteral("Enviando e-mail de número %1").arg(m_certo + m_erro + 1), Cor::Navy);
    emit countersChanged(m_certo, m_erro);
}

void QueueRun::Adiciona_no_Log(Log log, const QString& msg) {
    write(log, msg);
    if (log == Log::Sucesso)
        ++m_certo;
    else
        ++m_erro;
    Atualiza_Resumo();
}

void QueueRun::write(Log log, const QString& msg) {
    for (const QString& line : msg.split(report::Separador))
        emit lineAdded(log, line);
}

bool QueueRun::names(const QString& text, const QString& address) const {
    return text == report::success(address) || text.startsWith(address + report::Separador);
}

bool QueueRun::alive(const Abandonado& a) const {
    return !m_alive || a.pid <= 0 || m_alive(a.pid);
}

void QueueRun::closeInFlight() {
    Timer_Espera.stop();
    m_hasInFlight = false;
    m_inFlight.clear();
    m_inFlightPid = 0;
}

void QueueRun::registra(int entrada, bool ok, const QString& text) {
    if (entrada < 0 || entrada >= m_entradas.size()) return;
    Entrada& e = m_entradas[entrada];
    if (ok) {
        e.resultado = Resultado::Enviado;
    } else if (e.resultado != Resultado::Enviado) {
        e.resultado = recusaDe(text) == Recusa::Permanente ? Resultado::Recusado : Resultado::Falhou;
        if (e.resultado == Resultado::Recusado)
            e.resposta = text.mid(text.indexOf(report::Separador) + 1).remove(QRegularExpression("^ERRO: "));
    }
}

void QueueRun::WMCopyData(const QString& text) {
    const report::Parsed parsed = report::parse(text);
    const bool namesRecipient = parsed.ok || text.contains(report::Separador);
    const Log log = parsed.ok ? Log::Sucesso : Log::Erro;
    const QString logged = parsed.ok ? text.mid(1) : text;

    // Senders given up on come first: they were started earlier, so a report that names their
    // address (the same address may be on the list twice) or names nobody is theirs while they
    // live. One that has ended can no longer report.
    m_timedOut.removeIf([this](const Abandonado& a) { return !alive(a); });
    qsizetype late = -1;
    if (namesRecipient) {
        for (qsizetype i = 0; i < m_timedOut.size() && late < 0; ++i)
            if (names(text, m_timedOut.at(i).endereco)) late = i;
    } else if (!m_timedOut.isEmpty()) {
        late = 0;
    }

    // The report of the sender we wait for: one that names its address, or one that names
    // nobody (those come from a sender that could not even start its work).
    if (late < 0 && m_hasInFlight && (!namesRecipient || names(text, m_inFlight))) {
        const int entrada = atual();
        const bool active = entrada >= 0 && entrada < m_entradas.size();
        if (active && !m_lista.isEmpty() && pedeEspera(text)) {
            closeInFlight();
            pausaPeloServidor(text);
            return;
        }
        const QString resposta = respostaDe(text);
        const auto acao = report::respostas::acaoDe(resposta.toStdString());
        if (active && !m_lista.isEmpty() && acao == report::respostas::Acao::LimiteDiario) {
            closeInFlight();
            paraPeloLimite(resposta);
            checkFinished();
            return;
        }
        if (active && !m_lista.isEmpty() && acao == report::respostas::Acao::MaisTarde &&
            m_entradas[entrada].adiamentos < MaxAdiamentos) {
            ++m_entradas[entrada].adiamentos;
            closeInFlight();
            adia();
            Enviar_Proximo();
            checkFinished();
            return;
        }
        if (active && !m_lista.isEmpty() && recusaDe(text) == Recusa::Temporaria &&
            acao != report::respostas::Acao::MaisTarde && !m_entradas[entrada].repetido) {
            // A temporary refusal is tried once more after the interval before it counts.
            m_entradas[entrada].repetido = true;
            closeInFlight();
            m_naoAntes = m_clock() + qint64(m_ritmo.intervaloSeg) * 1000;
            Enviar_Proximo();
            return;
        }
        closeInFlight();
        if (active) registra(entrada, parsed.ok, text);
        removeFirst();
        Enviar_Proximo();
        Adiciona_no_Log(log, logged);
        checkFinished();
        return;
    }

    // Anything else must not close the recipient in progress. It is still shown, marked.
    QStringList lines = logged.split(report::Separador);
    lines.first() += late >= 0 ? lateMark() : strayMark();
    for (const QString& line : std::as_const(lines))
        emit lineAdded(log, line);

    if (late >= 0) {
        const Abandonado a = m_timedOut.takeAt(late);
        if (a.entrada >= 0) {
            // The recipient was counted as a failure at its time-out; it was delivered after all.
            if (parsed.ok) {
                --m_erro;
                ++m_certo;
            }
            registra(a.entrada, parsed.ok, text);
        }
    }
    Atualiza_Resumo();
}

void QueueRun::pausaPeloServidor(const QString& text) {
    // The server will refuse every message for a while: the whole run waits, and this recipient,
    // still at the head of the list, is sent again afterwards. Nothing is counted meanwhile.
    const QString resposta =
        text.mid(text.indexOf(report::Separador) + 1 + qsizetype(report::texto::Espera.size()));
    m_naoAntes = m_clock() + m_pausaMs;
    m_motivoEspera = QStringLiteral("o servidor pediu uma pausa: ") + resposta;
    Enviar_Proximo();
}

void QueueRun::adia() {
    // Its mailbox, not the server, said "not now": the others go meanwhile.
    const int entrada = atual();
    removeFirst();
    m_adiadas << Adiado{entrada, m_clock() + m_adiamentoMs};
}

void QueueRun::trazAdiados(qint64 agora) {
    if (m_adiadas.isEmpty() || m_naoAntes > agora) return;
    int posicao = 0;
    bool mudou = false;
    for (qsizetype i = 0; i < m_adiadas.size();) {
        if (m_adiadas.at(i).quando > agora) {
            ++i;
            continue;
        }
        const int entrada = m_adiadas.takeAt(i).entrada;
        m_lista.insert(posicao, m_entradas.at(entrada).linha);
        m_ordem.insert(posicao, entrada);
        ++posicao;
        mudou = true;
    }
    if (mudou) emit listChanged(m_lista);
}

void QueueRun::paraPeloLimite(const QString& resposta) {
    // Every further message would be refused the same way until the provider's day turns: the
    // run stops, and what it did not send waits for "Reenviar falhas", counted neither as sent
    // nor as failed.
    int n = 0;
    auto marca = [&](int entrada) {
        if (entrada < 0 || entrada >= m_entradas.size() ||
            m_entradas.at(entrada).resultado != Resultado::Pendente)
            return;
        m_entradas[entrada].resultado = Resultado::Limite;
        ++n;
    };
    for (const int e : std::as_const(m_ordem))
        marca(e);
    for (const Adiado& a : std::as_const(m_adiadas))
        marca(a.entrada);
    esvazia();
    m_respostaLimite = resposta;
    emit lineAdded(Log::Erro, QStringLiteral("Envio interrompido pelo provedor: ") + resposta);
    emit lineAdded(Log::Erro, QStringLiteral("%1 e-mail(s) não enviados (limite diário do provedor); use "
                                             "\"Reenviar falhas\" depois que o provedor renovar o limite.")
                                  .arg(n));
    if (mudar_status) {
        setStatus(QStringLiteral("Envio interrompido: limite diário do provedor (%1 não enviados)").arg(n),
                  Cor::Vermelho);
        mudar_status = false;
    }
    emit countersChanged(m_certo, m_erro);
}

int QueueRun::naoEnviadosPorLimite() const {
    return int(std::count_if(m_entradas.begin(), m_entradas.end(),
                             [](const Entrada& e) { return e.resultado == Resultado::Limite; }));
}

int QueueRun::linhaAtual() const {
    // The sender finds this recipient's values by its row; a row that is not known is left out and
    // the sender looks the recipient up by address.
    const int entrada = atual();
    return entrada >= 0 && entrada < m_entradas.size() ? m_entradas.at(entrada).numero : 0;
}

void QueueRun::Timer_EsperaTimer() {
    Timer_Espera.stop();
    if (m_lista.isEmpty()) {
        // Cancelled meanwhile; a report may still come and is then logged and counted.
        checkFinished();
        return;
    }
    Adiciona_no_Log(Log::Erro,
                    QStringLiteral("Timeout - Sem resposta do envio de e-mail para ") + m_lista.first());
    registra(atual(), false, QString());
    if (m_hasInFlight) m_timedOut << Abandonado{m_inFlight, m_inFlightPid, atual()};
    m_hasInFlight = false;
    m_inFlight.clear();
    m_inFlightPid = 0;
    removeFirst();
    Enviar_Proximo();
    checkFinished();
}

void QueueRun::esvazia() {
    // Nothing more starts: not the one loaded ahead, not the one waited for, none tried later.
    if (m_prepara) m_prepara({}, 0);
    m_pausa.stop();
    m_lista.clear();
    m_ordem.clear();
    m_adiadas.clear();
    m_naoAntes = 0;
    m_motivoEspera.clear();
    emit listChanged(m_lista);
    emit cancelAvailableChanged(false);
}

void QueueRun::cancel() {
    esvazia();
    if (mudar_status) {
        setStatus(QStringLiteral("Envio de e-mails cancelado."), Cor::Vermelho);
        mudar_status = false;
    }
    checkFinished();
}

void QueueRun::checkFinished() {
    if (m_finishedSent || !finished()) return;
    m_finishedSent = true;
    emit runFinished();
}

namespace {

// The addresses of `chaves` (in lower case) that a delivered line names. Asked for the failures
// only, so that the end of a long run does not copy every delivered address.
template <class Entradas, class Entregue>
QSet<QString> entreguesEntre(const Entradas& entradas, const QSet<QString>& chaves, Entregue entregue) {
    QSet<QString> out;
    if (chaves.isEmpty()) return out;
    for (const auto& e : entradas)
        if (entregue(e))
            if (const QString chave = e.endereco.toLower(); chaves.contains(chave)) out << chave;
    return out;
}

} // namespace

QStringList QueueRun::linhasParaReenviar(bool permanentes) const {
    const auto falhou = [permanentes](const Entrada& e) {
        return e.resultado == Resultado::Falhou || e.resultado == Resultado::Limite ||
               (permanentes && e.resultado == Resultado::Recusado);
    };
    QSet<QString> falhas;
    for (const Entrada& e : m_entradas)
        if (falhou(e)) falhas << e.endereco.toLower();
    const QSet<QString> entregues = entreguesEntre(
        m_entradas, falhas, [](const Entrada& e) { return e.resultado == Resultado::Enviado; });
    QSet<QString> vistos;
    QStringList out;
    for (const Entrada& e : m_entradas) {
        if (!falhou(e)) continue;
        const QString chave = e.endereco.toLower();
        if (entregues.contains(chave) || vistos.contains(chave)) continue;
        vistos << chave;
        out << e.linha;
    }
    return out;
}

QStringList QueueRun::recusasPermanentes() const {
    QStringList out;
    for (const RecusaPermanente& r : recusasComResposta())
        out << r.endereco;
    return out;
}

QList<QueueRun::RecusaPermanente> QueueRun::recusasComResposta() const {
    QSet<QString> recusadas;
    for (const Entrada& e : m_entradas)
        if (e.resultado == Resultado::Recusado) recusadas << e.endereco.toLower();
    const QSet<QString> entregues = entreguesEntre(
        m_entradas, recusadas, [](const Entrada& e) { return e.resultado == Resultado::Enviado; });
    QSet<QString> vistos;
    QList<RecusaPermanente> out;
    for (const Entrada& e : m_entradas) {
        if (e.resultado != Resultado::Recusado) continue;
        const QString chave = e.endereco.toLower();
        if (entregues.contains(chave) || vistos.contains(chave)) continue;
        vistos << chave;
        out << RecusaPermanente{e.endereco, e.resposta};
    }
    return out;
}

void QueueRun::setStatus(const QString& text, Cor cor) {
    m_status = text;
    m_statusCor = cor;
    emit statusChanged(text, cor);
}

void QueueRun::removeFirst() {
    if (m_lista.isEmpty()) return;
    m_lista.removeFirst();
    if (!m_ordem.isEmpty()) m_ordem.removeFirst();
    emit listChanged(m_lista);
}

} // namespace runner
