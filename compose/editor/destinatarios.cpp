#include "compose/editor/destinatarios.h"

#include "compose/lista_envio.h"
#include "compose/nao_enviados.h"

#include <limits>

namespace compose {

namespace {

const QString Nenhum = QStringLiteral("(nenhum destinatário: os campos ficam vazios)");

bool ehDestinatario(const QString& linha) {
    return !linha.isEmpty() && spool::motivoNaoEndereco(linha).isEmpty();
}

// A line that is not an address may hold line breaks or control characters; one row shows it on
// one line.
QString umaLinha(QString s) {
    for (QChar& c : s)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char('?');
    return s;
}

} // namespace

ModeloDestinatarios::ModeloDestinatarios(const spool::ListaEnvio& lista, QObject* parent)
    : QAbstractListModel(parent), m_lista(lista) {
    const int n = int(qMin<qsizetype>(lista.size(), std::numeric_limits<int>::max()));
    // Only as far as the first recipient: on a list of contacts taken from the database that is
    // the first line or close to it.
    for (int i = 0; i < n; ++i)
        if (ehDestinatario(lista.at(i))) {
            m_linhas = n;
            m_primeiro = i;
            break;
        }
}

int ModeloDestinatarios::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return m_linhas ? m_linhas : 1;
}

qsizetype ModeloDestinatarios::linha(int row) const {
    return row >= 0 && row < m_linhas ? row : -1;
}

bool ModeloDestinatarios::recebe(int row) const {
    return linha(row) >= 0 && ehDestinatario(m_lista.value(row));
}

QVariant ModeloDestinatarios::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (!m_linhas) return Nenhum;
    const QString l = m_lista.value(index.row());
    if (l.isEmpty()) return QStringLiteral("(sem e-mail — não recebe)");
    QString motivo = spool::motivoNaoEndereco(l);
    if (motivo.isEmpty()) return l;
    motivo[0] = motivo.at(0).toLower();
    return umaLinha(l) + QStringLiteral(" — não recebe: ") + motivo;
}

Qt::ItemFlags ModeloDestinatarios::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // The row of a list without recipients stays choosable, as the one item it is.
    if (!m_linhas || recebe(index.row())) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::NoItemFlags;
}

} // namespace compose
