#include "runner/report.h"
#include "runner/report_text.h"

namespace report {

namespace {
QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
} // namespace

QString success(const QString& recipient) {
    return fromUtf8(texto::success(recipient.toStdString()));
}

QString failure(const QString& recipient, const QString& reason) {
    return fromUtf8(texto::failure(recipient.toStdString(), reason.toStdString()));
}

QString failureWithoutRecipient(const QString& reason) {
    return fromUtf8(texto::failureWithoutRecipient(reason.toStdString()));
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
