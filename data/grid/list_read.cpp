#include "data/grid/list_read.h"

#include "data/aguardando.h"
#include "data/grid/list_pack.h"

#include <firebird/Interface.h>

#include "data/grid/entrada_suspensa.h"
#include "data/primeiro_uso.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>

namespace listread {

namespace {

// One thread for the long calls, kept for the program's life: a thread made per call costs more
// than a quick call itself (the engine sets each new thread up). Owned by the application object,
// so that it ends before the engine is stopped at exit.
class Trabalhador : public QObject {
public:
    explicit Trabalhador(QObject* dono) : QObject(dono), m_thread([this] { roda(); }) {}
    ~Trabalhador() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fim = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    // Queues a job; its future is ready when it has run.
    std::future<void> poe(const std::function<void()>* trabalho, std::exception_ptr* erro) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fila.push_back({trabalho, erro, std::promise<void>()});
        std::future<void> f = m_fila.back().feito.get_future();
        m_cv.notify_all();
        return f;
    }

private:
    struct Job {
        const std::function<void()>* trabalho;
        std::exception_ptr* erro;
        std::promise<void> feito;
    };
    void roda() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cv.wait(lock, [this] { return m_fim || !m_fila.empty(); });
                if (m_fila.empty()) return;
                job = std::move(m_fila.front());
                m_fila.pop_front();
            }
            try {
                (*job.trabalho)();
            } catch (...) {
                *job.erro = std::current_exception();
            }
            job.feito.set_value();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_fila;
    bool m_fim = false;
    std::thread m_thread; // last: starts once the rest is built
};

Trabalhador* trabalhador() {
    static QPointer<Trabalhador> t;
    return primeiroUso(t, [] { return new Trabalhador(QCoreApplication::instance()); });
}

} // namespace

void esperaPintando(QEventLoop& espera) {
    EntradaSuspensa suspensa;
    const bool cursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (cursor) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    espera.exec();
    if (cursor) QGuiApplication::restoreOverrideCursor();
}

void executaAParte(const std::function<void()>& trabalho) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        trabalho();
        return;
    }
    std::exception_ptr erro;
    std::future<void> pronto = trabalhador()->poe(&trabalho, &erro);
    if (pronto.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready) {
        const db::AguardaTrabalho aguardando;
        // A job queued behind another (a list opened by an event handled during this wait) waits
        // here too, painting.
        QEventLoop espera;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, &espera, [&] {
            if (pronto.wait_for(std::chrono::seconds(0)) == std::future_status::ready) espera.quit();
        });
        vigia.start(10);
        esperaPintando(espera);
    }
    pronto.wait();
    if (erro) std::rethrow_exception(erro);
}

Leitura::Leitura(Pedido pedido, QObject* parent) : QObject(parent), m_pedido(std::move(pedido)) {
    m_thread = std::thread([this] { roda(); });
}

Leitura::~Leitura() {
    cancela();
    if (m_thread.joinable()) m_thread.join();
}

void Leitura::cancela() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_parar = true;
    if (!m_anexo) return;
    // The statement running on the reading attachment stops with an error at once.
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::CheckStatusWrapper st(master->getStatus());
    m_anexo->cancelOperation(&st, fb_cancel_raise);
    st.dispose();
}

void Leitura::roda() {
    // What goes back to the window goes through queued calls on this object: they are dropped
    // with it, and the thread is joined before that.
    auto entrega = [this](QByteArray dados, QVector<qsizetype> inicios) {
        QMetaObject::invokeMethod(
            this, [this, d = std::move(dados), i = std::move(inicios)] { emit lote(d, i); },
            Qt::QueuedConnection);
    };
    auto termina = [this](bool completa, const QString& erro) {
        if (m_parar) return;
        QMetaObject::invokeMethod(
            this, [this, completa, erro] { emit fim(completa, erro); }, Qt::QueuedConnection);
    };

    db::Database base;
    base.databaseName = m_pedido.banco;
    base.login = m_pedido.login;
    try {
        base.connect();
    } catch (const db::Error&) {
        termina(false, QString()); // the list reads on by itself
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_anexo = base.attachment();
        if (m_parar) {
            m_anexo = nullptr;
            return;
        }
    }
    auto soltaAnexo = [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_anexo = nullptr;
    };

    for (const QString& sql : m_pedido.sqls) {
        if (m_parar) break;
        db::Transaction tra(base);
        db::Query q(tra, sql);
        // Phase 1: the rows already read must come back as they are.
        bool confere = false;
        try {
            confere = listpack::abreERepete(q, m_pedido.parametros, m_pedido.campos, m_pedido.lidas,
                                             m_pedido.inicios);
        } catch (const db::Error&) {
            confere = false; // a statement that does not fit: the next one is tried
        }
        if (!confere) continue;
        m_pedido.lidas = QByteArray(); // not needed any more
        m_pedido.inicios = QVector<qsizetype>();

        // Phase 2: the rest, in batches small enough to keep the window's appends short.
        QByteArray dados;
        QVector<qsizetype> inicios;
        QElapsedTimer desde;
        desde.start();
        QString erro;
        try {
            while (q.next()) {
                inicios.push_back(dados.size());
                for (int i = 0; i < m_pedido.campos; ++i)
                    listpack::pack(dados, q.value(i));
                // Small batches: a batch is held twice (here and in the list) until it is taken.
                if (dados.size() >= (1 << 20) || (inicios.size() >= 256 && desde.elapsed() >= 50)) {
                    entrega(std::move(dados), std::move(inicios));
                    dados = QByteArray();
                    inicios = QVector<qsizetype>();
                    desde.restart();
                }
            }
            q.close();
            tra.commit();
        } catch (const db::Error& e) {
            erro = e.text();
        }
        if (!inicios.isEmpty()) entrega(std::move(dados), std::move(inicios));
        soltaAnexo();
        termina(erro.isEmpty(), erro);
        return;
    }
    soltaAnexo();
    termina(false, QString());
}

} // namespace listread
