#include "runner/report.h"

namespace report {

QString success(const QString& recipient) {
    return QString(Sucesso) + recipient;
}

QString failure(const QString& recipient, const QString& reason) {
    return recipient + Separador + QStringLiteral("ERRO: ") + reason;
}

QString failureWithoutRecipient(const QString& reason) {
    return QStringLiteral("ERRO: ") + reason;
}

Parsed parse(const QString& text) {
    Parsed p;
    p.ok = text.startsWith(Sucesso);
    const QString logged = p.ok ? text.mid(1) : text;
    p.lines = logged.split(Separador);
    if (p.ok)
        p.recipient = logged;
    else if (text.contains(Separador))
        p.recipient = text.left(text.indexOf(Separador));
    return p;
}

} // namespace report
