/*
 * Stores lists of texts one after the other in a temporary file and reads any of them back by
 * number, using the start offsets kept in memory. abre() comes first, then acrescenta() for each
 * record and termina() once at the end. A failed write sets m_falhou, after which writing and
 * reading are refused until abre() starts a new file.
 */
#include "reports/preview/registros.h"

#include <QDir>
#include <QTemporaryFile>
#include <QtEndian>

namespace reports {

namespace {

const QString NaoGravou =
    QStringLiteral("Não foi possível gravar o arquivo temporário da impressão \"%1\": %2");

// A record larger than this is not ours: a damaged file is refused rather than trusted.
constexpr quint32 Limite_Registro = 64u * 1024u * 1024u;

} // namespace

Registros::Registros() = default;

Registros::~Registros() = default;

bool Registros::abre(QString* erro) {
    // The system's temp folder; Qt names none when the one set does not exist.
    const QString pasta = QDir::tempPath();
    // Replacing the pointer destroys any earlier QTemporaryFile and its file with it.
    m_arquivo = std::make_unique<QTemporaryFile>(pasta + QStringLiteral("/listavo_impressao_XXXXXX"));
    m_arquivo->setAutoRemove(true);
    m_inicios.clear();
    m_fim = 0;
    m_falhou = false;
    if (pasta.isEmpty() || !m_arquivo->open()) {
        if (erro) *erro = NaoGravou.arg(m_arquivo->fileTemplate(), m_arquivo->errorString());
        m_falhou = true;
        return false;
    }
    return true;
}

// The record is built whole in m_buffer and written at once: {"ab", "ç"} takes 4 + (4 + 2) + (4 +
// 2) = 16 bytes.
bool Registros::acrescenta(const QStringList& textos) {
    std::lock_guard<std::mutex> trava(m_mutex);
    if (m_falhou || !m_arquivo) return false;
    m_buffer.clear();
    auto poe32 = [this](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        m_buffer.append(reinterpret_cast<const char*>(&le), 4);
    };
    poe32(quint32(textos.size()));
    for (const QString& t : textos) {
        const QByteArray b = t.toUtf8();
        poe32(quint32(b.size()));
        m_buffer.append(b);
    }
    // A read by le() may have moved the position; writing there would overwrite earlier records.
    if (m_arquivo->pos() != m_fim && !m_arquivo->seek(m_fim)) {
        m_falhou = true;
        return false;
    }
    if (m_arquivo->write(m_buffer) != m_buffer.size()) {
        m_falhou = true;
        return false;
    }
    m_inicios << m_fim;
    m_fim += m_buffer.size();
    return true;
}

bool Registros::termina(QString* erro) {
    if (!m_arquivo) {
        if (erro) *erro = NaoGravou.arg(QString(), QString());
        return false;
    }
    if (m_falhou || !m_arquivo->flush()) {
        m_falhou = true;
        if (erro) *erro = NaoGravou.arg(m_arquivo->fileName(), m_arquivo->errorString());
        return false;
    }
    return true;
}

// On false `textos` may already hold the texts decoded before the damage, so callers should not
// use it.
bool Registros::le(qint64 i, QStringList& textos) const {
    textos.clear();
    std::lock_guard<std::mutex> trava(m_mutex);
    if (!m_arquivo || m_falhou || i < 0 || i >= m_inicios.size()) return false;
    const qint64 inicio = m_inicios[i];
    // A record ends where the next begins, the last one at m_fim.
    const qint64 fim = i + 1 < m_inicios.size() ? m_inicios[i + 1] : m_fim;
    if (fim - inicio > Limite_Registro) return false;
    if (m_arquivo->pos() != inicio && !m_arquivo->seek(inicio)) return false;
    QByteArray& b = m_buffer;
    b = m_arquivo->read(fim - inicio);
    if (b.size() != fim - inicio) return false;
    const char* p = b.constData();
    const char* const f = p + b.size();
    auto pega32 = [&](quint32& v) {
        if (f - p < 4) return false;
        v = qFromLittleEndian<quint32>(p);
        p += 4;
        return true;
    };
    quint32 n = 0;
    // Each text takes at least 4 bytes, so a count above the record's size is damage, caught
    // before reserve() asks for that much memory.
    if (!pega32(n) || n > quint32(b.size())) return false;
    textos.reserve(int(n));
    for (quint32 k = 0; k < n; ++k) {
        quint32 tam = 0;
        if (!pega32(tam) || tam > quint32(f - p)) return false;
        textos << QString::fromUtf8(p, qsizetype(tam));
        p += tam;
    }
    return true;
}

} // namespace reports
