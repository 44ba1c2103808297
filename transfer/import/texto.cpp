/*
 * Turns a delimited text file into the preview's table. A file goes through three steps: its
 * signature sends spreadsheets to their own readers, its bytes are limited, checked and decoded,
 * and the decoded text is cut into records. A step that fails leaves its reason in the result, and
 * the steps after it do not run.
 */
#include "transfer/import/texto.h"

#include "data/texto_delimitado.h"
#include "transfer/import/conteudo.h"
#include "transfer/import/formula.h"
#include "transfer/import/pacote.h"
#include "transfer/import/xls.h"

#include <QFile>
#include <QFileInfo>

namespace importacao {

Leitura leTexto(const QString& texto) {
    Leitura r;
    // Room for one row per line, capped so that a file of nothing but line breaks cannot reserve
    // more than Max_Linhas rows.
    r.tabela.linhas.reserve(std::min<qsizetype>(texto.count(QLatin1Char('\n')) + 1, Max_Linhas));
    const bool lido = delimitado::registros(texto, Max_Linhas, [&](QStringList& campos) {
        if (campos.size() > Max_Colunas) {
            r.erro = QStringLiteral("Uma linha do arquivo tem mais de %1 colunas.").arg(Max_Colunas);
            return false;
        }
        for (QString& c : campos)
            c = desprotegeFormula(c);
        r.tabela.acrescenta(std::move(campos));
        return true;
    }, &r.erro);
    // Rows gathered before an error are dropped, so a caller gets the whole table or none.
    if (!lido || !r.erro.isEmpty()) r.tabela = Tabela();
    return r;
}

bool leArquivoDeTexto(const QString& arquivo, QString& texto, QString& erro) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        erro = f.errorString();
        return false;
    }
    // Checked before readAll(), which would otherwise bring a file of any size into memory.
    if (f.size() > Max_Bytes_Texto) {
        erro = QStringLiteral("O arquivo passa de %1 MB.").arg(Max_Bytes_Texto >> 20);
        return false;
    }
    const QByteArray bytes = f.readAll();
    switch (conteudoDe(bytes)) {
    case Conteudo::Zip:
    case Conteudo::Ole2:
        erro = QStringLiteral("O arquivo é uma planilha, não um arquivo de texto.");
        return false;
    case Conteudo::Binario:
        erro = QStringLiteral("O arquivo não é um arquivo de texto (tem bytes nulos).");
        return false;
    case Conteudo::Texto:
        break;
    }
    texto = delimitado::decodifica(bytes);
    // Checked again after decoding: UTF-16 text may rightly hold zero bytes, so there only a null
    // character in the decoded text tells.
    if (texto.contains(QChar(0))) {
        erro = QStringLiteral("O arquivo não é um arquivo de texto (tem caracteres nulos).");
        return false;
    }
    return true;
}

Leitura carregaTexto(const QString& arquivo) {
    // A spreadsheet chosen under a text filter is read as the spreadsheet it is.
    switch (assinaturaDoArquivo(arquivo)) {
    case Conteudo::Zip:
        return carregaXlsx(arquivo);
    case Conteudo::Ole2:
        return carregaXls(arquivo);
    default:
        break;
    }
    Leitura r;
    QString texto;
    if (!leArquivoDeTexto(arquivo, texto, r.erro)) return r;
    return leTexto(texto);
}

} // namespace importacao
