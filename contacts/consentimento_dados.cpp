#include "contacts/consentimento_dados.h"

#include <QRegularExpression>

namespace consentimento {

const QStringList& basesLegais() {
    static const QStringList bases{QStringLiteral("Consentimento"),
                                   QStringLiteral("Legítimo interesse"),
                                   QStringLiteral("Execução de contrato"),
                                   QStringLiteral("Obrigação legal"),
                                   QStringLiteral("Exercício regular de direitos"),
                                   QStringLiteral("Proteção do crédito"),
                                   QStringLiteral("Proteção da vida"),
                                   QStringLiteral("Tutela da saúde"),
                                   QStringLiteral("Execução de políticas públicas"),
                                   QStringLiteral("Estudos por órgão de pesquisa")};
    return bases;
}

Registro le(db::Transaction& t, int contato) {
    Registro r;
    db::Query q(t, QStringLiteral("select base_legal, data_consentimento, origem_consentimento, "
                                  "texto_consentimento from contatos where cod_contato = :c"));
    q.bind(QStringLiteral("c"), contato);
    q.open();
    if (q.next()) {
        r.base = q.value(0).toString();
        r.data = q.value(1).toDate();
        r.origem = q.value(2).toString();
        r.texto = q.value(3).toString();
    }
    q.close();
    return r;
}

void grava(db::Transaction& t, int contato, const Registro& r) {
    db::Query q(t, QStringLiteral("update contatos set base_legal = :base, data_consentimento = :data, "
                                  "origem_consentimento = :origem, texto_consentimento = :texto "
                                  "where cod_contato = :c"));
    // Absent text is the empty string, as in every other text column.
    q.bind(QStringLiteral("base"), r.base.isNull() ? QString("") : r.base);
    q.bind(QStringLiteral("data"), r.data.isValid() ? QVariant(r.data) : QVariant());
    q.bind(QStringLiteral("origem"), r.origem.isNull() ? QString("") : r.origem);
    q.bind(QStringLiteral("texto"), r.texto.isNull() ? QString("") : r.texto);
    q.bind(QStringLiteral("c"), contato);
    q.exec();
}

QDate dataDoTexto(const QString& texto) {
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})\\b"));
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})\\b"));
    const QString s = texto.trimmed();
    QRegularExpressionMatch m = dmy.match(s);
    if (m.hasMatch()) return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    m = ymd.match(s);
    if (m.hasMatch()) return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {};
}

} // namespace consentimento
