#include "transfer/export/exportar_grid.h"

#include "data/db.h"
#include "data/grid/db_grid.h"
#include "data/grid/entrada_suspensa.h"
#include "data/grid/list_query.h"
#include "data/grid/list_read.h"
#include "data/grid/list_stream.h"
#include "shell/messages.h"
#include "transfer/export/texto_writers.h"
#include "transfer/export/vcard_writer.h"
#include "transfer/export/xls_writer.h"
#include "transfer/export/xlsx_writer.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <filesystem>
#include <limits>

namespace exportacao {

namespace {

const QString NomePlanilha = QStringLiteral("Contatos");

// The folder the dialog opens in: the home folder, then the folder of the last export.
QString& pastaInicial() {
    static QString pasta = QDir::homePath();
    return pasta;
}

bool gravaVCard(QIODevice& saida, const TabelaGrid& tabela, QString* erro) {
    ListQuery* q = tabela.query();
    const int campo = q ? q->fieldIndex(QStringLiteral("COD_CONTATO")) : -1;
    if (campo < 0) {
        if (erro) *erro = QStringLiteral("A lista não identifica os contatos.");
        return false;
    }
    LeitorContatos leitor(q->transaction());
    QVector<int> codigos;
    QHash<int, ContatoVCard> lidos;
    QByteArray bloco;
    const int n = tabela.linhas();
    for (int inicio = 0; inicio < n; inicio += LeitorContatos::Grupo) {
        codigos.clear();
        for (int i = inicio; i < std::min(n, inicio + LeitorContatos::Grupo); ++i)
            codigos << tabela.valor(i, campo).toInt();
        leitor.le(codigos, lidos);
        // In the list's order; a contact listed twice gets its card twice, as it did one by one.
        for (const int codigo : codigos) {
            const auto c = lidos.constFind(codigo);
            if (c != lidos.cend()) bloco += vcard(*c); // absent: deleted meanwhile by another station
        }
        if (bloco.size() > 64 * 1024) {
            if (saida.write(bloco) != bloco.size()) return false;
            bloco.clear();
        }
    }
    return saida.write(bloco) == bloco.size();
}

} // namespace

TabelaGrid::TabelaGrid(DbGrid* grid) : m_q(grid->query()) {
    const QHeaderView* h = grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int col = h->logicalIndex(v);
        if (col < 0 || col >= grid->columnCountBound() || h->isSectionHidden(col)) continue;
        m_campos << grid->fieldIndexOfColumn(col);
    }
    if (!m_q || !m_q->isOpen()) return;
    // The end read first leaves unread rows in the middle: those come from the statement too.
    m_lidas = m_q->allFetched() && !m_q->endReadFirst();
    if (m_lidas) {
        m_linhas = m_q->fetchedCount();
        return;
    }
    m_linhas = m_q->knownCount();
    if (m_linhas >= 0) return;
    // Counted on the engine's thread: a count of a million rows would hold the window. Not through
    // the list's own count, whose signal would reach the grid from that thread.
    qint64 n = 0;
    const ListQuery& q = *m_q;
    listread::executaAParte([&q, &n] {
        db::Query c(q.transaction(), q.countStatement());
        c.prepare();
        for (auto it = q.bindings().cbegin(); it != q.bindings().cend(); ++it)
            if (c.hasParam(it.key())) c.bind(it.key(), it.value());
        c.open();
        if (!c.next()) throw db::Error(QStringLiteral("A contagem da lista não retornou valor."));
        n = c.value(0).toLongLong();
        c.close();
    });
    if (n > std::numeric_limits<int>::max()) throw db::Error(QStringLiteral("A lista é longa demais para exportar."));
    m_linhas = int(n);
}

TabelaGrid::~TabelaGrid() = default;

std::pair<const ListQuery*, int> TabelaGrid::fonte(int i) const {
    if (m_lidas) return {m_q, i};
    if (!m_stream || i < m_stream->offset()) m_stream = std::make_unique<ListStream>(*m_q);
    while (i >= m_stream->offset() + m_stream->rows())
        if (!m_stream->next())
            throw db::Error(QStringLiteral("A lista terminou antes do esperado (%1 de %2 registros): outra estação "
                                           "alterou os contatos durante a exportação.")
                                .arg(m_stream->offset())
                                .arg(m_linhas));
    // Writing a batch's rows takes time of its own (a vCard reads each contact).
    ListStream::paint(m_pintura, 50);
    return {&m_stream->batch(), int(i - m_stream->offset())};
}

void TabelaGrid::linha(int i, QStringList& celulas) const {
    const auto [q, r] = fonte(i);
    celulas.resize(m_campos.size());
    for (int c = 0; c < m_campos.size(); ++c)
        celulas[c] = m_campos[c] < 0 ? QString() : textoCelula(q->value(r, m_campos[c]));
}

QVariant TabelaGrid::valor(int i, int campo) const {
    const auto [q, r] = fonte(i);
    return q->value(r, campo);
}

void TabelaGrid::confereFim() const {
    if (m_lidas || m_linhas == 0) return;
    if (!m_stream || m_stream->offset() + m_stream->rows() < m_linhas) fonte(m_linhas - 1);
    if (m_stream->offset() + m_stream->rows() > m_linhas || m_stream->next())
        throw db::Error(QStringLiteral("A lista ganhou registros durante a exportação: outra estação incluiu "
                                       "contatos."));
}

