/*
 * Deletes contacts with their dependent rows inside the caller's transaction, in batches first and
 * one by one only where a batch fails. excluiContatos sorts the keys, cuts them into parts and
 * gives each to ExcluiLote, which tries excluiJuntos under one savepoint and otherwise calls
 * Exclui for each contact. The prepared queries are bound to the transaction given at construction
 * and reused from call to call, so that transaction must outlive the object.
 */
#include "contacts/exclusao_contatos.h"

#include <algorithm>
#include <vector>

namespace {

// Indexed by the same t as m_lote and m_faixa. The order is the order of deletion, so CONTATOS has
// to stay last.
const char* const kTabelas[3] = {"CONTATOS_TELEFONES", "CONTATOS_CATEGORIAS", "CONTATOS"};

// Callers read an empty string as success, so a blank database text is replaced by a fixed phrase.
QString mensagem(const db::Error& e) {
    return e.text().trimmed().isEmpty() ? QStringLiteral("erro do banco de dados") : e.text().trimmed();
}

} // namespace

Exclusao_Contatos::Exclusao_Contatos(db::Transaction& t)
    : m_t(t),
      m_telefones(std::make_unique<db::Query>(t, QStringLiteral("delete from CONTATOS_TELEFONES where "
                                                                "COD_CONTATO = :cod_contato"))),
      m_categorias(std::make_unique<db::Query>(t, QStringLiteral("delete from CONTATOS_CATEGORIAS where "
                                                                 "COD_CONTATO = :cod_contato"))),
      m_contato(std::make_unique<db::Query>(
          t, QStringLiteral("delete from CONTATOS where COD_CONTATO = :cod_contato"))) {}

Exclusao_Contatos::~Exclusao_Contatos() = default;

QString Exclusao_Contatos::Exclui(int codigo) {
    static const QString Ponto = QStringLiteral("EXCLUSAO_CONTATO");
    try {
        // In a try of its own: when the savepoint cannot be set there is nothing to return to, and
        // the rollback below must not run.
        m_t.savepoint(Ponto);
    } catch (const db::Error& e) {
        return e.text();
    }
    try {
        excluiLinhas(codigo);
        m_t.releaseSavepoint(Ponto);
        return {};
    } catch (const db::Error& e) {
        // Only this contact's statements are undone; the contacts before it stay deleted.
        try {
            // A failure while undoing is swallowed, so the caller gets the error that stopped the
            // deletion.
            m_t.rollbackToSavepoint(Ponto);
            m_t.releaseSavepoint(Ponto);
        } catch (const db::Error&) {
        }
        return mensagem(e);
    }
}

void Exclusao_Contatos::excluiLinhas(int codigo) {
    // Children first: the contact's telephones, its category links, then the contact.
    for (db::Query* q : {m_telefones.get(), m_categorias.get(), m_contato.get()}) {
        q->bind(QStringLiteral("cod_contato"), codigo);
        q->exec();
    }
}

// Needs the keys ascending and without repeats, because runs are found by comparing neighbours: 5,
// 5, 6 would break into 5 and 5-6.
void Exclusao_Contatos::excluiJuntos(const int* codigos, int n) {
    if (!m_lote[0]) {
        // Prepared once with kLote keys; a short batch repeats its last key, which changes nothing.
        QStringList marcas;
        for (int i = 0; i < kLote; ++i)
            marcas << QStringLiteral(":c%1").arg(i);
        // With kLote at 256 this is ":c0,:c1,...,:c255"; m_nomes holds the same names without the
        // colon, for binding.
        const QString lista = marcas.join(QLatin1Char(','));
        for (int t = 0; t < 3; ++t) {
            m_lote[t] = std::make_unique<db::Query>(
                m_t, QStringLiteral("delete from %1 where COD_CONTATO in (%2)").arg(QLatin1String(kTabelas[t]), lista));
            m_faixa[t] = std::make_unique<db::Query>(
                m_t, QStringLiteral("delete from %1 where COD_CONTATO between :de and :ate")
                         .arg(QLatin1String(kTabelas[t])));
        }
        for (int i = 0; i < kLote; ++i)
            m_nomes << QStringLiteral("c%1").arg(i);
    }
    // Runs of consecutive keys (every key between the first and the last is one of these
    // contacts) go by ranges, an index walk like the one a set-based statement makes; the others
    // by lists of keys.
    constexpr int kFaixaMinima = 8;
    // For keys 10 to 19, 30, 31 and 50, the first run has ten keys and becomes the range 10-19;
    // the others are shorter than eight and end in soltos as 30, 31, 50.
    std::vector<std::pair<int, int>> faixas;
    std::vector<int> soltos;
    for (int i = 0; i < n;) {
        int j = i;
        while (j + 1 < n && codigos[j + 1] == codigos[j] + 1)
            ++j;
        if (j - i + 1 >= kFaixaMinima)
            faixas.push_back({codigos[i], codigos[j]});
        else
            soltos.insert(soltos.end(), codigos + i, codigos + j + 1);
        i = j + 1;
    }
    // Children first: every telephone and category link of the batch, then the contacts.
    for (int t = 0; t < 3; ++t) {
        for (const auto& f : faixas) {
            db::Query& q = *m_faixa[t];
            q.bind(QStringLiteral("de"), f.first);
            q.bind(QStringLiteral("ate"), f.second);
            q.exec();
        }
        for (size_t inicio = 0; inicio < soltos.size(); inicio += kLote) {
            // m counts the real keys of this statement. With 300 loose keys the second one has m =
            // 44, and parameters 44 to 255 all repeat soltos[299].
            const size_t m = qMin(size_t(kLote), soltos.size() - inicio);
            db::Query& q = *m_lote[t];
            for (int i = 0; i < kLote; ++i)
                q.bind(m_nomes[i], soltos[inicio + qMin(size_t(i), m - 1)]);
            q.exec();
        }
    }
}

