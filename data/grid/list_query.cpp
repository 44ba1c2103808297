#include "data/grid/list_query.h"

#include "data/grid/list_count.h"
#include "data/grid/list_pack.h"
#include "data/grid/list_read.h"
#include "data/texto_busca.h"

#include <QCollator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

using listpack::pack;
using listpack::unpack;

ListQuery::ListQuery(db::Transaction& t, QObject* parent)
    : QObject(parent), m_tra(&t), m_q(std::make_unique<db::Query>(t)) {}

ListQuery::~ListQuery() = default;

void ListQuery::setTransaction(db::Transaction& t) {
    close();
    m_tra = &t;
    m_q = std::make_unique<db::Query>(t);
}

void ListQuery::setLines(const QStringList& lines) {
    if (lines == m_lines) return;
    close();
    m_lines = lines;
    resetStatement();
}

void ListQuery::setLine(int i, const QString& text) {
    if (i < 0) return;
    if (i < m_lines.size() && m_lines[i] == text) return;
    close();
    while (m_lines.size() <= i)
        m_lines << QString();
    m_lines[i] = text;
    resetStatement();
}

void ListQuery::resetStatement() {
    // A new text needs a new preparation; the old statement is dropped now.
    m_q = std::make_unique<db::Query>(*m_tra);
}

void ListQuery::bind(const QString& name, const QVariant& value) {
    m_bindings.insert(name.toLower(), value);
}

const ListField* ListQuery::fieldDef(const QString& name) const {
    for (const ListField& f : m_defs)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

void ListQuery::prepare() {
    if (hasOwnRows()) return;
    if (m_q->sql() != text() || !m_q->prepared()) {
        m_q->setSql(text());
        m_q->prepare();
    }
}

bool ListQuery::prepared() const {
    if (hasOwnRows()) return true;
    return m_q->prepared() && m_q->sql() == text();
}

void ListQuery::open() {
    if (m_abrindo) return; // an event handled while this list opens: it is opening already
    if (hasOwnRows()) {
        openOwnRows();
        return;
    }
    close();
    m_fecharDepois = false;
    prepare();
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it)
        if (m_q->hasParam(it.key())) m_q->bind(it.key(), it.value());
    // A page's list may take long to give its first row (a sort of a million contacts, a search
    // that finds nothing): the engine works on a thread of its own meanwhile, and the window
    // paints (the search animation turns) instead of freezing.
    const db::Query::Executor aParte =
        m_countApart ? db::Query::Executor(listread::executaAParte) : db::Query::Executor();
    {
        const AbrindoGuarda guarda(*this);
        m_q->open(aParte);
    }
    if (m_fecharDepois) {
        m_fecharDepois = false;
        m_q->close();
        return;
    }
    m_fieldNames.clear();
    m_computedDefs.clear();
    m_selectCount = m_q->fieldCount();
    for (int i = 0; i < m_selectCount; ++i)
        m_fieldNames << m_q->fieldName(i);
    for (int d = 0; d < m_defs.size(); ++d)
        if (m_defs[d].computed && !m_fieldNames.contains(m_defs[d].name, Qt::CaseInsensitive)) {
            m_fieldNames << m_defs[d].name;
            m_computedDefs << d;
        }
    m_open = true;
    m_cursorDone = false;
    m_reachedEnd = false;
    m_fetchError.clear();
    readRows(1, aParte);
    if (m_fecharDepois) {
        m_fecharDepois = false;
        close();
        return;
    }
    m_current = isEmpty() ? -1 : 0;
    emit opened();
    emit currentRowChanged(m_current);
}

void ListQuery::setOwnRows(const QStringList& fields, const QVector<QVector<QVariant>>& rows) {
    // Shown at the next open; until then the list shows what it has (its current row, kept by a
    // search that opens it again).
    m_ownFields = fields;
    m_ownRows = rows;
}