bool gravaArquivo(const QString& arquivo, Formato f, const TabelaGrid& tabela, QString* erro) {
    auto falha = [erro](const QString& texto) {
        if (erro) *erro = texto;
        return false;
    };
    if (f == Formato::Xlsx) {
        // libxlsxwriter writes to a path: a fresh temporary name beside the target, renamed at the
        // end. The name is only reserved here, so that the file is created with the user's usual
        // permissions rather than a temporary file's private ones.
        QString temporario;
        {
            QTemporaryFile reserva(arquivo + QStringLiteral(".XXXXXX"));
            if (!reserva.open()) return falha(reserva.errorString());
            temporario = reserva.fileName();
        }
        QString motivo;
        bool escrito = false;
        try {
            escrito = escreveXlsx(temporario, tabela, NomePlanilha, &motivo);
            if (escrito) tabela.confereFim();
        } catch (...) {
            QFile::remove(temporario);
            throw;
        }
        if (!escrito) {
            QFile::remove(temporario);
            return falha(motivo);
        }
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(temporario).toStdString(),
                                QFile::encodeName(arquivo).toStdString(), ec);
        if (ec) {
            QFile::remove(temporario);
            return falha(QString::fromLocal8Bit(ec.message().c_str()));
        }
        return true;
    }
    QSaveFile saida(arquivo);
    saida.setDirectWriteFallback(false);
    if (!saida.open(QIODevice::WriteOnly)) return falha(saida.errorString());
    bool ok = false;
    QString motivo;
    switch (f) {
    case Formato::Xls:
        ok = escreveXls(saida, tabela, NomePlanilha, &motivo);
        break;
    case Formato::Doc:
        ok = escreveRtf(saida, tabela);
        break;
    case Formato::Html:
        ok = escreveHtml(saida, tabela);
        break;
    case Formato::VCard:
        ok = gravaVCard(saida, tabela, &motivo);
        break;
    default:
        ok = escreveDelimitado(saida, tabela, delimitador(f));
        break;
    }
    if (!ok) {
        const QString e = motivo.isEmpty() ? saida.errorString() : motivo;
        saida.cancelWriting();
        return falha(e);
    }
    // Thrown out of here, the unfinished temporary file goes with `saida`.
    tabela.confereFim();
    // The commit waits for the file to reach the disk, a second and more for a large file: on the
    // engine's thread, with the window painting.
    bool gravado = false;
    listread::executaAParte([&saida, &gravado] { gravado = saida.commit(); });
    if (!gravado) return falha(saida.errorString());
    return true;
}

bool exportaGrid(DbGrid* grid, const QString& arquivo, Formato f, QString* erro) {
    if (!grid || !grid->query()) return false;
    bool ok = false;
    QString motivo;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        // The windows paint while the rows are walked, but a page pressed meanwhile would pull the
        // list from under the export.
        EntradaSuspensa suspensa;
        try {
            const TabelaGrid tabela(grid);
            ok = gravaArquivo(arquivo, f, tabela, &motivo);
        } catch (const db::Error& e) {
            motivo = e.text().trimmed().isEmpty() ? QStringLiteral("erro do banco de dados") : e.text().trimmed();
        } catch (const std::exception& e) {
            motivo = QString::fromUtf8(e.what());
        } catch (...) {
            motivo = QStringLiteral("erro desconhecido");
        }
    }
    QApplication::restoreOverrideCursor();
    if (!ok && erro) *erro = motivo;
    return ok;
}

bool Exportar_DBGrid(DbGrid* grid, bool mostraMensagem) {
    ListQuery* q = grid ? grid->query() : nullptr;
    if (!q) return false;
    QFileDialog dialogo(grid->window(), QStringLiteral("Exportar Registros"), pastaInicial());
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setNameFilters(filtrosDialogo());
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return false;
    const int indice = int(filtrosDialogo().indexOf(dialogo.selectedNameFilter())) + 1;
    const FormatoInfo& formato = formatoDoIndice(indice);
    const QString escolhido = dialogo.selectedFiles().constFirst();
    const QString arquivo = nomeArquivo(escolhido, formato.extensao);
    // The dialog asked about replacing the name as typed; the name written may differ.
    if (arquivo != escolhido && QFileInfo::exists(arquivo) &&
        !shell::Confirmar(QStringLiteral("O arquivo \"%1\" já existe. Deseja substituí-lo?").arg(arquivo),
                          grid, shell::Padrao::Nao))
        return false;

    QString erro;
    const bool ok = exportaGrid(grid, arquivo, formato.formato, &erro);
    if (!ok) {
        shell::Avisa_Se(
            true, QStringLiteral("Não foi possível exportar para o arquivo \"%1\".\r%2").arg(arquivo, erro),
            nullptr, shell::MessageKind::Erro);
        return false;
    }
    // The next export starts in this folder.
    pastaInicial() = QFileInfo(arquivo).absolutePath();
    if (mostraMensagem)
        shell::Avisa_Se(true, QStringLiteral("Exportação realizada com sucesso."), nullptr,
                        shell::MessageKind::Informacao);
    return true;
}

} // namespace exportacao
