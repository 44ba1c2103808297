#include "compose/lista_envio.h"

#include "compose/campos_text.h"
#include "compose/spool.h"

#include <QDir>
#include <QTemporaryFile>
#include <limits>

namespace spool {

namespace {
// Cells go to the file, and are read back from it, in blocks of this size.
constexpr qsizetype Bloco = 256 * 1024;
} // namespace

ListaEnvio::ListaEnvio() = default;
ListaEnvio::~ListaEnvio() = default;

ListaEnvio& ListaEnvio::operator=(const QStringList& linhas) {
    clear();
    for (const QString& l : linhas)
        append(l);
    return *this;
}

ListaEnvio::operator QStringList() const {
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out << at(i);
    return out;
}

void ListaEnvio::clear() {
    m_linhas.clear();
    m_linhas.squeeze();
    std::vector<qint64>().swap(m_fimLinha);
    std::vector<qint64>().swap(m_valor);
    std::vector<quint32>().swap(m_bytes);
    std::vector<quint16>().swap(m_nValores);
    m_arquivo.reset();
    m_pendente.clear();
    m_lido.clear();
    m_tamanho = 0;
    m_erro.clear();
}

QString ListaEnvio::at(qsizetype i) const {
    const qint64 inicio = i ? m_fimLinha[size_t(i - 1)] : 0;
    return fromUtf8Text(
        std::string_view(m_linhas.constData() + inicio, size_t(m_fimLinha[size_t(i)] - inicio)));
}

void ListaEnvio::append(const QString& linha) {
    m_linhas += linha.toUtf8();
    m_fimLinha.push_back(m_linhas.size());
    m_valor.push_back(-1);
    m_bytes.push_back(0);
    m_nValores.push_back(0);
}

void ListaEnvio::append(const QString& linha, const QStringList& valores) {
    append(linha);
    if (valores.isEmpty()) return;
    if (!m_arquivo && m_erro.isEmpty()) {
        m_arquivo = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("listavo_envio.XXXXXX")));
        if (!m_arquivo->open()) m_erro = m_arquivo->errorString();
    }
    const qint64 inicio = m_tamanho;
    const qsizetype antes = m_pendente.size();
    for (const QString& v : valores) {
        m_pendente += '\t';
        const QByteArray u = v.toUtf8();
        m_pendente += QByteArray::fromStdString(campos::escapa(std::string_view(u.constData(), size_t(u.size()))));
    }
    const qsizetype n = m_pendente.size() - antes;
    m_tamanho += n;
    m_valor.back() = inicio;
    m_bytes.back() = quint32(qMin<qsizetype>(n, std::numeric_limits<quint32>::max()));
    m_nValores.back() = quint16(qMin<qsizetype>(valores.size(), std::numeric_limits<quint16>::max()));
    if (m_pendente.size() >= Bloco) descarrega();
}

bool ListaEnvio::descarrega() const {
    if (m_pendente.isEmpty()) return m_erro.isEmpty();
    if (!m_arquivo || !m_erro.isEmpty()) {
        m_pendente.clear();
        return false;
    }
    if (!m_arquivo->seek(m_tamanho - m_pendente.size()) || m_arquivo->write(m_pendente) != m_pendente.size()) {
        m_erro = m_arquivo->errorString();
        m_pendente.clear();
        return false;
    }
    m_pendente.clear();
    return true;
}

bool ListaEnvio::le(qint64 pos, qint64 n, QByteArray& out) const {
    if (n == 0) {
        out.clear();
        return true;
    }
    if (!descarrega()) return false;
    if (pos < m_inicioLido || pos + n > m_inicioLido + m_lido.size()) {
        // Read on in blocks: a send walks the recipients in order.
        if (!m_arquivo->seek(pos)) {
            m_erro = m_arquivo->errorString();
            return false;
        }
        m_lido = m_arquivo->read(qMax<qint64>(n, Bloco));
        m_inicioLido = pos;
        if (m_lido.size() < n) {
            m_erro = m_arquivo->errorString();
            if (m_erro.isEmpty()) m_erro = QStringLiteral("Arquivo temporário da lista de envio incompleto.");
            m_lido.clear();
            return false;
        }
    }
    out = QByteArray(m_lido.constData() + (pos - m_inicioLido), qsizetype(n));
    return true;
}

bool ListaEnvio::celulas(qsizetype i, int chaves, QByteArray& out) const {
    out.clear();
    if (m_valor[size_t(i)] >= 0 && !le(m_valor[size_t(i)], m_bytes[size_t(i)], out)) return false;
    const int n = m_nValores[size_t(i)];
    if (n > chaves) {
        // Each cell starts with its tab; escaped cells hold none of their own.
        int vistos = 0;
        for (qsizetype p = 0; p < out.size(); ++p)
            if (out[p] == '\t' && ++vistos == chaves + 1) {
                out.truncate(p);
                break;
            }
    }
    for (int k = n; k < chaves; ++k)
        out += '\t';
    return true;
}

QStringList ListaEnvio::valores(qsizetype i) const {
    QStringList out;
    if (i < 0 || i >= size() || m_valor[size_t(i)] < 0) return out;
    QByteArray b;
    if (!le(m_valor[size_t(i)], m_bytes[size_t(i)], b)) return out;
    const std::vector<std::string> partes = campos::separa(std::string_view(b.constData(), size_t(b.size())), '\t');
    for (size_t k = 1; k < partes.size(); ++k) {
        const std::string v = campos::desescapa(partes[k]);
        out << fromUtf8Text(v);
    }
    return out;
}

} // namespace spool