void ListQuery::openOwnRows() {
    close();
    m_fieldNames = m_ownFields;
    m_computedDefs.clear();
    m_selectCount = int(m_ownFields.size());
    for (int d = 0; d < m_defs.size(); ++d)
        if (m_defs[d].computed && !m_fieldNames.contains(m_defs[d].name, Qt::CaseInsensitive)) {
            m_fieldNames << m_defs[d].name;
            m_computedDefs << d;
        }
    // The ordering line names one field, with or without the table's alias.
    QVector<int> ordem(m_ownRows.size());
    for (int i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    static const QRegularExpression porCampo(
        QStringLiteral(
            R"(^\s*order\s+by\s+(?:[a-z_][a-z0-9_$]*\.)?([a-z_][a-z0-9_$]*)(\s+(?:asc|desc))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    for (int i = int(m_lines.size()) - 1; i >= 0; --i) {
        const QRegularExpressionMatch m = porCampo.match(m_lines[i]);
        if (!m.hasMatch()) continue;
        int campo = -1;
        for (int f = 0; f < m_ownFields.size() && campo < 0; ++f)
            if (m_ownFields[f].compare(m.captured(1), Qt::CaseInsensitive) == 0) campo = f;
        if (campo < 0) break;
        const bool desc = m.captured(2).trimmed().compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        // Texts in the order a Brazilian reader expects, whatever the station's own locale.
        QCollator portugues(QLocale(QLocale::Portuguese, QLocale::Brazil));
        portugues.setCaseSensitivity(Qt::CaseInsensitive);
        auto menor = [&](int a, int b) {
            const QVariant& x = m_ownRows[a].value(campo);
            const QVariant& y = m_ownRows[b].value(campo);
            if (x.typeId() == QMetaType::QString || y.typeId() == QMetaType::QString)
                return portugues.compare(x.toString(), y.toString()) < 0;
            return QVariant::compare(x, y) == QPartialOrdering::Less;
        };
        std::stable_sort(ordem.begin(), ordem.end(),
                         [&](int a, int b) { return desc ? menor(b, a) : menor(a, b); });
        break;
    }
    for (int i : ordem) {
        m_rowStart.push_back(m_data.size());
        for (int f = 0; f < m_selectCount; ++f)
            pack(m_data, m_ownRows[i].value(f));
    }
    m_open = true;
    m_cursorDone = true;
    m_reachedEnd = true;
    m_fetchError.clear();
    m_current = isEmpty() ? -1 : 0;
    emit opened();
    emit currentRowChanged(m_current);
}

void ListQuery::close() {
    if (m_abrindo) {
        // Its statement is busy on the engine's thread: closed as soon as that comes back.
        m_fecharDepois = true;
        return;
    }
    const bool was = m_open;
    if (m_leitura) {
        // A reading of the rest belongs to the result that is going: nothing more of it comes.
        disconnect(m_leitura, nullptr, this, nullptr);
        m_leitura = nullptr;
        if (m_espera) m_espera->quit();
    }
    dropCount();
    dropTail();
    m_q->close();
    m_open = false;
    m_cursorDone = true;
    m_reachedEnd = false;
    m_data = QByteArray();
    m_rowStart = QVector<qsizetype>();
    m_current = -1;
    if (was) emit closed();
}

void ListQuery::dropCount() {
    // A count still running belongs to a result that is gone.
    listcount::abandona(m_countJob);
    m_countJob = 0;
    m_count = -1;
}

void ListQuery::setCount(int n) {
    listcount::abandona(m_countJob);
    m_countJob = 0;
    if (m_count >= 0) return; // told once per result
    m_count = n;
    emit countReady(n);
}

int ListQuery::knownCount() const {
    if (!m_open) return 0;
    if (m_count >= 0) return m_count;
    return m_reachedEnd ? fetchedCount() : -1;
}

QString ListQuery::countStatement() const {
    QStringList corpo;
    for (int i = 0; i < m_lines.size(); ++i)
        if (i != m_orderLine) corpo << m_lines[i]; // a count needs no ordering
    while (!corpo.isEmpty() && corpo.first().trimmed().isEmpty())
        corpo.removeFirst();
    while (!corpo.isEmpty() && corpo.last().trimmed().isEmpty())
        corpo.removeLast();
    if (m_orderLine < 0 && !corpo.isEmpty() &&
        corpo.last().trimmed().startsWith(QStringLiteral("order by"), Qt::CaseInsensitive))
        corpo.removeLast();
    QStringList sql{QStringLiteral("select count(1) from"), QStringLiteral("(")};
    sql << corpo << QStringLiteral(")");
    return sql.join(QLatin1Char('\n'));
}

int ListQuery::exactCount() {
    const int known = knownCount();
    if (known >= 0) {
        if (m_count < 0 && m_open) setCount(known);
        return known;
    }
    int n = 0;
    try {
        db::Query q(*m_tra, countStatement());
        q.prepare();
        for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it)
            if (q.hasParam(it.key())) q.bind(it.key(), it.value());
        q.open();
        if (!q.next()) throw db::Error(QStringLiteral("count returned no row"));
        n = int(q.value(0).toLongLong());
        q.close();
    } catch (const db::Error&) {
        // Counting by reading every row; the current row stays where it was.
        fetchAll();
        n = fetchedCount();
    }
    setCount(n);
    return n;
}

void ListQuery::requestCount() {
    const int known = knownCount();
    if (known >= 0) {
        if (m_count < 0)
            setCount(known);
        else
            emit countReady(known);
        return;
    }
    if (!m_countApart) {
        exactCount();
        return;
    }
    if (m_countJob) return; // already on its way
    const db::Database& base = m_tra->database();
    listcount::Pedido p{base.databaseName, base.login, countStatement(), m_bindings};
    m_countJob = listcount::conta(p, this, [this](qint64 n, const QString&) {
        m_countJob = 0;
        if (!m_open) return;
        if (n < 0) {
            exactCount(); // on the list's own transaction, or by reading to the end
            return;
        }
        // Rows read to the end meanwhile tell the number too; both are exact.
        setCount(int(n));
    });
    if (!m_countJob) exactCount(); // no application object: no thread to count on
}

int ListQuery::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void ListQuery::appendRow() {
    m_rowStart.push_back(m_data.size());
    for (int i = 0; i < m_selectCount; ++i)
        pack(m_data, m_q->value(i));
}

int ListQuery::fetch(int n) {
    return readRows(n, {});
}

int ListQuery::readRows(int n, const db::Query::Executor& executor) {
    // While the rest is read apart, its rows come from the reader only; while the list opens, its
    // statement is busy on another thread.
    if (!m_open || m_cursorDone || n <= 0 || m_leitura || m_abrindo) return 0;
    const int first = fetchedCount();
    int got = 0;
    QString erro;
    while (got < n) {
        bool more = false;
        // A commit of the transaction ends the cursor; what was read stays (but is no count).
        const bool aberto = m_q->isOpen();
        try {
            if (aberto && executor) {
                const AbrindoGuarda guarda(*this);
                more = m_q->next(executor);
            } else {
                more = aberto && m_q->next();
            }
        } catch (const db::Error& e) {
            erro = e.text();
            more = false;
        }
        if (!more) {
            m_cursorDone = true;
            m_reachedEnd = aberto && erro.isEmpty();
            break;
        }
        appendRow();
        ++got;
    }
    m_readTotal += got;
    // Read from the top to the end: the end rows are those rows now.
    if (m_fimPrimeiro && m_cursorDone) dropTail();
    if (got > 0 && !m_batching) emit rowsFetched(first, first + got - 1);
    if (!erro.isEmpty()) {
        // The list stops here, and says so: a list cut short must not pass for the whole.
        m_fetchError = erro;
        throw db::Error(erro);
    }
    if (m_reachedEnd && m_count < 0) setCount(fetchedCount());
    return got;
}

ListQuery::Ordenacao ListQuery::ordenacao() const {
    Ordenacao o;
    int linha = m_orderLine;
    if (linha < 0)
        for (int i = int(m_lines.size()) - 1; i >= 0 && linha < 0; --i)
            if (!m_lines[i].trimmed().isEmpty()) linha = i;
    if (linha < 0 || linha >= m_lines.size()) return o;
    static const QRegularExpression ordem(
        QStringLiteral(
            R"(^\s*order\s+by\s+((?:[a-z_][a-z0-9_$]*\.)?([a-z_][a-z0-9_$]*))(\s+(?:asc|desc))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = ordem.match(m_lines[linha]);
    if (!m.hasMatch()) return o;
    const int f = fieldIndex(m.captured(2));
    if (f < 0 || f >= m_selectCount) return o;
    // Only a text column: the rows read so far tell its type.
    bool texto = false;
    for (int r = 0; r < fetchedCount() && !texto; ++r) {
        const QVariant v = decode(r, f);
        if (v.isNull()) continue;
        if (v.typeId() != QMetaType::QString) return o;
        texto = true;
    }
    if (!texto) return o;
    o.linha = linha;
    o.coluna = m.captured(1);
    o.prefixo = m.captured(1).left(m.captured(1).size() - m.captured(2).size());
    o.sentido = m.captured(3).trimmed().toLower();
    o.campo = f;
    return o;
}

QString ListQuery::registro(const QString& prefixo) {
    // The record number sits in the key's bytes 5-8, low byte first, and its high byte in byte 3.
    const QString chave = prefixo + QStringLiteral("rdb$db_key");
    auto byte = [&](int n) {
        return QStringLiteral("ascii_val(substring(%1 from %2 for 1))").arg(chave).arg(n);
    };
    return QStringLiteral("(%1 * cast(4294967296 as bigint) + %2 * 16777216 + %3 * 65536 + %4 * 256 + %5)")
        .arg(byte(3), byte(8), byte(7), byte(6), byte(5));
}

QStringList ListQuery::sortedLines() const {
    // An ordering by one text column is served by walking its index, which costs a random page
    // read per row: for the whole rest of a list, a sort of the matches is much quicker. Empty when
    // the ordering is not of that kind.
    const Ordenacao o = ordenacao();
    if (o.linha < 0) return {};
    // Equal values come from the index in ascending record number order, whichever way it is
    // walked: the sort breaks ties the same way.
    const QString sentido = o.sentido.isEmpty() ? QString() : QLatin1Char(' ') + o.sentido;
    QStringList linhas = m_lines;
    linhas[o.linha] = QStringLiteral("order by ") + o.coluna + QStringLiteral(" || ''") + sentido +
                      QStringLiteral(", ") + registro(o.prefixo);
    return linhas;
}

QByteArray ListQuery::packedRow(int r) const {
    if (r < 0 || r >= fetchedCount()) return {};
    const qsizetype inicio = m_rowStart[r];
    const qsizetype fim = r + 1 < fetchedCount() ? m_rowStart[r + 1] : m_data.size();
    return m_data.mid(inicio, fim - inicio);
}

bool ListQuery::binaryCollation(const Ordenacao& o) {
    // Runs of equal values are told apart by comparing texts, which holds only where the column
    // compares byte for byte (trailing blanks aside): its character set's own collation.
    QString tabela;
    const QString alias = o.prefixo.left(o.prefixo.size() - 1);
    static const QRegularExpression origem(
        QStringLiteral(R"(\b(?:from|join)\s+([a-z_][a-z0-9_$]*)(?:\s+(?:as\s+)?([a-z_][a-z0-9_$]*))?)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList tabelas;
    for (auto it = origem.globalMatch(text()); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString nome = m.captured(1), apelido = m.captured(2);
        static const QStringList reservadas{QStringLiteral("where"), QStringLiteral("left"),
                                            QStringLiteral("inner"), QStringLiteral("right"),
                                            QStringLiteral("join"), QStringLiteral("on"),
                                            QStringLiteral("order"), QStringLiteral("group")};
        const bool temApelido = !apelido.isEmpty() && !reservadas.contains(apelido.toLower());
        tabelas << nome;
        if (!alias.isEmpty() && alias.compare(temApelido ? apelido : nome, Qt::CaseInsensitive) == 0) tabela = nome;
    }
    if (alias.isEmpty() && tabelas.size() == 1) tabela = tabelas.first();
    if (tabela.isEmpty()) return false;
    db::Query q(*m_tra, QStringLiteral(
                            "select coalesce(rf.rdb$collation_id, f.rdb$collation_id, 0), cs.rdb$character_set_name, "
                            "cs.rdb$default_collate_name from rdb$relation_fields rf "
                            "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                            "join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id "
                            "where rf.rdb$relation_name = :tabela and rf.rdb$field_name = :coluna"));
    q.bind(QStringLiteral("tabela"), tabela.toUpper());
    q.bind(QStringLiteral("coluna"), o.coluna.mid(o.prefixo.size()).toUpper());
    q.open();
    if (!q.next()) return false;
    const bool ok = q.value(0).toInt() == 0 && q.value(1).toString().trimmed() == q.value(2).toString().trimmed();
    q.close();
    return ok;
}

QString ListQuery::reversedStatement() {
    // The list's statement walking its ordering the other way, each row led by its record number.
    const Ordenacao o = ordenacao();
    if (o.linha < 0 || m_lines.isEmpty()) return {};
    int primeira = 0;
    while (primeira < m_lines.size() && m_lines[primeira].trimmed().isEmpty())
        ++primeira;
    static const QRegularExpression inicio(QStringLiteral(R"(^\s*select\s+(?!first\b|skip\b|distinct\b|\*))"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (primeira >= m_lines.size()) return {};
    const QRegularExpressionMatch m = inicio.match(m_lines[primeira]);
    if (!m.hasMatch()) return {};
    QStringList linhas = m_lines;
    linhas[primeira] = m_lines[primeira].left(m.capturedEnd()) + registro(o.prefixo) + QStringLiteral(", ") +
                       m_lines[primeira].mid(m.capturedEnd());
    linhas[o.linha] = QStringLiteral("order by ") + o.coluna + (o.sentido == QStringLiteral("desc")
                                                                    ? QStringLiteral(" asc")
                                                                    : QStringLiteral(" desc"));
    try {
        if (!binaryCollation(o)) return {};
        // Only where an index serves it: a sort would read every row before the first.
        db::Query q(*m_tra, linhas.join(QLatin1Char('\n')));
        const QString plano = q.plan();
        if (plano.contains(QStringLiteral("SORT")) || !plano.contains(QStringLiteral(" ORDER "))) return {};
    } catch (const db::Error&) {
        return {};
    }
    return linhas.join(QLatin1Char('\n'));
}

int ListQuery::extent() const {
    return m_fimPrimeiro ? qMax(m_count, fetchedCount()) : fetchedCount();
}

bool ListQuery::hasRows(int from, int to) const {
    from = qMax(from, 0);
    to = qMin(to, extent() - 1);
    // The rows not at hand are those between the top rows and the end rows.
    return from > to || qMax(from, fetchedCount()) >= qMin(to + 1, endRowsFrom());
}

bool ListQuery::readEnd() {
    if (!m_open || allFetched() || m_leitura || m_abrindo) return false;
    if (m_fimPrimeiro) return true;
    // The pages' lists only: their count is on its way already, on an attachment of its own.
    if (!m_countApart) return false;
    const QString sql = reversedStatement();
    if (sql.isEmpty()) return false;
    if (knownCount() < 0) {
        requestCount();
        if (knownCount() < 0) {
            QEventLoop espera;
            const QMetaObject::Connection c1 = connect(this, &ListQuery::countReady, &espera, &QEventLoop::quit);
            const QMetaObject::Connection c2 = connect(this, &ListQuery::closed, &espera, &QEventLoop::quit);
            listread::esperaPintando(espera);
            disconnect(c1);
            disconnect(c2);
        }
    }
    if (!m_open || allFetched() || knownCount() < 0) return false;
    // A short rest is simply read.
    if (knownCount() - fetchedCount() < 2000) return false;
    auto q = std::make_unique<db::Query>(*m_tra, sql);
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it)
        if (q->hasParam(it.key())) q->bind(it.key(), it.value());
    q->open();
    m_rev = std::move(q);
    m_revCampo = ordenacao().campo;
    m_revFim = false;
    m_pendente.reset();
    m_fimPrimeiro = true;
    try {
        readTail(200);
    } catch (...) {
        dropTail();
        throw;
    }
    return true;
}

bool ListQuery::readTail(int n) {
    if (!m_rev || m_revFim || m_revCampo < 0) return false;
    std::vector<LinhaFim> lote;
    if (m_pendente) {
        lote.push_back(std::move(*m_pendente));
        m_pendente.reset();
    }
    auto mesmaChave = [](const QString& a, const QString& b) { return a.isNull() == b.isNull() && a == b; };
    while (true) {
        if (!m_rev->next()) {
            m_revFim = true;
            m_rev->close();
            break;
        }
        LinhaFim l;
        l.registro = m_rev->value(0).toLongLong();
        const QVariant chave = m_rev->value(m_revCampo + 1);
        if (!chave.isNull()) {
            QString t = chave.toString();
            qsizetype fim = t.size();
            while (fim > 0 && t.at(fim - 1) == QLatin1Char(' '))
                --fim;
            t.truncate(fim);
            l.chave = t.isNull() ? QString(QLatin1String("")) : t;
        }
        for (int i = 0; i < m_selectCount; ++i)
            pack(l.dados, m_rev->value(i + 1));
        // Runs of equal values are kept whole, so that each can be put in the list's order.
        if (int(lote.size()) >= n && !mesmaChave(l.chave, lote.back().chave)) {
            m_pendente = std::make_unique<LinhaFim>(std::move(l));
            break;
        }
        lote.push_back(std::move(l));
    }
    if (lote.empty()) return false;
    // Read backwards, equal values still come by ascending record number; from the end they must
    // come by descending record number.
    for (size_t i = 0; i < lote.size();) {
        size_t j = i + 1;
        while (j < lote.size() && mesmaChave(lote[j].chave, lote[i].chave))
            ++j;
        std::stable_sort(lote.begin() + qsizetype(i), lote.begin() + qsizetype(j),
                         [](const LinhaFim& a, const LinhaFim& b) { return a.registro > b.registro; });
        i = j;
    }
    for (const LinhaFim& l : lote) {
        m_tailStart.push_back(m_tailData.size());
        m_tailData.append(l.dados);
    }
    m_readTotal += qint64(lote.size());
    emit endRowsRead();
    return true;
}

void ListQuery::dropTail() {
    m_fimPrimeiro = false;
    if (m_rev) m_rev->close();
    m_rev.reset();
    m_revFim = false;
    m_pendente.reset();
    m_tailData = QByteArray();
    m_tailStart = QVector<qsizetype>();
}

void ListQuery::ensureRows(int from, int to) {
    if (!m_open || m_leitura || m_abrindo) return;
    from = qMax(from, 0);
    to = qMin(to, extent() - 1);
    if (hasRows(from, to)) return;
    // Rows within this many of the top rows or of the end rows are read from there; farther ones
    // by reading the whole list.
    constexpr int kPerto = 3000;
    const int inicio = qMax(from, fetchedCount());
    if (m_fimPrimeiro && to >= endRowsFrom() - kPerto) {
        while (endRowsFrom() > inicio && endRowsFrom() > fetchedCount() && readTail(qMax(500, endRowsFrom() - inicio))) {
        }
        if (hasRows(from, to)) return;
    }
    if (inicio < fetchedCount() + kPerto) {
        fetch(to + 1 - fetchedCount());
        if (hasRows(from, to)) return;
    }
    fetchAll();
}

bool ListQuery::locateAtEnd(const QString& field, const QVariant& v, int within) {
    const int f = fieldIndex(field);
    if (f < 0 || !m_fimPrimeiro) return false;
    const QString want = v.toString();
    for (int r = extent() - 1; r >= 0 && r >= extent() - within; --r) {
        if (r < endRowsFrom() && !(r < fetchedCount()) && !readTail(500)) return false;
        if (value(r, f).toString() == want) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

void ListQuery::readRestSorted() {
    // The sorted statement takes over only when it gives back exactly the rows read so far, in the
    // same order; otherwise (ties in another order, another type, a statement it does not fit)
    // the list goes on as it was.
    // Worth it for a long rest; the rows read so far are read again to compare them, so not after
    // a long scroll.
    if (fetchedCount() > 5000 || (knownCount() >= 0 && knownCount() - fetchedCount() < 2000)) return;
    const QString ordenada = sortedStatement();
    if (ordenada.isEmpty()) return;
    auto q = std::make_unique<db::Query>(*m_tra, ordenada);
    try {
        if (!listpack::abreERepete(*q, m_bindings, m_selectCount, m_data, m_rowStart)) return;
    } catch (const db::Error&) {
        return; // the list's own statement reads on (and reports its own errors)
    }
    m_readTotal += fetchedCount();
    m_q->close();
    m_q = std::move(q);
}

bool ListQuery::readRestApart() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return false;
    // A short rest is read at once: a thread and an attachment would cost more than they save.
    if (knownCount() >= 0 && knownCount() - fetchedCount() < 2000) return false;
    listread::Pedido pedido;
    const db::Database& base = m_tra->database();
    pedido.banco = base.databaseName;
    pedido.login = base.login;
    const QString ordenada = sortedStatement();
    if (!ordenada.isEmpty()) pedido.sqls << ordenada;
    pedido.sqls << text();
    pedido.parametros = m_bindings;
    pedido.campos = m_selectCount;
    pedido.lidas = m_data;
    pedido.inicios = m_rowStart;

    // With the number known, the rows' block is sized once instead of growing by copies.
    if (knownCount() > 0 && fetchedCount() > 0) {
        const double media = double(m_data.size()) / fetchedCount();
        m_data.reserve(qsizetype(media * knownCount() * 1.05) + 4096);
        m_rowStart.reserve(knownCount());
    }
    auto* leitura = new listread::Leitura(std::move(pedido), this);
    QEventLoop espera;
    bool terminou = false;
    bool completa = false;
    QString erro;
    connect(leitura, &listread::Leitura::lote, this,
            [this](const QByteArray& dados, const QVector<qsizetype>& inicios) {
                const qsizetype desloca = m_data.size();
                m_data.append(dados);
                m_rowStart.reserve(m_rowStart.size() + inicios.size());
                for (qsizetype i : inicios)
                    m_rowStart.push_back(desloca + i);
                m_readTotal += inicios.size();
            });
    connect(leitura, &listread::Leitura::fim, this, [&](bool c, const QString& e) {
        terminou = true;
        completa = c;
        erro = e;
        espera.quit();
    });
    m_leitura = leitura;
    m_espera = &espera;
    // The window paints and takes no input meanwhile: a search or a deletion started now would
    // pull the list from under its reader.
    listread::esperaPintando(espera);
    m_espera = nullptr;
    m_leitura = nullptr;
    delete leitura; // its thread has ended or was told to stop
    if (!terminou || !m_open) return true; // closed meanwhile: nothing is left to read
    if (completa) {
        m_q->close();
        m_cursorDone = true;
        m_reachedEnd = true;
        return true;
    }
    if (!erro.isEmpty()) {
        // As when the list's own cursor fails: it stops here, and says so.
        m_q->close();
        m_cursorDone = true;
        m_fetchError = erro;
        throw db::Error(erro);
    }
    return false;
}

void ListQuery::fetchAll() {
    if (allFetched()) return;
    // One announcement for the whole read: views lay out once, not once per batch.
    const int first = fetchedCount();
    m_batching = true;
    auto announce = [this, first] {
        m_batching = false;
        if (fetchedCount() > first) emit rowsFetched(first, fetchedCount() - 1);
    };
    try {
        if (!(m_countApart && readRestApart())) {
            if (!m_countApart) readRestSorted();
            while (!allFetched())
                fetch(50000);
        }
    } catch (...) {
        if (m_fimPrimeiro && allFetched()) dropTail();
        announce();
        throw;
    }
    if (m_fimPrimeiro && allFetched()) dropTail();
    announce();
    if (m_reachedEnd && m_count < 0) setCount(fetchedCount());
}

void ListQuery::forgetRows() {
    // Sizes kept: the next batch fills the same memory.
    m_data.resize(0);
    m_rowStart.resize(0);
    m_current = -1;
}

QVariant ListQuery::decode(int row, int field) const {
    // Rows read from the top, or end rows (kept last first).
    const char* p = row < fetchedCount() ? m_data.constData() + m_rowStart[row]
                                         : m_tailData.constData() + m_tailStart[extent() - 1 - row];
    for (int i = 0; i < field; ++i)
        unpack(p, true);
    return unpack(p, false);
}

QVariant ListQuery::value(int row, int field) const {
    if (row < 0 || field < 0 || !hasRows(row, row) || row >= extent()) return {};
    if (field < m_selectCount) return decode(row, field);
    const int c = field - m_selectCount;
    if (c >= m_computedDefs.size()) return {};
    const ListField& def = m_defs[m_computedDefs[c]];
    return def.compute ? def.compute(*this, row) : QVariant();
}

QVariant ListQuery::value(int row, const QString& field) const {
    return value(row, fieldIndex(field));
}

void ListQuery::setCurrentRow(int row) {
    if (!m_open || isEmpty()) return;
    if (row < 0) row = 0;
    if (m_fimPrimeiro) {
        row = qMin(row, extent() - 1);
        ensureRows(row, row);
    } else {
        // Far down a page's list the rest is read at once, away from the window.
        if (row >= fetchedCount() + kReadOnInSteps && m_countApart) fetchAll();
        if (row >= fetchedCount()) fetch(row + 1 - fetchedCount());
        if (row >= fetchedCount()) row = fetchedCount() - 1;
    }
    if (row == m_current) return;
    m_current = row;
    emit currentRowChanged(row);
}

void ListQuery::last() {
    if (!readEnd()) fetchAll();
    setCurrentRow(extent() - 1);
}

int ListQuery::readOn() {
    // A search for a row goes on in small steps near the top; far down a page's list the rest is
    // read at once, away from the window (a contact kept after Ctrl+End sits at the very end).
    if (m_countApart && fetchedCount() >= kReadOnInSteps)
        fetchAll();
    else
        fetch(2048);
    return fetchedCount();
}

bool ListQuery::reachRow(int row) {
    while (true) {
        if (row < fetchedCount()) return true;
        if (m_fimPrimeiro) {
            if (row >= extent()) return false;
            if (row >= endRowsFrom()) return true;
        } else if (allFetched()) {
            return false;
        }
        const int antes = fetchedCount();
        const bool fim = m_fimPrimeiro;
        readOn();
        if (fetchedCount() == antes && fim == m_fimPrimeiro) return false; // nothing more comes
    }
}

bool ListQuery::locate(const QString& field, const QVariant& v) {
    const int f = fieldIndex(field);
    if (f < 0 || !m_open) return false;
    const QString want = v.toString();
    for (int r = 0;; ++r) {
        if (!reachRow(r)) return false;
        if (value(r, f).toString() == want) {
            setCurrentRow(r);
            return true;
        }
    }
}

int ListQuery::findPrefix(int field, const QString& prefix, int from, int to) {
    if (field < 0 || !m_open) return -1;
    const QString inicio = busca::chave(prefix);
    for (int r = qMax(0, from); to < 0 || r < to; ++r) {
        if (!reachRow(r)) return -1;
        if (busca::chave(value(r, field).toString()).startsWith(inicio)) return r;
    }
    return -1;
}
