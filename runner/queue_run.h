#pragma once
// The run over one recipient list: one sender at a time, a time limit per recipient, the pace
// between senders, the two logs, the counters and the status line. No widgets here; the log
// window shows what this reports.
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace runner {

enum class Log { Sucesso, Erro };
enum class Cor { Navy, Verde, Vermelho };

inline constexpr int DefaultTimeoutMs = 240000;
// LISTAVO_LOG_TIMEOUT_MS when set to a positive number (used by tests), else 240000.
int timeoutFromEnvironment();

// How long the whole run waits when the server asks to slow down: LISTAVO_LOG_PAUSA_MS when set
// to a positive number (used by tests), else ten minutes.
inline constexpr int DefaultPausaMs = 600000;
int pausaFromEnvironment();
// A report of a sender whose server asked to slow down (421, or a 4.7.x rate limit).
bool pedeEspera(const QString& report);

// How long a recipient whose mailbox asked to be tried later (greylisting, its own receiving
// rate) waits before it is sent again, while the run goes on with the others:
// LISTAVO_LOG_ADIAMENTO_MS when set to a positive number (used by tests), else five minutes. After
// MaxAdiamentos such answers it counts as a temporary failure.
inline constexpr int DefaultAdiamentoMs = 300000;
inline constexpr int MaxAdiamentos = 3;
int adiamentoFromEnvironment();
// The server's reply a failure report carries (after "ERRO: "); empty for any other report.
QString respostaDe(const QString& report);

// Marks added to reports that do not belong to the recipient in progress.
QString lateMark();
QString strayMark();

// How fast senders may follow each other: at least `intervaloSeg` seconds from one start to the
// next, at most `maximoHora` starts in any hour. 0 means no limit.
struct Ritmo {
    int intervaloSeg = 0;
    int maximoHora = 0;
};
// Lines 9 and 10 of the account file (after its eight account lines); missing or unreadable
// lines mean 0.
Ritmo ritmoDasLinhas(const QStringList& configLines);
// The earliest moment (ms since the epoch) the next sender may start, given the start moments of
// the senders so far (ascending). Never earlier than `agora`.
qint64 proximoInicio(const QList<qint64>& inicios, qint64 agora, const Ritmo& ritmo);

// What a failure text says of the server's answer: a 4xx reply is temporary, a 5xx permanent.
enum class Recusa { Nenhuma, Temporaria, Permanente };
Recusa recusaDe(const QString& report);
// Whether a permanent refusal's reply says the mailbox itself is bad (no such user or domain, a
// disabled mailbox) rather than something of the sender or the message (a login, a policy):
// enhanced code 5.1.x or 5.2.1, or, without one, 550, 551 or 553. Only those are offered for the
// opt-out list, so a refused login or sender never offers the whole list.
bool recusaDaCaixa(const QString& resposta);

class QueueRun : public QObject {
    Q_OBJECT
public:
    // startSender receives the arguments for one `email` run and the recipient's row of the list
    // file (from 1; 0 when unknown, as in a resend), and returns its process id (0 when unknown or
    // not started).
    using Starter = std::function<qint64(const QStringList& arguments, int linha)>;
    // Whether the process of a given id still runs.
    using Alive = std::function<bool(qint64 pid)>;
    explicit QueueRun(Starter startSender, QObject* parent = nullptr);
    // Told, after each start, the line that comes next (arguments and row), so that its sender
    // may load meanwhile; empty arguments: nothing comes next (or the run was cancelled).
    using Preparer = std::function<void(const QStringList& arguments, int linha)>;
    void setStarter(Starter startSender) { m_start = std::move(startSender); }
    void setPreparer(Preparer prepare) { m_prepara = std::move(prepare); }

    void setTimeoutMs(int ms) { Timer_Espera.setInterval(ms); }
    void setPausaMs(int ms) { m_pausaMs = ms; }
    void setAdiamentoMs(int ms) { m_adiamentoMs = ms; }
    int timeoutMs() const { return Timer_Espera.interval(); }
    // Without a check every given-up sender counts as alive until it reports.
    void setAliveCheck(Alive alive) { m_alive = std::move(alive); }
    void setRitmo(const Ritmo& ritmo) { m_ritmo = ritmo; }
    Ritmo ritmo() const { return m_ritmo; }
    // The clock for the pace (ms since the epoch); tests may replace it.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // Lines the spool's writer left out ("<address>£<reason>"): the next start() shows them under
    // the e-mails not sent, each counted as a failure and in the total, and sends none of them.
    void setNaoEnviados(const QStringList& lines) { m_naoEnviados = lines; }
    // The start of the run with the loaded recipient lines. `doArquivo`: the lines are those of
    // the list file in its order, so each sender is told its row of the values file.
    void start(const QStringList& lines, bool doArquivo = true);
    // "Cancelar Envio".
    void cancel();
    // A result report as received (text up to its first null).
    void WMCopyData(const QString& text);

    int total() const { return m_total; }
    int certo() const { return m_certo; }
    int erro() const { return m_erro; }
    bool mudarStatus() const { return mudar_status; }
    const QStringList& lista() const { return m_lista; }
    QString status() const { return m_status; }
    Cor statusCor() const { return m_statusCor; }
    bool cancelAvailable() const { return !m_lista.isEmpty() || !m_adiadas.isEmpty(); }
    bool waiting() const { return Timer_Espera.isActive(); }
    // Waiting for the pace (or for the retry of a temporary refusal) before the next start.
    bool pausing() const { return m_pausa.isActive(); }
    // The address given to the sender we wait for; empty when none.
    QString inFlight() const { return m_inFlight; }
    // Recipients whose mailbox asked to be tried later, waiting for their turn to come again.
    int adiados() const { return int(m_adiadas.size()); }
    // Over: nothing left to start and no sender we wait for.
    bool finished() const { return m_lista.isEmpty() && m_adiadas.isEmpty() && !waiting() && !pausing(); }

    // The lines of this run whose failure no success answered (once each, in list order):
    // temporary failures, the recipients a provider's daily limit left unsent, and permanent
    // refusals too when `permanentes`.
    QStringList linhasParaReenviar(bool permanentes) const;
    // The recipients the provider's daily limit left unsent (the run stopped there); the reply
    // that said so.
    int naoEnviadosPorLimite() const;
    QString respostaDoLimite() const { return m_respostaLimite; }
    // The addresses refused permanently and not delivered by any other line.
    QStringList recusasPermanentes() const;
    struct RecusaPermanente {
        QString endereco, resposta; // the server's reply, without "ERRO: "
    };
    // The same, each with the reply that refused it.
    QList<RecusaPermanente> recusasComResposta() const;

signals:
    void lineAdded(runner::Log log, const QString& line);
    void statusChanged(const QString& text, runner::Cor cor);
    void countersChanged(int certo, int erro);
    void listChanged(const QStringList& lista);
    void cancelAvailableChanged(bool available);
    // The run has nothing more to start or wait for (also after a cancel).
    void runFinished();

private:
    // Limite: not sent, since the provider's daily limit stopped the run (neither sent nor failed).
    enum class Resultado { Pendente, Enviado, Falhou, Recusado, Limite };
    struct Entrada {
        QString linha, endereco;
        Resultado resultado = Resultado::Pendente;
        bool repetido = false; // a temporary refusal was already tried again
        int adiamentos = 0;    // times its mailbox asked to be tried later
        int numero = 0;        // row in the list file (from 1); 0 when unknown
        QString resposta;      // the failure's text, for a permanent refusal
    };
    struct Abandonado {
        QString endereco;
        qint64 pid = 0;
        int entrada = -1; // index into m_entradas, -1 when from an earlier run
    };

    void Enviar_Proximo();
    void Atualiza_Resumo();
    void Adiciona_no_Log(Log log, const QString& msg);
    void Timer_EsperaTimer();

    void write(Log log, const QString& msg);
    void logNaoEnviados();
    // Logs and counts a recipient that must not reach `email`; true when it is one.
    bool naoEndereco(const QString& address);
    // Why `email` must never have this address ("" when it may).
    static QString recusaAntes(const QString& address);
    void preparaProximo();
    void setStatus(const QString& text, Cor cor);
    void removeFirst();
    bool names(const QString& text, const QString& address) const;
    bool alive(const Abandonado& a) const;
    void closeInFlight();
    void checkFinished();
    void registra(int entrada, bool ok, const QString& text);
    void pausaPeloServidor(const QString& text);
    // The recipient in progress goes to the end of the queue for a while.
    void adia();
    // Brings back, in front of the queue, the recipients whose wait is over.
    void trazAdiados(qint64 agora);
    // The provider's daily limit: nothing more is sent; what is left is kept for a resend.
    void paraPeloLimite(const QString& resposta);
    // Empties the queue (a cancel, a stop).
    void esvazia();
    int atual() const { return m_ordem.value(0, -1); }
    int linhaAtual() const;

    Starter m_start;
    Preparer m_prepara;
    Alive m_alive;
    std::function<qint64()> m_clock;
    QTimer Timer_Espera;
    QTimer m_pausa;
    Ritmo m_ritmo;
    QList<qint64> m_inicios;
    qint64 m_naoAntes = 0; // a retry waits until then
    QString m_motivoEspera; // why it waits until then, when the server asked for it
    int m_pausaMs = DefaultPausaMs;
    int m_adiamentoMs = DefaultAdiamentoMs;
    struct Adiado {
        int entrada = -1;
        qint64 quando = 0; // not before then (ms since the epoch)
    };
    QList<Adiado> m_adiadas;
    QString m_respostaLimite;
    QStringList m_lista;
    QList<int> m_ordem; // the entry of each line of m_lista
    QStringList m_naoEnviados;
    QList<Entrada> m_entradas;
    int m_total = 0;
    int m_certo = 0;
    int m_erro = 0;
    bool mudar_status = false;
    bool m_finishedSent = true;
    QString m_status;
    Cor m_statusCor = Cor::Navy;
    bool m_hasInFlight = false;
    QString m_inFlight;
    qint64 m_inFlightPid = 0;
    // Senders given up on after their time limit that may still report.
    QList<Abandonado> m_timedOut;
};

} // namespace runner
