#include "runner/queue_run.h"
#include "runner/cmdline.h"
#include "runner/report.h"

namespace runner {

int timeoutFromEnvironment() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("LISTAVO_LOG_TIMEOUT_MS", &ok);
    return ok && ms > 0 ? ms : DefaultTimeoutMs;
}

QString lateMark() {
    return QStringLiteral(" (resposta recebida após o tempo limite)");
}
QString strayMark() {
    return QStringLiteral(" (resposta sem envio correspondente)");
}

QueueRun::QueueRun(Starter startSender, QObject* parent) : QObject(parent), m_start(std::move(startSender)) {
    Timer_Espera.setSingleShot(true);
    Timer_Espera.setInterval(DefaultTimeoutMs);
    connect(&Timer_Espera, &QTimer::timeout, this, &QueueRun::Timer_EsperaTimer);
    m_status = QStringLiteral("Não há e-mails na lista de envio");
}

void QueueRun::start(const QStringList& lines) {
    m_lista = lines;
    emit listChanged(m_lista);
    m_total = int(lines.size());
    m_erro = 0;
    m_certo = 0;
    // Set before the first step so that a list that ends during the start still gets its final
    // status instead of a stale "Enviando ...".
    mudar_status = true;
    Enviar_Proximo();
    Atualiza_Resumo();
}

void QueueRun::Enviar_Proximo() {
    for (;;) {
        emit cancelAvailableChanged(!m_lista.isEmpty());
        if (m_lista.isEmpty()) {
            if (mudar_status) {
                if (m_total == 0)
                    setStatus(QStringLiteral("Não há e-mails na lista de envio"), Cor::Navy);
                else
                    setStatus(QStringLiteral("Fim do envio de e-mails"), Cor::Verde);
                mudar_status = false;
            }
            return;
        }
        if (mudar_status)
            setStatus(QStringLiteral("Enviando e-mail de número %1").arg(m_erro + m_certo + 1), Cor::Navy);

        const QStringList args = splitWindowsArguments(m_lista.first());
        if (!args.isEmpty() && !args.first().isEmpty()) {
            m_hasInFlight = true;
            m_inFlight = args.first();
            // The wait counts from this start; armed first so a report can never find it idle.
            Timer_Espera.start();
            m_start(args);
            return;
        }
        // A line that gives the sender no address (empty or only blanks) cannot be sent.
        Adiciona_no_Log(Log::Erro, QStringLiteral("E-mail não informado."));
        removeFirst();
    }
}

void QueueRun::Atualiza_Resumo() {
    if (mudar_status)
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

void QueueRun::WMCopyData(const QString& text) {
    const report::Parsed parsed = report::parse(text);
    const bool namesRecipient = parsed.ok || text.contains(report::Separador);
    const Log log = parsed.ok ? Log::Sucesso : Log::Erro;
    const QString logged = parsed.ok ? text.mid(1) : text;

    // The report of the sender we wait for: one that names its address, or one that names
    // nobody (those come from a sender that could not even start its work).
    if (m_hasInFlight && (!namesRecipient || names(text, m_inFlight))) {
        Timer_Espera.stop();
        m_hasInFlight = false;
        m_inFlight.clear();
        removeFirst();
        Enviar_Proximo();
        Adiciona_no_Log(log, logged);
        return;
    }

    // Anything else must not close the recipient in progress. It is still shown, marked.
    QStringList lines = logged.split(report::Separador);
    qsizetype late = -1;
    if (namesRecipient) {
        for (qsizetype i = 0; i < m_timedOut.size() && late < 0; ++i)
            if (names(text, m_timedOut.at(i))) late = i;
    } else if (!m_timedOut.isEmpty()) {
        late = m_timedOut.size(); // from one of the given-up senders, which one is unknown
    }
    lines.first() += late >= 0 ? lateMark() : strayMark();
    for (const QString& line : std::as_const(lines))
        emit lineAdded(log, line);

    if (late >= 0 && late < m_timedOut.size()) {
        m_timedOut.removeAt(late);
        // The recipient was counted as a failure at its time-out; it was delivered after all.
        if (parsed.ok) {
            --m_erro;
            ++m_certo;
        }
    }
    Atualiza_Resumo();
}

void QueueRun::Timer_EsperaTimer() {
    Timer_Espera.stop();
    if (m_lista.isEmpty())
        return; // cancelled meanwhile; a report may still come and is then logged and counted
    Adiciona_no_Log(Log::Erro,
                    QStringLiteral("Timeout - Sem resposta do envio de e-mail para ") + m_lista.first());
    if (m_hasInFlight) m_timedOut << m_inFlight;
    m_hasInFlight = false;
    m_inFlight.clear();
    removeFirst();
    Enviar_Proximo();
}

void QueueRun::cancel() {
    m_lista.clear();
    emit listChanged(m_lista);
    emit cancelAvailableChanged(false);
    if (mudar_status) {
        setStatus(QStringLiteral("Envio de e-mails cancelado."), Cor::Vermelho);
        mudar_status = false;
    }
}

void QueueRun::setStatus(const QString& text, Cor cor) {
    m_status = text;
    m_statusCor = cor;
    emit statusChanged(text, cor);
}

void QueueRun::removeFirst() {
    if (m_lista.isEmpty()) return;
    m_lista.removeFirst();
    emit listChanged(m_lista);
}

} // namespace runner
