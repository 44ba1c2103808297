#pragma once
// Spreadsheet cell values as the station shows them (Brazilian Portuguese): numbers with a decimal
// comma, no thousands separator and never an exponent (a CPF stored as a number keeps every
// digit), dates as dd/mm/yyyy.

#include <QDate>
#include <QString>

namespace importacao {

QString formataNumero(double valor);
// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss" (or with a "T") to dd/mm/yyyy [hh:mm:ss]; a time at
// midnight is left out. Any other text comes back unchanged.
QString formataDataIso(const QString& iso);
// A spreadsheet serial date (days since 30/12/1899, fraction = time of day).
QString formataDataSerial(double serial);

} // namespace importacao
