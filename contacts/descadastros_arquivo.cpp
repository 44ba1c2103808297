#include "contacts/descadastros_arquivo.h"
#include "data/modules/descadastros.h"

#include <QSet>

namespace descadastro {

namespace {

LeitorDeArquivo& leitor() {
    static LeitorDeArquivo l;
    return l;
}

int colunaDeEmail(const QStringList& titulos) {
    for (int i = 0; i < titulos.size(); ++i) {
        const QString t = titulos[i].trimmed().toLower().remove(QLatin1Char('-'));
        if (t == QLatin1String("email")) return i;
    }
    return -1;
}

} // namespace

EnderecosDoArquivo enderecosDaTabela(const QList<QStringList>& linhas) {
    EnderecosDoArquivo r;
    QSet<QString> vistos;
    auto toma = [&](const QString& campo, bool esperado) {
        const QString e = normaliza(campo);
        if (e.isEmpty()) return;
        if (!ehEndereco(e)) {
            if (esperado) r.naoEnderecos << campo.trimmed();
            return;
        }
        if (vistos.contains(e)) return;
        vistos.insert(e);
        r.enderecos << e;
    };
    const int coluna = linhas.isEmpty() ? -1 : colunaDeEmail(linhas.first());
    for (qsizetype i = coluna >= 0 ? 1 : 0; i < linhas.size(); ++i) {
        const QStringList& campos = linhas[i];
        if (coluna >= 0) {
            toma(campos.value(coluna), true);
            continue;
        }
        // Without titles a row's other fields (a name, a city) are no addresses to report; a row
        // with something in it but no address at all is.
        bool algo = false, achou = false;
        for (const QString& c : campos) {
            algo = algo || !c.trimmed().isEmpty();
            achou = achou || ehEndereco(c);
            toma(c, false);
        }
        if (algo && !achou) r.naoEnderecos << campos.join(QStringLiteral("; ")).trimmed();
    }
    return r;
}

void defineLeitorDeArquivo(LeitorDeArquivo l) {
    leitor() = std::move(l);
}

bool enderecosDoArquivo(const QString& arquivo, EnderecosDoArquivo& r, QString& erro) {
    if (!leitor()) {
        erro = QStringLiteral("Não há leitor de arquivos de texto neste programa.");
        return false;
    }
    QList<QStringList> linhas;
    if (!leitor()(arquivo, linhas, erro)) return false;
    r = enderecosDaTabela(linhas);
    return true;
}

} // namespace descadastro