// The indexes returned refer to the caller's list, not to the sorted copy, which serves only the
// joint deletion.
QVector<QPair<int, QString>> Exclusao_Contatos::ExcluiLote(const QVector<int>& codigos) {
    static const QString Ponto = QStringLiteral("EXCLUSAO_LOTE");
    QVector<QPair<int, QString>> falhas;
    if (codigos.isEmpty()) return falhas;
    QVector<int> ordenados = codigos;
    std::sort(ordenados.begin(), ordenados.end());
    ordenados.erase(std::unique(ordenados.begin(), ordenados.end()), ordenados.end());
    try {
        m_t.savepoint(Ponto);
    } catch (const db::Error& e) {
        // Without the savepoint nothing was tried, so each position is reported as failed.
        for (int i = 0; i < codigos.size(); ++i)
            falhas.append({i, mensagem(e)});
        return falhas;
    }
    try {
        excluiJuntos(ordenados.constData(), int(ordenados.size()));
        m_t.releaseSavepoint(Ponto);
        return falhas;
    } catch (const db::Error&) {
        try {
            m_t.rollbackToSavepoint(Ponto);
            m_t.releaseSavepoint(Ponto);
        } catch (const db::Error&) {
        }
    }
    // Something in the batch cannot go: one contact at a time, each with its own answer.
    for (int i = 0; i < codigos.size(); ++i) {
        const QString erro = Exclui(codigos[i]);
        if (!erro.isEmpty()) falhas.append({i, erro});
    }
    return falhas;
}

// Gives a usable label in any case: a missing row, a blank name or a failed read yields "contato
// 42" for key 42.
QString Exclusao_Contatos::Nome(int codigo) {
    try {
        if (!m_nome)
            m_nome = std::make_unique<db::Query>(
                m_t, QStringLiteral("select NOME from CONTATOS where COD_CONTATO = :cod_contato"));
        m_nome->bind(QStringLiteral("cod_contato"), codigo);
        m_nome->open();
        const QString nome = m_nome->next() ? m_nome->value(0).toString().trimmed() : QString();
        m_nome->close();
        if (!nome.isEmpty()) return nome;
    } catch (const db::Error&) {
    }
    return QStringLiteral("contato %1").arg(codigo);
}

namespace contacts {

ResultadoExclusao excluiContatos(db::Transaction& t, QVector<int> codigos, const ExclusaoEmLotes& como) {
    std::sort(codigos.begin(), codigos.end());
    codigos.erase(std::unique(codigos.begin(), codigos.end()), codigos.end());
    ResultadoExclusao r;
    Exclusao_Contatos exclusao(t);
    qint64 feitos = 0;
    // 40000 keys make parts of 16384, 16384 and 7232, and progresso hears 16384, 32768 and 40000.
    for (qsizetype inicio = 0; inicio < codigos.size(); inicio += ExclusaoEmLotes::Lote) {
        const QVector<int> parte = codigos.mid(inicio, ExclusaoEmLotes::Lote);
        QVector<QPair<int, QString>> erros;
        // Writes erros by reference and the loop below reads it at once, so executa must not
        // return before the batch has finished.
        const auto lote = [&] { erros = exclusao.ExcluiLote(parte); };
        if (como.executa)
            como.executa(lote);
        else
            lote();
        // The count covers every failure, but the name is read only for messages that are kept, so
        // at most como.mostrar names are looked up.
        for (const auto& f : erros) {
            if (r.mensagens.size() < como.mostrar)
                r.mensagens << exclusao.Nome(parte[f.first]) + QStringLiteral(": ") + f.second.simplified();
            ++r.falhas;
        }
        r.excluidos += parte.size() - erros.size();
        feitos += parte.size();
        if (como.progresso) como.progresso(feitos);
    }
    return r;
}

} // namespace contacts
