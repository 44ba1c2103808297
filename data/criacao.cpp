#include "data/criacao.h"

#include "data/db.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace db {

bool nomeRemoto(const QString& nome) {
    const int colon = nome.indexOf(':');
    return colon > 1 && !nome.startsWith('/');
}

QString nomeAoLado(const QString& final, const QString& marca) {
    for (;;) {
        const QString nome = QStringLiteral("%1.%2-%3")
                                 .arg(final, marca)
                                 .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        if (!QFileInfo::exists(nome)) return nome;
    }
}

QString nomeProvisorio(const QString& final) {
    if (nomeRemoto(final)) return final;
    return nomeAoLado(final, QStringLiteral("criando"));
}

void poeNoLugar(const QString& provisorio, const QString& final) {
    if (provisorio == final) return;
    // QFile::rename never replaces an existing file (on Linux it renames with RENAME_NOREPLACE).
    QFile f(provisorio);
    if (!f.rename(final))
        throw Error(QStringLiteral("A base de dados pronta em %1 não pôde ser renomeada para %2: %3")
                        .arg(provisorio, final, f.errorString()));
}

} // namespace db
