#pragma once
// The result report that each sending run of `email` sends to the runner window.
#include <QString>
#include <QStringList>

namespace report {

inline constexpr QChar Sucesso = QChar(0x00A7);   // "§"
inline constexpr QChar Separador = QChar(0x00A3); // "£"

// "§" + recipient
QString success(const QString& recipient);
// recipient + "£" + "ERRO: " + reason
QString failure(const QString& recipient, const QString& reason);
// "ERRO: " + reason, for failures that name no recipient
QString failureWithoutRecipient(const QString& reason);

struct Parsed {
    bool ok = false;   // first character is "§"
    QStringList lines; // what the log shows: split at every "£"
    QString recipient; // the address the report names, empty when none
};
// Reads a received text (already cut at its first null).
Parsed parse(const QString& text);

} // namespace report
