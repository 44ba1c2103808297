#pragma once
// The recipients of a send as the editor holds them: each recipient line (an address, as the
// contacts list has it) with its contact's values. A send to every listed contact may take a
// million of them, so neither a string list per recipient nor the values in memory: the lines
// are kept as UTF-8 in one buffer (tens of bytes each), and the values, which are only read back
// to be written into the spool, go as the values file's cells into a private temporary file, a
// row at a time. The spool's list and values file are written from here by spool::Salvar_Email.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QFile;
class QTemporaryFile;

namespace spool {

class ListaEnvio {
public:
    ListaEnvio();
    ~ListaEnvio();
    ListaEnvio(const ListaEnvio&) = delete;
    ListaEnvio& operator=(const ListaEnvio&) = delete;
    // These lines, without values (a list typed or kept from before).
    ListaEnvio& operator=(const QStringList& linhas);
    // Every line: a copy, for short lists.
    operator QStringList() const;

    void clear();
    qsizetype size() const { return qsizetype(m_fimLinha.size()); }
    bool isEmpty() const { return m_fimLinha.empty(); }
    QString at(qsizetype i) const;
    // at(i), or an empty text out of range.
    QString value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : QString(); }
    void append(const QString& linha);
    void append(const QString& linha, const QStringList& valores);

    // The values of recipient `i` (none when it has none or they cannot be read back).
    QStringList valores(qsizetype i) const;
    // The cells of recipient `i` in the values file, each after a tab, for `chaves` keys: its
    // values escaped (spool::campos::escapa) as UTF-8, missing ones empty, extra ones left out.
    // False when the temporary file fails.
    bool celulas(qsizetype i, int chaves, QByteArray& out) const;
    // What failed while keeping the values (the temporary file could not be made or written);
    // empty when nothing did. A list with such an error must not be sent: values would be lost.
    QString erro() const { return m_erro; }

private:
    bool descarrega() const;
    bool le(qint64 pos, qint64 n, QByteArray& out) const;
    QByteArray m_linhas;             // every line's UTF-8, one after the other
    std::vector<qint64> m_fimLinha;  // where each line ends in m_linhas
    std::vector<qint64> m_valor;     // where each recipient's cells start in the file; -1: none
    std::vector<quint32> m_bytes;    // how long they are
    std::vector<quint16> m_nValores; // how many values each recipient has
    mutable std::unique_ptr<QTemporaryFile> m_arquivo;
    mutable QByteArray m_pendente; // cells not yet in the file
    mutable qint64 m_tamanho = 0;  // the file's size with the pending cells
    mutable QByteArray m_lido; // a stretch of the file read ahead, from m_inicioLido
    mutable qint64 m_inicioLido = 0;
    mutable QString m_erro;
};

} // namespace spool
