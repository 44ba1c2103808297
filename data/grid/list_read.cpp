#include "data/grid/list_read.h"

#include "data/grid/list_pack.h"

#include <firebird/Interface.h>

#include <QElapsedTimer>
#include <cstring>

namespace listread {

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

    const int lidas = int(m_pedido.inicios.size());
    QByteArray linha;
    for (const QString& sql : m_pedido.sqls) {
        if (m_parar) break;
        db::Transaction tra(base);
        db::Query q(tra, sql);
        // Phase 1: the rows already read must come back as they are.
        bool confere = false;
        try {
            q.prepare();
            for (auto it = m_pedido.parametros.cbegin(); it != m_pedido.parametros.cend(); ++it)
                if (q.hasParam(it.key())) q.bind(it.key(), it.value());
            q.open();
            if (q.fieldCount() == m_pedido.campos) {
                confere = true;
                for (int r = 0; r < lidas && confere; ++r) {
                    if (!q.next()) {
                        confere = false;
                        break;
                    }
                    linha.clear();
                    for (int i = 0; i < m_pedido.campos; ++i)
                        listpack::pack(linha, q.value(i));
                    const qsizetype fim = r + 1 < lidas ? m_pedido.inicios[r + 1] : m_pedido.lidas.size();
                    const qsizetype inicio = m_pedido.inicios[r];
                    confere = linha.size() == fim - inicio &&
                              std::memcmp(linha.constData(), m_pedido.lidas.constData() + inicio,
                                          size_t(linha.size())) == 0;
                }
            }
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
