#pragma once
// The records of a printout kept on disk while it is shown, printed or saved: a command that
// prints every row of a long list walks the list once, writes each record here and lets go of the
// rows, so the memory holds only the offsets (8 bytes a record), never the rows or the pages.
//
// Format (ours, never read by anything else, removed with the object): records one after the
// other, each a 32-bit count of texts and then each text as a 32-bit byte length and its UTF-8
// bytes, little-endian. The file lives in the system's temp folder under a temporary name (or none
// at all where the system keeps such files nameless), and goes when the object does.

#include <QFile>
#include <QStringList>
#include <QVector>
#include <memory>
#include <mutex>

class QTemporaryFile;

namespace reports {

class Registros {
public:
    Registros();
    ~Registros(); // removes the file
    Registros(const Registros&) = delete;
    Registros& operator=(const Registros&) = delete;

    // Starts an empty file; false with the reason in `erro` when the temp folder takes no file.
    bool abre(QString* erro);
    // Appends one record; false when the disk refused it (the file is then unusable: see falhou()).
    bool acrescenta(const QStringList& textos);
    // Flushes what was written; false with the reason in `erro` on a write failure.
    bool termina(QString* erro);
    bool falhou() const { return m_falhou; }

    qint64 quantos() const { return m_inicios.size(); }
    // Reads record `i` into `textos`; false when it cannot be read back. Reading in order after a
    // record costs no seek. Safe from two threads (a file written away from the window while the
    // preview draws).
    bool le(qint64 i, QStringList& textos) const;

private:
    std::unique_ptr<QTemporaryFile> m_arquivo;
    QVector<qint64> m_inicios;
    qint64 m_fim = 0;
    bool m_falhou = false;
    mutable QByteArray m_buffer; // one record being written or read
    mutable std::mutex m_mutex;
};

} // namespace reports
