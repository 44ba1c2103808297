// The text reader's cost per byte on lines whose quotes never close ("a"b;"c repeated, 256 KB)
// against an ordinary CSV of 5.5 MB, read in the same run. A reader that scans ahead again for
// every open line shows a ratio of hundreds; a linear one stays near 1. Reports, never pass/fail.
#include "transfer/import/texto.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

namespace {

double nsPorCaractere(const QString& texto, int rodadas) {
    double melhor = 1e300;
    for (int i = 0; i < rodadas; ++i) {
        QElapsedTimer t;
        t.start();
        const importacao::Leitura r = importacao::leTexto(texto);
        const double ns = double(t.nsecsElapsed()) / double(std::max<qsizetype>(1, texto.size()));
        if (!r.ok()) return -1;
        melhor = std::min(melhor, ns);
    }
    return melhor;
}

} // namespace

int main() {
    QTextStream out(stdout);
    const QString aberto = QStringLiteral("\"a\"b;\"c\n").repeated(256 * 1024 / 8);
    QString comum;
    for (int i = 0; comum.size() < 5500 * 1024; ++i)
        comum += QStringLiteral("Contato %1;contato%1@exemplo.com.br;\"Rua A, %1\";São Paulo\n").arg(i);
    const double a = nsPorCaractere(aberto, 3), c = nsPorCaractere(comum, 3);
    out << "aspas que nunca fecham (" << aberto.size() / 1024 << " K caracteres): " << a << " ns/caractere\n";
    out << "CSV comum (" << comum.size() / 1024 << " K caracteres): " << c << " ns/caractere\n";
    out << "razao: " << a / c << "\n";
    return 0;
}
